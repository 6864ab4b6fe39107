// `beatsling midi FILE`: reads a plain Standard MIDI File and streams what the content reader made
// of it as JSON on stdout.
#include <cstdio>
#include <ios>
#include <istream>
#include <streambuf>
#include <new>
#include <string>

#include "app/Command.h"
#include "content/MidiReader.h"
#include "content/ContentJsonWriter.h"
#include "engine/Files.h"

namespace {

using Brevik::Synth::Midi::MidiReader;
using Brevik::Synth::Midi::MidiFormatError;
using Brevik::Synth::Midi::MidiLoadError;

// The file as a stream, read a piece at a time.
class FileReaderBuffer : public std::streambuf {
public:
    explicit FileReaderBuffer(engine::files::FileReader& reader) : reader_(reader) {}

protected:
    int_type underflow() override {
        const size_t n = reader_.read(buffer_, sizeof buffer_);
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    engine::files::FileReader& reader_;
    char buffer_[1 << 16];
};

void runMidi(const std::string& path) {
    MidiReader file;
    try {
        auto reader = engine::files::FileReader::open(path);
        if (!reader) throw app::CommandFailure(1, "beatsling midi: cannot read " + path + ": no such file");
        if (reader->size() > engine::files::kMaxReadBytes)
            throw app::CommandFailure(1, "beatsling midi: cannot read " + path + ": larger than " +
                                             std::to_string(engine::files::kMaxReadBytes) + " bytes");
        FileReaderBuffer buffer(*reader);
        std::istream in(&buffer);
        in.exceptions(std::ios::badbit);
        // A chunk at a time: the whole file is never held beside what the reader makes of it.
        file.loadStream(in, static_cast<size_t>(reader->size()));
    } catch (const engine::FileError& e) {
        throw app::CommandFailure(1, std::string("beatsling midi: ") + e.what());
    } catch (const std::ios_base::failure&) {
        // A stream keeps the buffer's error to itself; FileReader names the file and the cause.
        throw app::CommandFailure(1, "beatsling midi: cannot read " + path);
    } catch (const MidiFormatError& e) {
        // The text other tools look for, as it stands.
        throw app::CommandFailure(1, MidiLoadError(e.what()).fullMessage());
    } catch (const std::bad_alloc&) {
        throw app::CommandFailure(1, MidiLoadError("Out of memory").fullMessage());
    }
    if (!Brevik::Content::writeMidiJson(file, stdout))
        throw app::CommandFailure(1, "beatsling midi: cannot write the output");
}

app::CommandRegistration registration([](CLI::App& root) {
    auto* cmd = root.add_subcommand("midi", "Parse a plain Standard MIDI File and print it as JSON");
    auto path = std::make_shared<std::string>();
    cmd->add_option("FILE", *path, "the MIDI file")->required();
    cmd->callback([path] { runMidi(*path); });
});

}  // namespace
