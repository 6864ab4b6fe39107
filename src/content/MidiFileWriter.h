// Builds Standard MIDI Files from tracks of events placed at absolute ticks. Events may be added in
// any order; each track is written sorted by tick (note-offs first among events of one tick, so a
// note that ends where the next one of its pitch starts closes first; otherwise insertion order),
// with an End_of_Track meta event at the last tick unless one was added.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Brevik::Synth::Midi {

class MidiTrackWriter {
public:
    void noteOn(uint64_t tick, uint8_t channel, uint8_t note, uint8_t velocity);
    // A note-off event (0x80). With `asZeroVelocityNoteOn` a note-on of velocity 0 instead.
    void noteOff(uint64_t tick, uint8_t channel, uint8_t note, uint8_t velocity = 0, bool asZeroVelocityNoteOn = false);
    // A note-on at `tick` and its note-off `length` ticks later (right after it for length 0).
    void note(uint64_t tick, uint64_t length, uint8_t channel, uint8_t note, uint8_t velocity);
    void noteAftertouch(uint64_t tick, uint8_t channel, uint8_t note, uint8_t pressure);
    void controller(uint64_t tick, uint8_t channel, uint8_t number, uint8_t value);
    void programChange(uint64_t tick, uint8_t channel, uint8_t program);
    void channelAftertouch(uint64_t tick, uint8_t channel, uint8_t pressure);
    // `value` 0 to 16383, 8192 the centre.
    void pitchBend(uint64_t tick, uint8_t channel, uint16_t value);

    void tempo(uint64_t tick, uint32_t microsecondsPerQuarterNote);
    void timeSignature(uint64_t tick, uint8_t numerator, uint8_t denominatorPower, uint8_t clocksPerClick = 24,
                       uint8_t thirtySecondsPerQuarter = 8);
    void keySignature(uint64_t tick, int8_t sharps, bool minor);
    void trackName(uint64_t tick, std::string_view name);
    void text(uint64_t tick, uint8_t metaType, std::string_view text);
    void endOfTrack(uint64_t tick);
    // Any meta event; data longer than the 255 bytes a one-byte length can say is an error.
    void meta(uint64_t tick, uint8_t type, std::span<const uint8_t> data);
    // A system-exclusive message: 0xF0, the data, 0xF7.
    void sysex(uint64_t tick, std::span<const uint8_t> data);
    // Bytes written as they stand after the event's delta time (no running status across them).
    void raw(uint64_t tick, std::span<const uint8_t> bytes);

    size_t eventCount() const { return entries_.size(); }
    // The chunk's data (without "MTrk" and length). With `runningStatus`, repeated channel status
    // bytes are left out.
    std::vector<uint8_t> data(bool runningStatus) const;

private:
    struct Entry {
        uint64_t tick;
        uint32_t order;
        uint32_t offset;
        uint16_t size;
        bool noteOff;
        bool endOfTrack;
        bool raw;
    };
    void add(uint64_t tick, std::span<const uint8_t> bytes, bool raw = false);

    std::vector<Entry> entries_;
    std::vector<uint8_t> bytes_;
    bool hasEndOfTrack_ = false;
};

class MidiFileWriter {
public:
    explicit MidiFileWriter(uint16_t format = 1, uint16_t division = 480) : format_(format), division_(division) {}

    MidiTrackWriter& addTrack();
    MidiTrackWriter& track(size_t index) { return tracks_.at(index); }
    size_t trackCount() const { return tracks_.size(); }
    void setRunningStatus(bool on) { runningStatus_ = on; }

    std::vector<uint8_t> bytes() const;

    static void appendVarInt(std::vector<uint8_t>& out, uint32_t value);
    static void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes);
    // "MThd" or "MTrk" style chunk: id, 32-bit length, data.
    static void appendChunk(std::vector<uint8_t>& out, std::string_view id, std::span<const uint8_t> data);

private:
    uint16_t format_;
    uint16_t division_;
    bool runningStatus_ = false;
    std::vector<MidiTrackWriter> tracks_;
};

}  // namespace Brevik::Synth::Midi
