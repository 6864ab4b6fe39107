#include "content/ContentNoteGenerator.h"

#include <algorithm>

#include "content/MidiReader.h"
#include "engine/Log.h"

namespace Brevik::Content {

using namespace Synth::Midi;
using Data::Difficulty;
using Data::NoteData;
using Data::NoteDataType;

Difficulty ContentNoteGenerator::GetSuitableDifficulty(uint8_t note) {
    for (size_t i = 0; i < lowestNotes.size(); ++i)
        if (note >= lowestNotes[i] && note <= highestNotes[i]) return static_cast<Difficulty>(i);
    return Difficulty::Easy;
}

void ContentNoteGenerator::GenerateNotes(std::span<const uint8_t> source, Difficulty difficulty,
                                         const OnProgress& onProgress, const OnComplete& onComplete,
                                         const OnError& onError) {
    if (source.empty()) {
        engine::log::warning("Trying to parse note data from empty MIDI content, stopping progress...");
        if (onError) onError("MIDI file is empty");
        return;
    }
    MidiReader file(source);

    auto tempos = file.getAllMidiEventsOfType(MidiChannelEvent::None, MidiMetaEvent::Tempo, false);
    if (!tempos.empty()) {
        auto value = tempos.front().Parameters()[0];
        if (auto* mpqn = std::get_if<uint32_t>(&value)) file.MicroSecondsPerQuarterNote(*mpqn);
    }

    std::vector<NoteData> notes;
    const int32_t division = file.MidiHeader().deltaTicksPerQuarterNote;
    // Without a tempo or a division there is no time scale; an empty list says so without a
    // division by zero.
    if (file.MPQN != 0 && division != 0) {
        const float secondsPerTick =
            static_cast<float>(file.MPQN) / 1000000.0f / static_cast<float>(division);

        // Open note-ons per note number, with their ticks; channels and tracks are not told apart.
        std::array<std::vector<uint64_t>, 256> open;
        auto walk = [&](const MidiTrack& track) {
            const size_t count = track.midiEvents.size();
            if (count == 0) return;
            // Ticks as the running sum of the deltas in this order (the combined gaps, or a
            // track's own deltas), from the first event's.
            const MidiEvent first = track.midiEvents[0];
            uint64_t tick = first.deltaTimeFromStart() - first.sampleTime();
            for (size_t i = 0; i < count; ++i) {
                const MidiEvent ev = track.midiEvents[i];
                tick += ev.sampleTime();
                if (!ev.isChannelEvent()) continue;
                const MidiChannelEvent kind = ev.midiChannelEvent();
                const uint8_t number = ev.parameter1();
                if (kind == MidiChannelEvent::Note_On) {
                    open[number].push_back(tick);
                } else if (kind == MidiChannelEvent::Note_Off) {
                    auto& stack = open[number];
                    if (stack.empty())
                        throw NoteGenerationError("Note off without a note on: note " + std::to_string(number) +
                                                  " at tick " + std::to_string(tick));
                    const uint64_t start = stack.back();
                    stack.pop_back();
                    if (GetSuitableDifficulty(number) != difficulty) continue;
                    // Walked in tick order, so the note-off is never before its note-on.
                    uint64_t length = tick >= start ? tick - start : 0;
                    const auto order = static_cast<int32_t>(notes.size());
                    NoteData& note = notes.emplace_back();
                    note.duration = length > kMaxTapTicks ? secondsPerTick * static_cast<float>(length) : 0.0f;
                    note.nodeID = number;
                    note.type = note.duration > 0 ? NoteDataType::Multi : NoteDataType::Single;
                    note.stringIndex = number % 12;
                    note.timeAppear = secondsPerTick * static_cast<float>(start);
                    note.noteOrder = order;
                }
            }
        };
        // At most one note per note-on: room for all of them saves regrowing a long list.
        uint64_t noteOns = 0;
        for (const auto& track : file.tracks) noteOns += track.notesPlayed;
        notes.reserve(static_cast<size_t>(std::min<uint64_t>(noteOns, 1u << 24)));
        if (MidiTrack* combined = file.CombinedTrack())
            walk(*combined);
        else
            for (const auto& track : file.tracks) walk(track);
    }

    if (onProgress) onProgress(1.0f, notes);
    if (onComplete) onComplete(notes);
}

}  // namespace Brevik::Content
