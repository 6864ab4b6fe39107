// Where a MIDI content file keeps its events. Files hold millions of them, so each is one packed
// 8-byte record; what a record does not hold is worked out from its neighbours: its tick from the
// tick kept for every block of 16 records and the deltas since, the parameter slots of a channel
// event from its kind and data bytes. The few events whose slots hold more (texts, tempos) keep
// them in a side list. Each track's records start on a block boundary, so a block never spans
// two tracks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "content/MidiEnums.h"
#include "content/MidiEventParameters.h"
#include "content/LargeBlockAllocator.h"

namespace Brevik::Synth::Midi {

// Record layout: delta ticks (28 bits: a four-byte var int holds no more), the meta kind, the
// channel kind, the channel, the two data bytes, and whether the side list has its slots.
struct EventRecord {
    static constexpr int kMetaShift = 28, kChannelKindShift = 33, kChannelShift = 37, kP1Shift = 41,
                         kP2Shift = 49, kSideShift = 57;
    static constexpr uint64_t kDeltaMask = (uint64_t(1) << 28) - 1;

    static uint32_t delta(uint64_t r) { return static_cast<uint32_t>(r & kDeltaMask); }
    static MidiMetaEvent meta(uint64_t r) { return static_cast<MidiMetaEvent>((r >> kMetaShift) & 31); }
    static MidiChannelEvent channelKind(uint64_t r) {
        return static_cast<MidiChannelEvent>((r >> kChannelKindShift) & 15);
    }
    static uint8_t channel(uint64_t r) { return static_cast<uint8_t>((r >> kChannelShift) & 15); }
    static uint8_t p1(uint64_t r) { return static_cast<uint8_t>(r >> kP1Shift); }
    static uint8_t p2(uint64_t r) { return static_cast<uint8_t>(r >> kP2Shift); }
    static bool hasSide(uint64_t r) { return (r >> kSideShift) & 1; }
};

class EventStore {
public:
    static constexpr uint32_t kBlock = 16;
    static constexpr uint32_t kNotCombined = UINT32_MAX;

    template <class T>
    using BigArray = std::vector<T, LargeBlockAllocator<T>>;

    // One track's place in the records.
    struct TrackSpan {
        uint32_t first = 0;  // id of its first event, a multiple of kBlock
        uint32_t count = 0;
        uint64_t firstTick = 0;
        uint64_t lastTick = 0;
    };

    BigArray<uint64_t> records;     // by event id
    BigArray<uint64_t> blockTicks;  // the tick of the first event of each block
    std::vector<TrackSpan> spans;
    std::vector<uint16_t> blockTrack;  // the track of each block's records
    // (gap << 32) | id, in the combined order; empty until the tracks are combined.
    BigArray<uint64_t> combined;
    bool isCombined = false;
    // Slots of the meta events that have any, by id (ascending: filled in reading order).
    std::vector<std::pair<uint32_t, MidiEventParameters>> sideSlots;
    // The texts and byte arrays those slots point at, one list per track (a deque of deques: none
    // of them ever moves).
    std::deque<std::deque<std::string>> blobs;

    uint64_t tickOf(uint32_t id) const {
        const uint32_t first = id & ~(kBlock - 1);
        uint64_t tick = blockTicks[first / kBlock];
        for (uint32_t i = first + 1; i <= id; ++i) tick += EventRecord::delta(records[i]);
        return tick;
    }

    // The event's place in the combined order (sorted by tick, then id), or kNotCombined.
    uint32_t combinedPosition(uint32_t id) const {
        if (!isCombined) return kNotCombined;
        const uint64_t tick = tickOf(id);
        auto it = std::lower_bound(combined.begin(), combined.end(), id, [&](uint64_t entry, uint32_t) {
            const auto other = static_cast<uint32_t>(entry);
            const uint64_t t = tickOf(other);
            return t < tick || (t == tick && other < id);
        });
        if (it == combined.end() || static_cast<uint32_t>(*it) != id) return kNotCombined;
        return static_cast<uint32_t>(it - combined.begin());
    }

    MidiEventParameters slotsOf(uint32_t id) const;

    void clear() {
        records.clear();
        blockTicks.clear();
        spans.clear();
        blockTrack.clear();
        combined.clear();
        isCombined = false;
        sideSlots.clear();
        blobs.clear();
    }
};

}  // namespace Brevik::Synth::Midi
