/*
 * Checks the bytes that the MIDI writer produces, first against sequences written by hand and then
 * by loading them with MidiReader. Events may be added in any order: the writer sorts them by
 * tick, turns ticks into deltas and closes the track. Running status, which leaves out a repeated
 * status byte, may change the size of a file but not the events read back from it.
 */
#include <gtest/gtest.h>

#include "content/MidiReader.h"
#include "content/MidiFileWriter.h"
#include "MidiBytes.h"

using namespace Brevik::Synth::Midi;
using midibytes::Bytes;

TEST(MidiFileWriter, VarIntEncodings) {
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    // Seven bits go in each byte, high part first, with the top bit set on all but the last. 0x80
    // splits into 1 and 0 and becomes 0x81 0x00. Four bytes hold 28 bits, so 0x0FFFFFFF is the
    // largest value and the next one throws.
    const Case cases[] = {{0, {0x00}}, {0x7F, {0x7F}}, {0x80, {0x81, 0x00}}, {0x3FFF, {0xFF, 0x7F}},
                          {0x4000, {0x81, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const auto& c : cases) {
        Bytes out;
        MidiFileWriter::appendVarInt(out, c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
    }
    Bytes out;
    EXPECT_THROW(MidiFileWriter::appendVarInt(out, 0x10000000), std::invalid_argument);
}

TEST(MidiFileWriter, SortsByTickWithNoteOffsFirstAndClosesTheTrack) {
    MidiTrackWriter t;
    t.noteOn(100, 0, 60, 90);   // the next note of the same pitch starts where the first ends
    t.note(0, 100, 0, 60, 90);
    t.controller(50, 0, 7, 100);
    EXPECT_EQ(t.data(false), (Bytes{0x00, 0x90, 60, 90,     // tick 0
                                    0x32, 0xB0, 7, 100,     // tick 50
                                    0x32, 0x80, 60, 0,      // tick 100: the note-off first
                                    0x00, 0x90, 60, 90,     //           then the new note-on
                                    0x00, 0xFF, 0x2F, 0x00}));
    // No status repeats here, so the layout equals the one above and index 12 is the delta before
    // the last note-on. Had an earlier status byte been dropped, its 0x90 would have moved to this
    // place.
    EXPECT_EQ(t.data(true)[12], 0x00);  // running status only drops repeats: 0x80 then 0x90 both stay
}

TEST(MidiFileWriter, RoundTripsThroughTheReaderWithAndWithoutRunningStatus) {
    size_t sizes[2] = {};
    for (bool running : {false, true}) {
        MidiFileWriter w(1, 240);
        w.setRunningStatus(running);
        auto& a = w.addTrack();
        a.trackName(0, "lead");
        a.tempo(0, 400000);
        a.timeSignature(0, 3, 2);
        a.programChange(0, 2, 40);
        for (int i = 0; i < 20; ++i) a.note(i * 30, 25, 2, static_cast<uint8_t>(60 + i % 5), 80);
        a.pitchBend(700, 2, 16383);
        a.sysex(710, Bytes{0x7E, 0x01});
        for (int i = 0; i < 10; ++i) a.controller(720 + i, 2, 7, static_cast<uint8_t>(i));
        auto& b = w.addTrack();
        b.noteOff(5, 9, 36, 0, true);
        b.channelAftertouch(6, 9, 3);
        b.noteAftertouch(7, 9, 36, 4);
        b.keySignature(8, -2, true);
        Bytes bytes = w.bytes();
        MidiReader file(bytes);
        ASSERT_EQ(file.tracks.size(), 2u);
        const auto& ta = file.tracks[0];
        EXPECT_EQ(ta.trackName, "lead");
        EXPECT_EQ(ta.programs, (std::vector<uint8_t>{0, 40}));
        EXPECT_EQ(ta.notesPlayed, 20u);
        // Four events at tick 0, on and off for 20 notes, the bend and the system exclusive event,
        // ten controllers and End_of_Track, which takes the last tick: 720 + 9 = 729.
        EXPECT_EQ(ta.midiEvents.size(), 4u + 40u + 2u + 10u + 1u);
        EXPECT_EQ(ta.midiEvents.back().midiMetaEvent(), MidiMetaEvent::End_of_Track);
        EXPECT_EQ(ta.midiEvents.back().deltaTimeFromStart(), 729u);
        auto bends = file.getAllMidiEventsOfType(MidiChannelEvent::Pitch_Bend, MidiMetaEvent::None, true);
        ASSERT_EQ(bends.size(), 1u);
        // The bend is measured from the centre: (16383 - 8192) / 8192.
        EXPECT_DOUBLE_EQ(std::get<double>(bends[0].Parameters()[1]), 8191.0 / 8192.0);
        const auto& tb = file.tracks[1].midiEvents;
        ASSERT_EQ(tb.size(), 5u);
        EXPECT_EQ(tb[0].midiChannelEvent(), MidiChannelEvent::Note_Off);
        EXPECT_EQ(tb[1].midiChannelEvent(), MidiChannelEvent::Channel_Aftertouch);
        EXPECT_EQ(tb[2].midiChannelEvent(), MidiChannelEvent::Note_Aftertouch);
        // The key -2 is stored as a signed byte, which reads back as 0xFE.
        EXPECT_EQ(std::get<uint8_t>(tb[3].Parameters()[0]), 0xFE);
        sizes[running] = bytes.size();
    }
    // The notes save nothing, because their note-ons and note-offs alternate and no status follows
    // itself.
    EXPECT_EQ(sizes[0] - sizes[1], 9u);  // the ten controllers in a row share one status byte
}
