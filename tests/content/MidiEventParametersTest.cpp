#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "content/MidiEventParameters.h"

using namespace Brevik::Synth::Midi;

TEST(MidiEventParameters, BytesAndOneWideValueShareTheSlots) {
    MidiEventParameters p;
    for (size_t i = 0; i < p.size(); ++i) EXPECT_TRUE(std::holds_alternative<std::monostate>(p[i]));
    p.setByte(0, 9);
    p.setByte(1, 60);
    p.setByte(2, 100);
    EXPECT_EQ(std::get<uint8_t>(p[0]), 9);
    EXPECT_EQ(std::get<uint8_t>(p[1]), 60);
    EXPECT_EQ(std::get<uint8_t>(p[2]), 100);

    // A tempo: its length byte in slot 4, its number in slot 0.
    MidiEventParameters tempo;
    tempo.setByte(4, 3);
    tempo.setNumber(0, 500000);
    EXPECT_EQ(std::get<uint32_t>(tempo[0]), 500000u);
    EXPECT_EQ(std::get<uint8_t>(tempo[4]), 3);
    EXPECT_EQ(tempo.kind(1), ParameterKind::Empty);

    // A pitch bend: the channel byte, then the double.
    MidiEventParameters bend;
    bend.setByte(0, 5);
    bend.setDouble(1, -0.25);
    EXPECT_EQ(std::get<uint8_t>(bend[0]), 5);
    EXPECT_DOUBLE_EQ(std::get<double>(bend[1]), -0.25);

    std::string text = "name", data = std::string("\x01\x02", 2);
    MidiEventParameters t;
    t.setByte(0, 4);
    t.setText(1, &text);
    EXPECT_EQ(std::get<std::string_view>(t[1]), "name");
    EXPECT_EQ(std::get<uint8_t>(t[0]), 4);
    t.setBytes(2, &data);  // a second wide value replaces the first
    EXPECT_EQ(t.kind(1), ParameterKind::Empty);
    EXPECT_EQ(std::get<std::span<const uint8_t>>(t[2]).size(), 2u);
    EXPECT_EQ(std::get<uint8_t>(t[0]), 4);

    // Several bytes, then a wide value: the first byte stays, the others give way.
    p.setNumber(3, 7);
    EXPECT_EQ(std::get<uint8_t>(p[0]), 9);
    EXPECT_EQ(p.kind(1), ParameterKind::Empty);
    EXPECT_EQ(p.kind(2), ParameterKind::Empty);
    EXPECT_EQ(std::get<uint32_t>(p[3]), 7u);
    EXPECT_EQ(p.kind(9), ParameterKind::Empty);
}
