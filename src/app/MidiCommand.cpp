// `beatsling midi FILE`: reads a plain Standard MIDI File and streams what the content reader made
// of it as JSON on stdout.
#include <cstdio>
#include <string>

#include "app/Command.h"
#include "content/BinaryContentFile.h"
#include "content/ContentJsonWriter.h"
#include "engine/Files.h"

namespace {

using Brevik::Synth::BinaryContent::BinaryContentFile;
using Brevik::Synth::BinaryContent::MidiLoadError;

std::string readInput(const std::string& path) {
    try {
        auto bytes = engine::files::readWhole(path);
        if (!bytes) throw app::CommandFailure(1, "beatsling midi: cannot read " + path + ": no such file");
        return std::move(*bytes);
    } catch (const engine::FileError& e) {
        throw app::CommandFailure(1, std::string("beatsling midi: ") + e.what());
    }
}

void runMidi(const std::string& path) {
    std::string bytes = readInput(path);
    std::optional<BinaryContentFile> file;
    try {
        file.emplace(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } catch (const MidiLoadError& e) {
        throw app::CommandFailure(1, e.fullMessage());  // the text other tools look for, as it stands
    }
    std::string().swap(bytes);  // the reader keeps what it needs; the raw bytes can go
    if (!Brevik::Content::writeMidiJson(*file, stdout))
        throw app::CommandFailure(1, "beatsling midi: cannot write the output");
}

app::CommandRegistration registration([](CLI::App& root) {
    auto* cmd = root.add_subcommand("midi", "Parse a plain Standard MIDI File and print it as JSON");
    auto path = std::make_shared<std::string>();
    cmd->add_option("FILE", *path, "the MIDI file")->required();
    cmd->callback([path] { runMidi(*path); });
});

}  // namespace
