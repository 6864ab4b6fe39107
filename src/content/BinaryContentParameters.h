// The five parameter slots of a MIDI content event. Each slot is empty or holds one tagged value:
// a byte, an unsigned 32-bit number, a double, a text or a byte array. Files hold millions of
// events, so the slots are packed: bytes sit in the slot itself, and the one wider value an event
// may carry (a tempo, a pitch bend, a text, a byte array) shares one 8-byte cell. Texts and byte
// arrays live in the file that read them; a slot only points at them, so an event is valid while
// its file lives.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Brevik::Synth::BinaryContent {

enum class ParameterKind : uint8_t { Empty, Byte, Number, Double, Text, Bytes };

// What one slot holds, in the order of ParameterKind.
using ParameterValue =
    std::variant<std::monostate, uint8_t, uint32_t, double, std::string_view, std::span<const uint8_t>>;

class BinaryContentParameters {
public:
    static constexpr size_t kSlots = 5;

    ParameterKind kind(size_t slot) const { return slot < kSlots ? static_cast<ParameterKind>(kind_[slot]) : ParameterKind::Empty; }
    ParameterValue operator[](size_t slot) const;
    size_t size() const { return kSlots; }

    void setByte(size_t slot, uint8_t value);
    void setNumber(size_t slot, uint32_t value);
    void setDouble(size_t slot, double value);
    // `text` and `bytes` must outlive the slot (the reader keeps them in its file).
    void setText(size_t slot, const std::string* text);
    void setBytes(size_t slot, const std::string* bytes);

private:
    void setWide(size_t slot, ParameterKind kind, const void* value, size_t size);

    uint8_t kind_[kSlots] = {};
    uint8_t byte_[kSlots] = {};
    // At most one slot holds a wide value; copied with memcpy so the cell needs no alignment.
    unsigned char wide_[8] = {};
};

}  // namespace Brevik::Synth::BinaryContent
