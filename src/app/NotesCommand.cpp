// `beatsling notes FILE --difficulty NAME [--plain]`: generates the notes of one difficulty from a
// song content file (encrypted unless --plain) and prints them as JSON on stdout.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Command.h"
#include "content/MidiReader.h"
#include "content/ContentJsonWriter.h"
#include "content/ContentNoteGenerator.h"
#include "content/CryptoHelper.h"
#include "content/NoteGeneration.h"
#include "engine/Files.h"

namespace {

using namespace Brevik::Content;
using Brevik::Data::Difficulty;
using Brevik::Data::NoteData;
using Brevik::Synth::Midi::MidiLoadError;

// Filled in place by the command-line parser and read by runNotes once parsing is done; plain
// stays false unless the flag is given, so content is taken as encrypted by default.
struct NotesOptions {
    std::string path;
    std::string difficulty;
    bool plain = false;
};

// Nothing is printed until generation has succeeded, so a failure before the write leaves stdout
// empty and ends in a CommandFailure with status 1.
void runNotes(const NotesOptions& options) {
    // Checked before the file is read: with both a bad name and a bad path, the name is the one
    // reported.
    auto difficulty = Brevik::Data::difficultyFromName(options.difficulty);
    if (!difficulty)
        throw app::CommandFailure(1, "beatsling notes: unknown difficulty \"" + options.difficulty +
                                         "\" (SuperEasy, Easy, Normal, Advanced, SuperHard or NUM_TYPE)");
    std::optional<std::string> bytes;
    try {
        bytes = engine::files::readWhole(options.path);
    } catch (const engine::FileError& e) {
        throw app::CommandFailure(1, std::string("beatsling notes: ") + e.what());
    }
    if (!bytes) throw app::CommandFailure(1, "beatsling notes: cannot read " + options.path + ": no such file");
    // The error's text stays the first line as it stands (other tools read it); the file follows.
    const std::string in = "\nbeatsling notes: in " + options.path;
    // A view into bytes, not a copy, so bytes must stay alive and unchanged until generation
    // returns.
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());

    std::optional<std::vector<NoteData>> notes;
    std::optional<std::string> error;
    // Both callbacks capture locals by reference and their results are read right after the call,
    // so they must run before it returns. The list is copied because it arrives as a reference.
    auto complete = [&](const std::vector<NoteData>& list) { notes = list; };
    auto fail = [&](const std::string& message) { error = message; };
    try {
        if (options.plain)
            ContentNoteGenerator().GenerateNotes(data, *difficulty, nullptr, complete, fail);
        else
            NoteGeneration::LoadFileContent(data, *difficulty, complete, fail);
    } catch (const MidiLoadError& e) {
        throw app::CommandFailure(1, e.fullMessage() + in);
    } catch (const ContentDecryptionError& e) {
        throw app::CommandFailure(1, e.what() + in);
    } catch (const NoteGenerationError& e) {
        throw app::CommandFailure(1, e.what() + in);
    }
    // A reported error wins even if notes arrived too.
    if (error) throw app::CommandFailure(1, *error + in);
    // Reached when neither callback ran; an empty list still counts as a result and is written.
    if (!notes) throw app::CommandFailure(1, "beatsling notes: no notes were generated from " + options.path);
    if (!writeNotesJson(*notes, stdout)) throw app::CommandFailure(1, "beatsling notes: cannot write the output");
}

app::CommandRegistration registration([](CLI::App& root) {
    auto* cmd = root.add_subcommand("notes", "Generate the notes of one difficulty from song content");
    // Shared because the parser writes into these fields after this lambda has returned; the
    // callback's copy of the pointer keeps them alive.
    auto options = std::make_shared<NotesOptions>();
    cmd->add_option("FILE", options->path, "the song content file")->required();
    cmd->add_option("--difficulty", options->difficulty, "SuperEasy, Easy, Normal, Advanced, SuperHard or NUM_TYPE")
        ->required();
    cmd->add_flag("--plain", options->plain, "FILE is a plain MIDI file, not encrypted content");
    cmd->callback([options] { runNotes(*options); });
});

}  // namespace
