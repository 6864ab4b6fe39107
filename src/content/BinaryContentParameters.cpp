/*
 * Stores and reads back an event's tagged parameter slots. The setters record a kind per slot and
 * put the value either in the slot's own byte or in the shared wide cell, and operator[] uses that
 * kind to decide how to read it back.
 */
#include "content/BinaryContentParameters.h"

#include <cassert>

namespace Brevik::Synth::BinaryContent {

ParameterValue BinaryContentParameters::operator[](size_t slot) const {
    // An out-of-range slot comes back from kind() as Empty, so the arrays below are never indexed
    // past their end.
    switch (kind(slot)) {
        case ParameterKind::Empty:
            return std::monostate{};
        case ParameterKind::Byte:
            return byte_[slot];
        case ParameterKind::Number: {
            uint32_t v;
            std::memcpy(&v, wide_, sizeof v);
            return v;
        }
        case ParameterKind::Double: {
            double v;
            std::memcpy(&v, wide_, sizeof v);
            return v;
        }
        case ParameterKind::Text: {
            const std::string* s;
            std::memcpy(&s, wide_, sizeof s);
            return std::string_view(*s);
        }
        case ParameterKind::Bytes: {
            const std::string* s;
            std::memcpy(&s, wide_, sizeof s);
            return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s->data()), s->size());
        }
    }
    return std::monostate{};
}

void BinaryContentParameters::setByte(size_t slot, uint8_t value) {
    assert(slot < kSlots);
    // With NDEBUG the assert is gone and a bad slot is silently ignored.
    if (slot >= kSlots) return;
    kind_[slot] = static_cast<uint8_t>(ParameterKind::Byte);
    byte_[slot] = value;
}

void BinaryContentParameters::setWide(size_t slot, ParameterKind kind, const void* value, size_t size) {
    assert(slot < kSlots);
    if (slot >= kSlots) return;
    // A second wide value would overwrite the first one's cell: drop the older slot's claim.
    for (size_t i = 0; i < kSlots; ++i) {
        auto k = static_cast<ParameterKind>(kind_[i]);
        // Byte slots keep their kind because their values are outside the cell. After setNumber(0,
        // 500000), setText(2, s) leaves slot 0 empty.
        if (i != slot && k != ParameterKind::Empty && k != ParameterKind::Byte) kind_[i] = 0;
    }
    kind_[slot] = static_cast<uint8_t>(kind);
    std::memcpy(wide_, value, size);
}

void BinaryContentParameters::setNumber(size_t slot, uint32_t value) { setWide(slot, ParameterKind::Number, &value, sizeof value); }
void BinaryContentParameters::setDouble(size_t slot, double value) { setWide(slot, ParameterKind::Double, &value, sizeof value); }
// Passes the address of the pointer, so the cell receives the pointer itself and not the
// characters.
void BinaryContentParameters::setText(size_t slot, const std::string* text) { setWide(slot, ParameterKind::Text, &text, sizeof text); }
void BinaryContentParameters::setBytes(size_t slot, const std::string* bytes) { setWide(slot, ParameterKind::Bytes, &bytes, sizeof bytes); }

}  // namespace Brevik::Synth::BinaryContent
