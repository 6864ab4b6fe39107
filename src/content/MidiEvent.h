// One event of a MIDI content track: a small handle on the file that read it, which stores its
// events packed (EventStore). A handle is valid while its file lives. Handles of one event compare
// equal whichever track they came from, and they see the same values: the tracks and the combined
// track share their events.
#pragma once
#include <cstdint>

#include "content/MidiEnums.h"
#include "content/MidiEventParameters.h"
#include "content/EventStore.h"

namespace Brevik::Synth::Midi {

class MidiEvent {
public:
    MidiEvent() = default;
    // `position` is the event's place in the combined order when the handle was taken from the
    // combined track, which makes its sampleTime one load.
    MidiEvent(const EventStore* store, uint32_t id, uint32_t position = EventStore::kNotCombined)
        : store_(store), id_(id), position_(position) {}

    // Ticks from the start of its track.
    uint64_t deltaTimeFromStart() const { return store_->tickOf(id_); }
    // Delta ticks as read; once the tracks are combined, the delta in the combined order.
    uint32_t sampleTime() const {
        uint32_t at = position_ != EventStore::kNotCombined ? position_ : store_->combinedPosition(id_);
        return at != EventStore::kNotCombined ? static_cast<uint32_t>(store_->combined[at] >> 32) : deltaTime();
    }
    // Delta ticks as read, never rewritten.
    uint32_t deltaTime() const { return EventRecord::delta(record()); }
    MidiMetaEvent midiMetaEvent() const { return EventRecord::meta(record()); }
    MidiChannelEvent midiChannelEvent() const { return EventRecord::channelKind(record()); }
    uint8_t parameter1() const { return EventRecord::p1(record()); }
    uint8_t parameter2() const { return EventRecord::p2(record()); }
    uint8_t channel() const { return EventRecord::channel(record()); }
    MidiEventParameters Parameters() const { return store_->slotsOf(id_); }
    bool isChannelEvent() const { return midiMetaEvent() == MidiMetaEvent::None; }

    // Its place in the file's storage: ids grow with the track and then with the file order.
    uint32_t id() const { return id_; }
    const EventStore* store() const { return store_; }

    bool operator==(const MidiEvent& other) const { return store_ == other.store_ && id_ == other.id_; }

private:
    uint64_t record() const { return store_->records[id_]; }

    const EventStore* store_ = nullptr;
    uint32_t id_ = 0;
    uint32_t position_ = EventStore::kNotCombined;
};

}  // namespace Brevik::Synth::Midi
