// A song's MIDI read back through the content library's reader: the channel events of its
// instrument tracks in time order, and the coin beats of its "coins" track, both in seconds.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

namespace songs {

struct SongMidiError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SongEvent {
    double seconds;
    uint8_t kind;  // 0x80 note off, 0x90 note on, 0xB0 controller, 0xC0 program, 0xE0 pitch bend
    uint8_t channel, p1, p2;
};

struct SongMidi {
    std::string title;
    std::vector<SongEvent> events;  // instrument tracks merged, ascending by time
    std::vector<double> coinBeats;  // ascending
    double lastEventSeconds = 0;
    double secondsPerBeat = 0.5;    // the opening tempo (the composer writes one, in 4/4)
    // A loop's clip, from its "loop" track's two marks (a loop carries no coins).
    std::optional<std::pair<double, double>> loop;
};

// Throws SongMidiError naming the file and what is wrong with it.
SongMidi readSongMidi(const std::string& path);

}  // namespace songs
