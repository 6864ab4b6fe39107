// One event of a MIDI content track. The file that read it owns it; its tracks and its combined
// track hold pointers to the same event.
#pragma once
#include <cstdint>

#include "content/BinaryContentHelper.h"
#include "content/BinaryContentParameters.h"

namespace Brevik::Synth::BinaryContent {

struct BinaryContentEvent {
    uint64_t deltaTimeFromStart = 0;  // ticks from the start of its track
    uint32_t sampleTime = 0;          // delta ticks; rewritten by CombineTracks to the combined delta
    uint32_t deltaTime = 0;           // delta ticks as read, never rewritten
    MidiMetaEvent midiMetaEvent = MidiMetaEvent::None;
    MidiChannelEvent midiChannelEvent = MidiChannelEvent::None;
    uint8_t parameter1 = 0;
    uint8_t parameter2 = 0;
    uint8_t channel = 0;
    BinaryContentParameters Parameters;
    uint16_t track = 0;  // index of the track that holds it, set by the reader


    bool isChannelEvent() const { return midiMetaEvent == MidiMetaEvent::None; }
};

}  // namespace Brevik::Synth::BinaryContent
