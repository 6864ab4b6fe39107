// One track of a MIDI content file, or the combined track of all of them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/BinaryContentEvent.h"
#include "content/LargeBlockAllocator.h"

namespace Brevik::Synth::BinaryContent {

// A track's events in order; the file that read them owns them.
using EventList = std::vector<BinaryContentEvent*, LargeBlockAllocator<BinaryContentEvent*>>;

struct BinaryContentTrack {
    uint32_t notesPlayed = 0;  // note-on status events, including those stored as note-offs
    uint64_t totalTime = 0;    // sum of the events' sampleTime
    std::vector<uint8_t> programs;      // distinct, in order of first appearance, led by 0
    std::vector<uint8_t> drumPrograms;  // the same for channel 9
    EventList midiEvents;
    std::optional<std::string> trackName;
    std::optional<std::string> lyricText;
    std::optional<std::string> markerText;
};

}  // namespace Brevik::Synth::BinaryContent
