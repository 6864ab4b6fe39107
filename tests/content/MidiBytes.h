// Hand-built MIDI bytes for the content tests: chunks, var ints and event lists exactly as given,
// for the faults a well-formed writer never produces.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "content/MidiFileWriter.h"

namespace midibytes {

using Bytes = std::vector<uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes var(uint32_t v) {
    Bytes out;
    Brevik::Synth::Midi::MidiFileWriter::appendVarInt(out, v);
    return out;
}

inline Bytes chunk(const std::string& id, const Bytes& data) {
    Bytes out;
    Brevik::Synth::Midi::MidiFileWriter::appendChunk(out, id, data);
    return out;
}

inline Bytes header(uint16_t format, uint16_t tracks, uint16_t division) {
    return chunk("MThd", {uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
                          uint8_t(division >> 8), uint8_t(division)});
}

// A track chunk of (delta, event bytes) pairs, with nothing added.
inline Bytes track(std::initializer_list<std::pair<uint32_t, Bytes>> events) {
    Bytes data;
    for (const auto& [delta, bytes] : events) data = cat({data, var(delta), bytes});
    return chunk("MTrk", data);
}

inline std::span<const uint8_t> span(const Bytes& b) { return b; }

}  // namespace midibytes
