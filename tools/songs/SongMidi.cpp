/*
 * Reads a MIDI file into events and marks timed in seconds. Tempo events are gathered from the
 * tracks first, since a change in one track moves events in the others; then each channel event's
 * tick is converted through that map. Tracks named for coins or a loop give only their note-on
 * times, while the rest are merged and sorted. The result must be either a loop with two marks and
 * no coins, or a song with at least one coin beat.
 */
#include "SongMidi.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <variant>

#include "SongComposer.h"
#include "content/MidiReader.h"

namespace songs {

using namespace Brevik::Synth::Midi;

SongMidi readSongMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SongMidiError("cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<MidiReader> file;
    try {
        file.emplace(bytes);
    } catch (const std::exception& e) {
        std::string cause = e.what();
        try {
            // An exception may carry the underlying one nested inside it; its text is added so the
            // message names the deeper cause too.
            std::rethrow_if_nested(e);
        } catch (const std::exception& inner) {
            cause += ": " + std::string(inner.what());
        }
        throw SongMidiError(path + ": " + cause);
    }
    const int ppq = file->mheader.deltaTicksPerQuarterNote;
    // The conversion to seconds divides by ticks per quarter, so a file that counts time-code
    // frames cannot be used.
    if (ppq <= 0 || file->mheader.TimeFormat != MidiEnums::MidiTimeFormat::TicksPerBeat)
        throw SongMidiError(path + ": the song must count ticks per quarter note");

    // The tempo map, from every track's tempo events.
    std::map<uint64_t, uint32_t> tempos{{0, 500000}};
    for (const auto& track : file->tracks)
        for (const auto ev : track.midiEvents)
            if (ev.midiMetaEvent() == MidiEnums::MidiMetaEvent::Tempo)
                if (auto value = ev.Parameters()[0]; std::holds_alternative<uint32_t>(value) && std::get<uint32_t>(value) > 0)
                    tempos[ev.deltaTimeFromStart()] = std::get<uint32_t>(value);
    // Adds up the time of each tempo stretch before the tick. At 480 ticks per quarter, with
    // 500000 microseconds per quarter changing to 250000 at tick 480, tick 960 comes to 0.5 + 0.25
    // = 0.75 s.
    auto seconds = [&](uint64_t tick) {
        double s = 0;
        uint64_t at = 0;
        uint32_t mpqn = 500000;
        for (auto [t, m] : tempos) {
            if (t >= tick) break;
            s += static_cast<double>(t - at) * mpqn / 1e6 / ppq;
            at = t;
            mpqn = m;
        }
        return s + static_cast<double>(tick - at) * mpqn / 1e6 / ppq;
    };

    SongMidi song;
    std::vector<double> loopMarks;
    // The map begins with a tick 0 entry, 120 beats a minute unless the file sets its own there,
    // so this is the opening tempo.
    song.secondsPerBeat = tempos.begin()->second / 1e6;
    bool sawCoins = false;
    for (size_t ti = 0; ti < file->tracks.size(); ++ti) {
        const auto& track = file->tracks[ti];
        if (ti == 0 && track.trackName) song.title = *track.trackName;
        bool coins = track.trackName && *track.trackName == kCoinTrackName;
        bool loop = track.trackName && *track.trackName == kLoopTrackName;
        sawCoins = sawCoins || coins;
        for (const auto ev : track.midiEvents) {
            if (!ev.isChannelEvent()) continue;
            double t = seconds(ev.deltaTimeFromStart());
            using CE = MidiEnums::MidiChannelEvent;
            CE kind = ev.midiChannelEvent();
            // By MIDI convention a note-on with velocity 0 is a note-off.
            bool on = kind == CE::Note_On && ev.parameter2() > 0;
            if (coins || loop) {
                if (on) (coins ? song.coinBeats : loopMarks).push_back(t);
                continue;
            }
            uint8_t k = 0;
            switch (kind) {
                case CE::Note_On: k = on ? 0x90 : 0x80; break;
                case CE::Note_Off: k = 0x80; break;
                case CE::Controller: k = 0xB0; break;
                case CE::Program_Change: k = 0xC0; break;
                case CE::Pitch_Bend: k = 0xE0; break;
                // Moves on to the next event of the track, so other kinds, such as aftertouch, are
                // dropped.
                default: continue;
            }
            song.events.push_back({t, k, ev.channel(), ev.parameter1(), ev.parameter2()});
            song.lastEventSeconds = std::max(song.lastEventSeconds, t);
        }
    }
    // Note-offs first among events of one instant, so a repeated note restarts cleanly.
    std::stable_sort(song.events.begin(), song.events.end(), [](const SongEvent& a, const SongEvent& b) {
        if (a.seconds != b.seconds) return a.seconds < b.seconds;
        return (a.kind == 0x80) > (b.kind == 0x80);
    });
    if (!loopMarks.empty()) {
        std::sort(loopMarks.begin(), loopMarks.end());
        if (loopMarks.size() != 2 || !(loopMarks[1] > loopMarks[0]) || !song.coinBeats.empty())
            throw SongMidiError(path + ": a loop's track \"" + std::string(kLoopTrackName) +
                                "\" holds its start and end only, and a loop carries no coins");
        song.loop.emplace(loopMarks[0], loopMarks[1]);
        // The clip may run past the last event; notes left sounding then last to its end mark.
        song.lastEventSeconds = std::max(song.lastEventSeconds, loopMarks[1]);
        return song;
    }
    if (!sawCoins) throw SongMidiError(path + ": no track named \"" + std::string(kCoinTrackName) + "\" of coin beats");
    if (song.coinBeats.empty()) throw SongMidiError(path + ": its coin track holds no beats");
    std::sort(song.coinBeats.begin(), song.coinBeats.end());
    return song;
}

}  // namespace songs
