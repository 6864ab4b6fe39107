// A parsed Standard MIDI File: its header, one event list per track and, on request, one combined
// list of all tracks in time order. Reading is bounds-checked throughout; any fault fails the
// whole load with MidiLoadError and no partly read file is left behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/MidiEvent.h"
#include "content/MidiFileHeader.h"
#include "content/MidiTrack.h"
#include "content/EventStore.h"
#include "content/MidiLoadError.h"

namespace Brevik::Synth::Midi {

class MidiReader {
public:
    // A track chunk may end before its declared length; its missing bytes read as zeros, but only
    // up to this many: beyond it the load fails as a read beyond the end, so a declared length of
    // gigabytes can neither allocate nor yield millions of phantom events.
    static constexpr size_t kMaxMissingTrackBytes = 64 * 1024;
    // Bytes in memory of at least this many have their tracks read on up to kParseThreads threads
    // (changed only by tests, to read small files that way too).
    static inline size_t parallelFrom = size_t(1) << 20;
    static constexpr size_t kParseThreads = 8;

    // An empty file with no header and no tracks, for loadStream.
    MidiReader();
    // Parses `bytes`; throws MidiLoadError with the cause attached. Keeps no reference to `bytes`.
    explicit MidiReader(std::span<const uint8_t> bytes);
    MidiReader(MidiReader&&) = default;
    MidiReader& operator=(MidiReader&&) = default;
    MidiReader(const MidiReader&) = delete;
    MidiReader& operator=(const MidiReader&) = delete;

    // Reads the rest of `stream` and parses it. Throws MidiFormatError (the cause) on bad content;
    // on failure the file is left empty.
    void loadStream(std::istream& stream);
    // The same for a stream that cannot seek but whose size the caller knows: the storage is then
    // sized once instead of grown as the tracks come.
    void loadStream(std::istream& stream, size_t size);

    uint32_t BPM = 120;
    uint32_t MPQN = 500000;
    MidiFileHeader mheader;
    std::vector<MidiTrack> tracks;
    std::optional<MidiTrack> combinedTrack;

    const MidiFileHeader& MidiHeader() const { return mheader; }

    uint32_t MicroSecondsPerQuarterNote() const { return MPQN; }
    // Also sets BPM to 60000000 / value; a value of 0 gives BPM 0 instead of dividing by zero.
    void MicroSecondsPerQuarterNote(uint32_t value);

    // Combines the tracks first if that has not been done; none for a file with fewer than two.
    MidiTrack* CombinedTrack();

    // Merges every track's events into combinedTrack by tick (ties: track order, then file order)
    // and rewrites each event's sampleTime to its delta in that order. Ticks come from each event's
    // deltaTimeFromStart, so combining again gives the same result.
    void CombineTracks();

    std::vector<MidiEvent> getAllMidiEventsOfType(MidiChannelEvent eventChannelType,
                                                           MidiMetaEvent eventMetaType,
                                                           bool isRequireOriginal) const;

    // Which track an event belongs to and its index there; nullopt for an event of another file.
    struct EventLocation {
        size_t track;
        size_t index;
    };
    std::optional<EventLocation> locate(const MidiEvent& event) const;

    // The combined track's summary (programs, drum programs, notes played, total time) without
    // its events; none for a file with fewer than two tracks.
    std::optional<MidiTrack> combinedSummary() const;

    // Visits the events in the combined order, in batches, without storing that order or
    // rewriting any event: for a reader that needs each event once, in a fraction of the memory.
    // Visits nothing for a file with fewer than two tracks.
    struct CombinedEntry {
        uint32_t track;
        uint32_t index;
        uint32_t sampleTime;  // its delta in the combined order
    };
    void visitCombinedOrder(const std::function<void(std::span<const CombinedEntry>)>& visit) const;

    // A variable-length quantity at `currentIndex`: up to four bytes of 7 bits, most significant
    // first. Throws MidiFormatError "Invalid Var Int" when the fourth byte still continues, and on
    // a read past the end of `data`.
    static uint32_t ReadDeltaTime(std::span<const uint8_t> data, size_t currentIndex, int& numOfBytes);
    static int GetChannel(uint8_t statusbyte) { return statusbyte & 0x0F; }

private:
    void load(std::istream& stream, std::optional<size_t> size);
    void parse(class ByteSource& source);
    void sortByTick();
    // For ticks within 32 bits: the combined order, a bucket of (gap << 32 | id) at a time.
    void visitSortedBuckets(const std::function<void(const uint64_t*, size_t)>& visit) const;
    void clear();

    uint64_t maxTick_ = 0;  // the last tick of the longest track

    // On the heap, so the tracks' views stay valid when the file moves.
    std::unique_ptr<EventStore> store_;
};

}  // namespace Brevik::Synth::Midi
