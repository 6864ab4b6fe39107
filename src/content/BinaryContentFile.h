// A parsed Standard MIDI File: its header, one event list per track and, on request, one combined
// list of all tracks in time order. Reading is bounds-checked throughout; any fault fails the
// whole load with MidiLoadError and no partly read file is left behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/BinaryContentEvent.h"
#include "content/BinaryContentHeader.h"
#include "content/BinaryContentTrack.h"
#include "content/MidiLoadError.h"

namespace Brevik::Synth::BinaryContent {

class BinaryContentFile {
public:
    // A track chunk may end before its declared length; its missing bytes read as zeros, but only
    // up to this many: beyond it the load fails as a read beyond the end, so a declared length of
    // gigabytes can neither allocate nor yield millions of phantom events.
    static constexpr size_t kMaxMissingTrackBytes = 64 * 1024;

    // An empty file with no header and no tracks, for loadStream.
    BinaryContentFile() = default;
    // Parses `bytes`; throws MidiLoadError with the cause attached. Keeps no reference to `bytes`.
    explicit BinaryContentFile(std::span<const uint8_t> bytes);
    BinaryContentFile(BinaryContentFile&&) = default;
    BinaryContentFile& operator=(BinaryContentFile&&) = default;
    BinaryContentFile(const BinaryContentFile&) = delete;
    BinaryContentFile& operator=(const BinaryContentFile&) = delete;

    // Reads the rest of `stream` and parses it. Throws MidiFormatError (the cause) on bad content;
    // on failure the file is left empty.
    void loadStream(std::istream& stream);

    uint32_t BPM = 120;
    uint32_t MPQN = 500000;
    BinaryContentHeader mheader;
    std::vector<BinaryContentTrack> tracks;
    std::optional<BinaryContentTrack> combinedTrack;

    const BinaryContentHeader& MidiHeader() const { return mheader; }

    uint32_t MicroSecondsPerQuarterNote() const { return MPQN; }
    // Also sets BPM to 60000000 / value; a value of 0 gives BPM 0 instead of dividing by zero.
    void MicroSecondsPerQuarterNote(uint32_t value);

    // Combines the tracks first if that has not been done; none for a file with fewer than two.
    BinaryContentTrack* CombinedTrack();

    // Merges every track's events into combinedTrack by tick (ties: track order, then file order)
    // and rewrites each event's sampleTime to its delta in that order. Ticks come from each event's
    // deltaTimeFromStart, so combining again gives the same result.
    void CombineTracks();

    std::vector<BinaryContentEvent*> getAllMidiEventsofType(MidiChannelEvent eventChannelType,
                                                            MidiMetaEvent eventMetaType,
                                                            bool isRequireOriginal) const;

    // Which track an event belongs to and its index there; nullopt for an event of another file.
    struct EventLocation {
        size_t track;
        size_t index;
    };
    std::optional<EventLocation> locate(const BinaryContentEvent* event) const;

    // A variable-length quantity at `currentIndex`: up to four bytes of 7 bits, most significant
    // first. Throws MidiFormatError "Invalid Var Int" when the fourth byte still continues, and on
    // a read past the end of `data`.
    static uint32_t ReadDeltaTime(std::span<const uint8_t> data, size_t currentIndex, int& numOfBytes);
    static int GetChannel(uint8_t statusbyte) { return statusbyte & 0x0F; }

private:
    void parse(std::span<const uint8_t> bytes);
    void mergeByTick(BinaryContentTrack& combined);
    void clear();

    // Event storage, one block per track, and the texts and byte arrays the events' slots point at.
    using EventStore = std::vector<BinaryContentEvent, LargeBlockAllocator<BinaryContentEvent>>;
    std::vector<EventStore> eventStore_;
    std::deque<std::string> blobs_;
    // The storage blocks in address order, for locate.
    struct StoreRange {
        const BinaryContentEvent* first;
        size_t count;
        size_t track;
    };
    std::vector<StoreRange> storeRanges_;
};

}  // namespace Brevik::Synth::BinaryContent
