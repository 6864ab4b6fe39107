// One track of a MIDI content file, or the combined track of all of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "content/MidiEvent.h"
#include "content/EventStore.h"

namespace Brevik::Synth::Midi {

// A track's events in order, read from the file that owns them: a run of its records, or for the
// combined track its list in the combined order.
class EventList {
public:
    EventList() = default;
    EventList(const EventStore* store, uint32_t first, uint32_t count, bool combined)
        : store_(store), first_(first), count_(count), combined_(combined) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    MidiEvent operator[](size_t i) const {
        const auto at = static_cast<uint32_t>(i);
        if (combined_) return MidiEvent(store_, static_cast<uint32_t>(store_->combined[at]), at);
        return MidiEvent(store_, first_ + at);
    }
    MidiEvent front() const { return (*this)[0]; }
    MidiEvent back() const { return (*this)[count_ - 1]; }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MidiEvent;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = MidiEvent;
        iterator() = default;
        iterator(const EventList* list, size_t i) : list_(list), i_(i) {}
        MidiEvent operator*() const { return (*list_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const EventList* list_ = nullptr;
        size_t i_ = 0;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, count_); }

private:
    const EventStore* store_ = nullptr;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    bool combined_ = false;
};

struct MidiTrack {
    uint32_t notesPlayed = 0;  // note-on status events, including those stored as note-offs
    uint64_t totalTime = 0;    // sum of the events' sampleTime
    std::vector<uint8_t> programs;      // distinct, in order of first appearance, led by 0
    std::vector<uint8_t> drumPrograms;  // the same for channel 9
    EventList midiEvents;
    std::optional<std::string> trackName;
    std::optional<std::string> lyricText;
    std::optional<std::string> markerText;
};

}  // namespace Brevik::Synth::Midi
