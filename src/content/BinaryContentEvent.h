// One event of a MIDI content track. The file that read it owns it; its tracks and its combined
// track hold pointers to the same event. Files hold millions of events, so an event takes 32
// bytes: its two kinds are stored in a byte each and read and written as the enumerations.
#pragma once
#include <cstdint>

#include "content/BinaryContentHelper.h"
#include "content/BinaryContentParameters.h"

namespace Brevik::Synth::BinaryContent {

// An enumeration kept in one byte; converts to and from the enumeration itself.
template <class E>
class EnumByte {
public:
    constexpr EnumByte(E e = E{}) : v_(static_cast<uint8_t>(e)) {}
    constexpr operator E() const { return static_cast<E>(v_); }
    constexpr explicit operator int32_t() const { return v_; }
    constexpr EnumByte& operator=(E e) {
        v_ = static_cast<uint8_t>(e);
        return *this;
    }

private:
    uint8_t v_;
};

struct BinaryContentEvent {
    uint64_t deltaTimeFromStart = 0;  // ticks from the start of its track
    uint32_t sampleTime = 0;          // delta ticks; rewritten by CombineTracks to the combined delta
    uint32_t deltaTime = 0;           // delta ticks as read, never rewritten
    EnumByte<MidiMetaEvent> midiMetaEvent = MidiMetaEvent::None;
    EnumByte<MidiChannelEvent> midiChannelEvent = MidiChannelEvent::None;
    uint8_t parameter1 = 0;
    uint8_t parameter2 = 0;
    uint8_t channel = 0;
    BinaryContentParameters Parameters;

    bool isChannelEvent() const { return midiMetaEvent == MidiMetaEvent::None; }
};

}  // namespace Brevik::Synth::BinaryContent
