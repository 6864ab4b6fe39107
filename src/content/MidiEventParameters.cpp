/*
 * Keeps an event's parameter slots in one small buffer with two layouts, told apart by the slots'
 * kinds. With bytes alone, each byte sits at its own slot's index; with a wide value (number,
 * double or pointer), that value starts at value_ + 1 and at most one byte remains, in value_[0].
 * The setters switch layouts and the index operator reads whichever is in force.
 */
#include "content/MidiEventParameters.h"

#include <cassert>

namespace Brevik::Synth::Midi {

ParameterValue MidiEventParameters::operator[](size_t slot) const {
    switch (kind(slot)) {
        case ParameterKind::Empty:
            return std::monostate{};
        case ParameterKind::Byte:
            return hasWide() ? value_[0] : value_[slot];
        case ParameterKind::Number:
            return wide<uint32_t>();
        case ParameterKind::Double:
            return wide<double>();
        case ParameterKind::Text:
            // The view points into the string itself, so it is valid only while that string lives
            // unchanged.
            return std::string_view(*wide<const std::string*>());
        case ParameterKind::Bytes: {
            const std::string* s = wide<const std::string*>();
            return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s->data()), s->size());
        }
    }
    return std::monostate{};
}

void MidiEventParameters::setByteBesideWide(size_t slot, uint8_t value) {
    // One byte beside a wide value: it replaces any other byte slot.
    for (size_t i = 0; i < kSlots; ++i)
        if (i != slot && kind(i) == ParameterKind::Byte) setKind(i, ParameterKind::Empty);
    value_[0] = value;
    setKind(slot, ParameterKind::Byte);
}

void MidiEventParameters::setWide(size_t slot, ParameterKind kind, const void* value, size_t size) {
    assert(slot < kSlots);
    if (slot >= kSlots) return;
    // Bytes 5 and 7 in slots 0 and 1, then a number set in slot 0: 7 moves to value_[0], and slot
    // 1 still reads 7.
    if (!hasWide()) {
        // The byte slots move aside: the first one keeps its value in the first cell.
        bool kept = false;
        for (size_t i = 0; i < kSlots; ++i) {
            if (i == slot || this->kind(i) != ParameterKind::Byte) continue;
            if (!kept) {
                value_[0] = value_[i];
                kept = true;
            } else {
                setKind(i, ParameterKind::Empty);
            }
        }
    } else {
        // There is room for one wide value, so another slot's is dropped; the byte in value_[0]
        // stays.
        for (size_t i = 0; i < kSlots; ++i)
            if (i != slot && isWide(this->kind(i))) setKind(i, ParameterKind::Empty);
    }
    setKind(slot, kind);
    // Copied last, since this overwrites the cells the bytes were moved from.
    std::memcpy(value_ + 1, value, size);
}

void MidiEventParameters::setNumber(size_t slot, uint32_t value) { setWide(slot, ParameterKind::Number, &value, sizeof value); }
void MidiEventParameters::setDouble(size_t slot, double value) { setWide(slot, ParameterKind::Double, &value, sizeof value); }
// Stores the pointer, not the text, so the caller keeps ownership.
void MidiEventParameters::setText(size_t slot, const std::string* text) { setWide(slot, ParameterKind::Text, &text, sizeof text); }
void MidiEventParameters::setBytes(size_t slot, const std::string* bytes) { setWide(slot, ParameterKind::Bytes, &bytes, sizeof bytes); }

}  // namespace Brevik::Synth::Midi
