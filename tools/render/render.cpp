// The build's song step. One song:   render --soundfont SF2 [--drums SF2] MIDI OUT.ogg [OUT.mp3]
// The beat lists of all songs:       render --music-data OUT.json MIDI...
// The beat lists come from the same MIDI files as the sound, so a coin lies where its beat sounds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Loudness.h"
#include "SongMidi.h"
#include "SongRenderer.h"
#include "SoundFiles.h"

namespace {

// Returns the exit code as well, so that main can print the text and leave in one statement.
int usage() {
    std::fprintf(stderr,
                 "usage: render --soundfont SF2 [--drums SF2] SONG.mid OUT.ogg [OUT.mp3]\n"
                 "       render --music-data OUT.json SONG.mid...\n");
    return 2;
}

// Writes one entry for each MIDI file in the order given, with the file's stem as its name. An
// unreadable song throws before the output is touched.
void writeMusicData(const std::string& out, const std::vector<std::string>& midis) {
    std::string json = "{\n  \"musicDatas\": [\n";
    for (size_t i = 0; i < midis.size(); ++i) {
        songs::SongMidi song = songs::readSongMidi(midis[i]);
        char bpm[64];
        // Seconds per beat become beats per minute: 0.5 gives 120.000000.
        std::snprintf(bpm, sizeof bpm, "%.6f", 60.0 / song.secondsPerBeat);
        json += "    {\n      \"fileName\": \"" + std::filesystem::path(midis[i]).stem().string() +
                "\",\n      \"bpm\": " + bpm + ",\n      \"musicTimeLines\": [\n";
        for (size_t b = 0; b < song.coinBeats.size(); ++b) {
            char line[64];
            // JSON allows no comma after the last element, hence the look ahead here and for the
            // songs below.
            std::snprintf(line, sizeof line, "        {\"timeline\": %.6f}%s\n", song.coinBeats[b],
                          b + 1 < song.coinBeats.size() ? "," : "");
            json += line;
        }
        json += std::string("      ]\n    }") + (i + 1 < midis.size() ? "," : "") + "\n";
    }
    json += "  ]\n}\n";
    // The text goes to a neighbouring file that is renamed only once complete, so a failed write
    // leaves an earlier output as it was. The inner block closes the stream before the rename.
    const std::string part = out + ".part";
    {
        std::ofstream f(part, std::ios::binary);
        f << json;
        // Writes are buffered, so an error such as a full disk may show only after the flush.
        if (!f.flush()) throw std::runtime_error("cannot write " + part);
    }
    std::filesystem::rename(part, out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 3 && args[0] == "--music-data") {
            writeMusicData(args[1], {args.begin() + 2, args.end()});
            return 0;
        }
        // Four is the least: the option, its font, the MIDI file and the output. At least two
        // arguments therefore remain after the first erase, and args[1] exists for the drum font.
        if (args.size() < 4 || args[0] != "--soundfont") return usage();
        const std::string soundFont = args[1];
        std::string drumFont;
        args.erase(args.begin(), args.begin() + 2);
        if (args[0] == "--drums") {
            drumFont = args[1];
            args.erase(args.begin(), args.begin() + 2);
        }
        // Counted again because the drum option may have used up the file names.
        if (args.size() < 2 || args.size() > 3) return usage();
        songs::SongMidi song = songs::readSongMidi(args[0]);
        songs::StereoSamples sound = songs::renderSong(song, soundFont, 2.0, drumFont);
        // The loop is cut before the loudness is normalised, so the gain is based on the clip that
        // is actually written.
        if (song.loop) sound = songs::loopClip(sound, *song.loop);
        songs::Normalised n = songs::normaliseLoudness(sound);
        songs::writeSound(args[1], sound, songs::SoundFormat::oggVorbis);
        if (args.size() == 3) {
            songs::writeSound(args[2], sound, songs::SoundFormat::mp3);
            // The Ogg file is already written by now, so a failure here leaves both outputs on
            // disk although the program returns 1.
            if (!songs::hasLameHeader(args[2]))
                throw std::runtime_error(args[2] + " has no Xing/LAME header: its decoded length would not be exact");
        }
        std::printf("%s: %.1f s, %.1f -> %.1f LUFS, peak %.2f\n", args[0].c_str(),
                    static_cast<double>(sound.frames()) / songs::kRenderRate, n.loudnessBefore, n.loudnessAfter,
                    n.peakAfter);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render: %s\n", e.what());
        return 1;
    }
}
