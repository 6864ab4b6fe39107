// The five parameter slots of a MIDI content event. Each slot is empty or holds one tagged value:
// a byte, an unsigned 32-bit number, a double, a text or a byte array. Files hold millions of
// events, so the slots are packed into 11 bytes: the kinds in 15 bits, then nine value bytes. Without
// a wide value (number, double, text, byte array) each byte slot has its own value byte; with one,
// the wide value takes eight of them and a single byte slot keeps the first (every kind of event
// the reader makes has at most one byte beside its wide value). Texts and byte arrays live in the
// file that read them; a slot only points at them, so an event is valid while its file lives.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Brevik::Synth::Midi {

enum class ParameterKind : uint8_t { Empty, Byte, Number, Double, Text, Bytes };

// What one slot holds, in the order of ParameterKind.
using ParameterValue =
    std::variant<std::monostate, uint8_t, uint32_t, double, std::string_view, std::span<const uint8_t>>;

class MidiEventParameters {
public:
    static constexpr size_t kSlots = 5;

    ParameterKind kind(size_t slot) const {
        return slot < kSlots ? static_cast<ParameterKind>((kinds() >> (3 * slot)) & 7) : ParameterKind::Empty;
    }
    ParameterValue operator[](size_t slot) const;
    size_t size() const { return kSlots; }

    void setByte(size_t slot, uint8_t value) {
        if (slot >= kSlots) return;
        if (hasWide()) return setByteBesideWide(slot, value);
        value_[slot] = value;
        setKind(slot, ParameterKind::Byte);
    }
    // Slots 0 to n-1 hold these bytes and the others are empty (a channel event's slots at once).
    void assignBytes(const uint8_t* values, size_t n) {
        if (n > kSlots) n = kSlots;
        unsigned k = 0;
        for (size_t i = 0; i < n; ++i) {
            value_[i] = values[i];
            k |= static_cast<unsigned>(ParameterKind::Byte) << (3 * i);
        }
        setKinds(k);
    }
    void setNumber(size_t slot, uint32_t value);
    void setDouble(size_t slot, double value);
    // `text` and `bytes` must outlive the slot (the reader keeps them in its file).
    void setText(size_t slot, const std::string* text);
    void setBytes(size_t slot, const std::string* bytes);

private:
    static bool isWide(ParameterKind k) { return k != ParameterKind::Empty && k != ParameterKind::Byte; }
    // Kinds 2 to 5 are wide: a 3-bit field with either of its upper two bits set.
    bool hasWide() const { return (kinds() & 0x6DB6) != 0; }
    // Two bytes rather than a uint16_t, so the slots need no alignment and pack into the event;
    // read and written whole, so a read right after a write is served from the store.
    unsigned kinds() const {
        uint16_t v;
        std::memcpy(&v, kinds_, sizeof v);
        return v;
    }
    void setKinds(unsigned v) {
        auto k = static_cast<uint16_t>(v);
        std::memcpy(kinds_, &k, sizeof k);
    }
    void setKind(size_t slot, ParameterKind k) {
        setKinds((kinds() & ~(7u << (3 * slot))) | (static_cast<unsigned>(k) << (3 * slot)));
    }
    void setWide(size_t slot, ParameterKind kind, const void* value, size_t size);
    void setByteBesideWide(size_t slot, uint8_t value);
    template <class T>
    T wide() const {
        T v;
        std::memcpy(&v, value_ + 1, sizeof v);
        return v;
    }

    uint8_t kinds_[2] = {};
    uint8_t value_[9] = {};
};

}  // namespace Brevik::Synth::Midi
