/*
 * Turns calls such as note or tempo into MIDI message bytes and lays them out as a file of one
 * header chunk and one chunk per track. The event methods encode a message and hand it to add,
 * which appends its bytes to one shared buffer and records where they lie, with the flags that
 * sorting needs. Nothing is ordered or delta-timed until data() runs, so events can come in any
 * tick order. MidiFileWriter::bytes() calls data() on each track and wraps the result in a chunk,
 * leaving the stored events unchanged.
 */
#include "content/MidiFileWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Brevik::Synth::Midi {

void MidiTrackWriter::add(uint64_t tick, std::span<const uint8_t> bytes, bool raw) {
    // The entry keeps its size in 16 bits, so a longer event could not be recorded.
    if (bytes.size() > 0xFFFF) throw std::invalid_argument("a MIDI event of more than 65535 bytes");
    Entry e{};
    e.tick = tick;
    e.order = static_cast<uint32_t>(entries_.size());
    // An offset rather than a pointer, because bytes_ may reallocate as later events are appended.
    e.offset = static_cast<uint32_t>(bytes_.size());
    e.size = static_cast<uint16_t>(bytes.size());
    e.raw = raw;
    uint8_t status = bytes.empty() ? 0 : bytes[0];
    // A note-on of velocity 0 counts as a note-off, so both forms sort ahead of other events at
    // their tick. Raw bytes are not examined: they get neither flag, and a raw FF 2F 00 does not
    // stop data() from adding its own end of track.
    e.noteOff = !raw && ((status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && bytes.size() > 2 && bytes[2] == 0));
    e.endOfTrack = !raw && status == 0xFF && bytes.size() > 1 && bytes[1] == 0x2F;
    if (e.endOfTrack) hasEndOfTrack_ = true;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    entries_.push_back(e);
}

