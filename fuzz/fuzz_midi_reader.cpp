// Feeds arbitrary bytes to the MIDI content reader, in memory (read in turn and on several threads)
// and as a stream, then combines and queries what it read: the combined order walked without
// storing it must be the stored one.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "content/MidiReader.h"

using namespace Brevik::Synth::Midi;

namespace {

// Everything the reader made of the bytes, or the cause it failed with.
std::string outcome(const uint8_t* data, size_t size) {
    try {
        MidiReader file(std::span<const uint8_t>(data, size));
        std::string out;
        for (const auto& t : file.tracks) {
            out += std::to_string(t.notesPlayed) + ' ' + std::to_string(t.totalTime) + ' ' + t.trackName.value_or("-") +
                   std::to_string(t.programs.size()) + ':';
            for (MidiEvent ev : t.midiEvents)
                out += std::to_string(ev.deltaTimeFromStart()) + ',' + std::to_string(int(ev.midiMetaEvent())) + ',' +
                       std::to_string(int(ev.midiChannelEvent())) + ',' + std::to_string(ev.parameter1()) + ',' +
                       std::to_string(ev.parameter2()) + ';';
        }
        if (MidiTrack* combined = file.CombinedTrack())
            for (MidiEvent ev : combined->midiEvents) {
                auto where = file.locate(ev);
                if (!where) __builtin_trap();
                out += std::to_string(where->track) + '.' + std::to_string(where->index) + ',' +
                       std::to_string(ev.sampleTime()) + ';';
            }
        return out;
    } catch (const MidiLoadError& e) {
        return "failed: " + e.cause();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Read in turn and with the tracks on several threads: the same file, or the same fault.
    {
        const size_t usual = MidiReader::parallelFrom;
        const std::string inTurn = outcome(data, size);
        MidiReader::parallelFrom = 0;
        const std::string threaded = outcome(data, size);
        MidiReader::parallelFrom = usual;
        if (inTurn != threaded) __builtin_trap();
    }
    bool loaded = false;
    try {
        MidiReader file(std::span<const uint8_t>(data, size));
        loaded = true;
        std::vector<MidiReader::CombinedEntry> walked;
        file.visitCombinedOrder([&](std::span<const MidiReader::CombinedEntry> batch) {
            walked.insert(walked.end(), batch.begin(), batch.end());
        });
        if (MidiTrack* combined = file.CombinedTrack()) {
            size_t total = 0;
            for (const auto& t : file.tracks) total += t.midiEvents.size();
            if (combined->midiEvents.size() != total || walked.size() != total) __builtin_trap();
            uint64_t lastTick = 0;
            for (size_t i = 0; i < total; ++i) {
                MidiEvent ev = combined->midiEvents[i];
                auto where = file.locate(ev);
                if (!where || where->track != walked[i].track || where->index != walked[i].index ||
                    ev.sampleTime() != walked[i].sampleTime)
                    __builtin_trap();
                if (i > 0 && ev.deltaTimeFromStart() < lastTick) __builtin_trap();
                lastTick = ev.deltaTimeFromStart();
            }
        } else if (!walked.empty()) {
            __builtin_trap();
        }
        auto notes = file.getAllMidiEventsOfType(MidiChannelEvent::Note_On, MidiMetaEvent::None, false);
        auto tempos = file.getAllMidiEventsOfType(MidiChannelEvent::None, MidiMetaEvent::Tempo, true);
        for (const MidiEvent& ev : tempos)
            for (size_t i = 0; i < ev.Parameters().size(); ++i) (void)ev.Parameters()[i];
        for (const auto& t : file.tracks)
            for (MidiEvent ev : t.midiEvents) (void)ev.Parameters()[0];
        (void)notes;
    } catch (const MidiLoadError&) {
    }
    // The same bytes as a stream load, or fail, alike.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    MidiReader streamed;
    try {
        streamed.loadStream(in);
        if (!loaded) __builtin_trap();
    } catch (const MidiFormatError&) {
        if (loaded) __builtin_trap();
    }
    return 0;
}
