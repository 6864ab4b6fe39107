// Turns one plain MIDI content file into the notes of one difficulty: every note whose pitch lies
// in that difficulty's range, timed with the file's first tempo, in the order the notes end.
// Runs synchronously: the callbacks are called before GenerateNotes returns.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/NoteData.h"

namespace Brevik::Content {

// A note-off with no open note-on of its note number; the generation stops and no callback runs.
class NoteGenerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ContentNoteGenerator {
public:
    using OnProgress = std::function<void(float progress, const std::vector<Data::NoteData>& notes)>;
    using OnComplete = std::function<void(const std::vector<Data::NoteData>& notes)>;
    using OnError = std::function<void(const std::string& message)>;

    // Inclusive pitch ranges, indexed by Difficulty.
    static constexpr std::array<uint8_t, 5> lowestNotes = {60, 72, 84, 96, 120};
    static constexpr std::array<uint8_t, 5> highestNotes = {64, 76, 88, 102, 124};
    // Notes held this many ticks or fewer are taps.
    static constexpr uint64_t kMaxTapTicks = 86;

    // The first difficulty whose range holds `note`; Easy when none does.
    static Data::Difficulty GetSuitableDifficulty(uint8_t note);

    // Empty `source`: a warning, OnError("MIDI file is empty"). Content the reader rejects throws
    // its MidiLoadError; a note-off without a note-on throws NoteGenerationError. A tempo of 0 or
    // 0 ticks per quarter note cannot be timed: the list is then empty.
    void GenerateNotes(std::span<const uint8_t> source, Data::Difficulty difficulty, const OnProgress& onProgress,
                       const OnComplete& onComplete, const OnError& onError);
};

}  // namespace Brevik::Content