void MidiTrackWriter::noteOn(uint64_t tick, uint8_t channel, uint8_t note, uint8_t velocity) {
    const uint8_t b[] = {static_cast<uint8_t>(0x90 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
                         static_cast<uint8_t>(velocity & 0x7F)};
    add(tick, b);
}

void MidiTrackWriter::noteOff(uint64_t tick, uint8_t channel, uint8_t note, uint8_t velocity, bool asZeroVelocityNoteOn) {
    // The 0x90 form shares its status byte with note-ons of the channel, so running status can
    // carry on through them. It has no room for a release velocity, so `velocity` is dropped.
    uint8_t status = asZeroVelocityNoteOn ? 0x90 : 0x80;
    const uint8_t b[] = {static_cast<uint8_t>(status | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
                         static_cast<uint8_t>(asZeroVelocityNoteOn ? 0 : velocity & 0x7F)};
    add(tick, b);
}

void MidiTrackWriter::note(uint64_t tick, uint64_t length, uint8_t channel, uint8_t note, uint8_t velocity) {
    noteOn(tick, channel, note, velocity);
    // This must be the last entry added, since for length 0 the flag is cleared on
    // entries_.back(). Both events then compare equal at the same tick and the stable sort keeps
    // them in the order added.
    noteOff(tick + length, channel, note);
    // A note of no length must still close after it opens.
    if (length == 0) entries_.back().noteOff = false;
}

void MidiTrackWriter::noteAftertouch(uint64_t tick, uint8_t channel, uint8_t note, uint8_t pressure) {
    const uint8_t b[] = {static_cast<uint8_t>(0xA0 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
                         static_cast<uint8_t>(pressure & 0x7F)};
    add(tick, b);
}

void MidiTrackWriter::controller(uint64_t tick, uint8_t channel, uint8_t number, uint8_t value) {
    const uint8_t b[] = {static_cast<uint8_t>(0xB0 | (channel & 0x0F)), static_cast<uint8_t>(number & 0x7F),
                         static_cast<uint8_t>(value & 0x7F)};
    add(tick, b);
}

void MidiTrackWriter::programChange(uint64_t tick, uint8_t channel, uint8_t program) {
    const uint8_t b[] = {static_cast<uint8_t>(0xC0 | (channel & 0x0F)), static_cast<uint8_t>(program & 0x7F)};
    add(tick, b);
}

void MidiTrackWriter::channelAftertouch(uint64_t tick, uint8_t channel, uint8_t pressure) {
    const uint8_t b[] = {static_cast<uint8_t>(0xD0 | (channel & 0x0F)), static_cast<uint8_t>(pressure & 0x7F)};
    add(tick, b);
}

void MidiTrackWriter::pitchBend(uint64_t tick, uint8_t channel, uint16_t value) {
    // Clamped, not masked like the other data bytes, so a value too large becomes the highest bend
    // instead of wrapping. The low seven bits go first: 8192 is sent as 00 40.
    value = std::min<uint16_t>(value, 16383);
    const uint8_t b[] = {static_cast<uint8_t>(0xE0 | (channel & 0x0F)), static_cast<uint8_t>(value & 0x7F),
                         static_cast<uint8_t>(value >> 7)};
    add(tick, b);
}

void MidiTrackWriter::meta(uint64_t tick, uint8_t type, std::span<const uint8_t> data) {
    if (data.size() > 255) throw std::invalid_argument("meta event data of " + std::to_string(data.size()) + " bytes (255 at most)");
    std::vector<uint8_t> b = {0xFF, type, static_cast<uint8_t>(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    add(tick, b);
}

void MidiTrackWriter::tempo(uint64_t tick, uint32_t mpqn) {
    if (mpqn > 0xFFFFFF) throw std::invalid_argument("a tempo above 16777215 microseconds per quarter note");
    // 24 bits, high byte first: 500000 (120 beats per minute) becomes 07 A1 20.
    const uint8_t d[] = {static_cast<uint8_t>(mpqn >> 16), static_cast<uint8_t>(mpqn >> 8), static_cast<uint8_t>(mpqn)};
    meta(tick, 0x51, d);
}

void MidiTrackWriter::timeSignature(uint64_t tick, uint8_t numerator, uint8_t denominatorPower, uint8_t clocksPerClick,
                                    uint8_t thirtySecondsPerQuarter) {
    const uint8_t d[] = {numerator, denominatorPower, clocksPerClick, thirtySecondsPerQuarter};
    meta(tick, 0x58, d);
}

void MidiTrackWriter::keySignature(uint64_t tick, int8_t sharps, bool minor) {
    // Flats are negative and stored as two's complement: -3 becomes 0xFD.
    const uint8_t d[] = {static_cast<uint8_t>(sharps), static_cast<uint8_t>(minor ? 1 : 0)};
    meta(tick, 0x59, d);
}

void MidiTrackWriter::trackName(uint64_t tick, std::string_view name) { text(tick, 0x03, name); }

void MidiTrackWriter::text(uint64_t tick, uint8_t metaType, std::string_view text) {
    meta(tick, metaType, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void MidiTrackWriter::endOfTrack(uint64_t tick) { meta(tick, 0x2F, {}); }

void MidiTrackWriter::sysex(uint64_t tick, std::span<const uint8_t> data) {
    std::vector<uint8_t> b = {0xF0};
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0xF7);
    add(tick, b);
}

void MidiTrackWriter::raw(uint64_t tick, std::span<const uint8_t> bytes) { add(tick, bytes, true); }

std::vector<uint8_t> MidiTrackWriter::data(bool runningStatus) const {
    std::vector<const Entry*> order;
    order.reserve(entries_.size());
    uint64_t lastTick = 0;
    for (const auto& e : entries_) {
        order.push_back(&e);
        lastTick = std::max(lastTick, e.tick);
    }
    // End of track goes last whatever its tick says; it closes the track.
    std::stable_sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
        // When just one of the two is an end of track, the other sorts first.
        if (a->endOfTrack != b->endOfTrack) return b->endOfTrack;
        if (a->tick != b->tick) return a->tick < b->tick;
        return a->noteOff && !b->noteOff;
    });
    std::vector<uint8_t> out;
    out.reserve(bytes_.size() + entries_.size() * 2 + 4);
    uint64_t tick = 0;
    uint8_t running = 0;
    for (const Entry* e : order) {
        // An end of track placed before the last event is moved up to it, or the unsigned
        // subtraction below would wrap. With the last event at 480 and the end at 100, the delta
        // is 0.
        uint64_t at = e->endOfTrack ? std::max(e->tick, tick) : e->tick;
        uint64_t delta = at - tick;
        if (delta > 0x0FFFFFFF) throw std::invalid_argument("a delta time above 0x0FFFFFFF ticks");
        MidiFileWriter::appendVarInt(out, static_cast<uint32_t>(delta));
        tick = at;
        const uint8_t* b = bytes_.data() + e->offset;
        size_t n = e->size;
        if (e->raw) {
            // Raw bytes may hold any status, so the next channel event must write its own in full.
            running = 0;
        } else if (n && b[0] >= 0x80 && b[0] < 0xF0) {
            // Compared in written order, after sorting. Two note-ons on channel 0 at one tick give
            // 00 90 3C 40, then 00 40 40.
            if (runningStatus && b[0] == running) {
                ++b;
                --n;
            } else {
                running = b[0];
            }
        } else {
            running = 0;  // meta and system messages cancel running status
        }
        out.insert(out.end(), b, b + n);
    }
    // The loop has ended on the highest tick, so this closing event gets a delta of 0, also in an
    // empty track.
    if (!hasEndOfTrack_) {
        MidiFileWriter::appendVarInt(out, static_cast<uint32_t>(lastTick - tick));
        out.insert(out.end(), {0xFF, 0x2F, 0x00});
    }
    return out;
}

// The reference points into a vector: a later addTrack may move the tracks and leave it dangling.
// Fetch it again with track(index).
MidiTrackWriter& MidiFileWriter::addTrack() { return tracks_.emplace_back(); }

std::vector<uint8_t> MidiFileWriter::bytes() const {
    std::vector<uint8_t> out;
    std::vector<uint8_t> header;
    appendBigEndian(header, format_, 2);
    appendBigEndian(header, static_cast<uint32_t>(tracks_.size()), 2);
    appendBigEndian(header, division_, 2);
    appendChunk(out, "MThd", header);
    for (const auto& t : tracks_) appendChunk(out, "MTrk", t.data(runningStatus_));
    return out;
}

void MidiFileWriter::appendVarInt(std::vector<uint8_t>& out, uint32_t value) {
    // Four groups of seven bits hold 28 bits, which is exactly what buf has room for.
    if (value > 0x0FFFFFFF) throw std::invalid_argument("a var int above 0x0FFFFFFF");
    uint8_t buf[4];
    int n = 0;
    // Groups are collected lowest first and pushed in reverse. Only this one, written last, lacks
    // the 0x80 continuation bit: 480 gives 0x60, then 0x83, and is written 83 60.
    buf[n++] = value & 0x7F;
    while (value >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (n) out.push_back(buf[--n]);
}

void MidiFileWriter::appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    // Bits above the requested width are dropped; 480 in two bytes is 01 E0.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void MidiFileWriter::appendChunk(std::vector<uint8_t>& out, std::string_view id, std::span<const uint8_t> data) {
    out.insert(out.end(), id.begin(), id.end());
    appendBigEndian(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace Brevik::Synth::Midi
