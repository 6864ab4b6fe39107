/*
 * Builds MIDI files by hand or with MidiFileWriter, loads them with MidiReader and checks the
 * events, the load failures and the order of the tracks combined into one. Broken files go through
 * loadFailure, which turns the exception into its cause text. The combining tests hold the stored
 * combined track and the walk that stores nothing against a plain sort. ThreadedReads lowers a
 * static limit of MidiReader for a scope, so the same input is also read on several threads and
 * has to give the same result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <variant>

#include "content/MidiReader.h"
#include "content/ContentJsonWriter.h"
#include "content/MidiFileWriter.h"
#include "MidiBytes.h"

using namespace Brevik::Synth::Midi;
using namespace midibytes;

namespace {

// The cause text of a failed load, or "" when it loaded.
std::string loadFailure(const Bytes& bytes) {
    // A failed constructor throws MidiLoadError with a fixed text and the real MidiFormatError
    // nested inside; cause() has to repeat the nested text. As an empty result means that the file
    // loaded, a test for a failure must not expect an empty cause.
    try {
        MidiReader file(bytes);
    } catch (const MidiLoadError& e) {
        EXPECT_STREQ(e.what(), "Midi Failed to Load!");
        try {
            // Throws the nested exception when there is one, so the next line is reached when the
            // cause is absent.
            std::rethrow_if_nested(e);
            ADD_FAILURE() << "no nested cause";
        } catch (const MidiFormatError& cause) {
            EXPECT_EQ(cause.what(), e.cause());
        }
        return e.cause();
    }
    return "";
}

// The meta type of End_of_Track and a length of 0. The delta is not part of it, as track() writes
// that in front of the event.
const Bytes kEot = {0xFF, 0x2F, 0x00};

// Reads files of any size in memory with their tracks on several threads, for one scope.
class ThreadedReads {
public:
    // The limit is static, so it affects all reads in the process until the destructor puts the
    // old value back. That also happens when an ASSERT leaves the test early.
    explicit ThreadedReads(bool on) : old_(MidiReader::parallelFrom) {
        if (on) MidiReader::parallelFrom = 0;
    }
    ~ThreadedReads() { MidiReader::parallelFrom = old_; }

private:
    size_t old_;
};

// A format 0 file. No End_of_Track is added: a test lists kEot itself where it wants one.
Bytes oneTrack(std::initializer_list<std::pair<uint32_t, Bytes>> events, uint16_t division = 480) {
    return cat({header(0, 1, division), track(events)});
}

}  // namespace

// A set top bit in the division selects frames per second, and the low 15 bits are kept as the
// tick value: 0x8000 | 0x1978 gives 0x1978. A format number such as 7 reads as SingleTrack.
// Without a tempo the file has 500000 microseconds per quarter note, and 60000000 / 500000 = 120
// BPM.
TEST(MidiReader, HeaderFields) {
    struct Case {
        uint16_t format, division;
        MidiFormat wantFormat;
        MidiTimeFormat wantTime;
        int32_t wantTicks;
    };
    const Case cases[] = {
        {0, 480, MidiFormat::SingleTrack, MidiTimeFormat::TicksPerBeat, 480},
        {1, 96, MidiFormat::MultiTrack, MidiTimeFormat::TicksPerBeat, 96},
        {2, 0x7FFF, MidiFormat::MultiSong, MidiTimeFormat::TicksPerBeat, 0x7FFF},
        {7, 0x8000 | 0x1978, MidiFormat::SingleTrack, MidiTimeFormat::FramesPerSecond, 0x1978},
    };
    for (const auto& c : cases) {
        MidiReader file(cat({header(c.format, 1, c.division), track({{0, kEot}})}));
        EXPECT_EQ(file.MidiHeader().MidiFormat, c.wantFormat) << c.format;
        EXPECT_EQ(file.MidiHeader().TimeFormat, c.wantTime) << c.division;
        EXPECT_EQ(file.MidiHeader().deltaTicksPerQuarterNote, c.wantTicks) << c.division;
        EXPECT_EQ(file.MPQN, 500000u);
        EXPECT_EQ(file.BPM, 120u);
    }
    // A count of no tracks is valid. There is nothing to combine, so the combined track is a null
    // pointer.
    MidiReader none(header(1, 0, 480));
    EXPECT_TRUE(none.tracks.empty());
    EXPECT_EQ(none.CombinedTrack(), nullptr);
}

TEST(MidiReader, ChannelEventsAndTheirSlots) {
    MidiReader file(oneTrack({
        {0, {0x93, 60, 100}},   // note on
        {10, {0x93, 60, 0}},    // note on, velocity 0: a note-off that still counts as played
        {5, {0x83, 61, 64}},    // note off
        {0, {0xA3, 62, 70}},    // note aftertouch
        {0, {0xB3, 7, 90}},     // controller
        {0, {0xC3, 12}},        // program change
        {0, {0xD3, 33}},        // channel aftertouch
        {0, {0xE3, 0x00, 0x60}},  // pitch bend
        {0, kEot},
    }));
    const auto& ev = file.tracks[0].midiEvents;
    ASSERT_EQ(ev.size(), 9u);
    // parameter1 and parameter2 keep the raw data bytes for the kinds listed, while Parameters()
    // holds what a kind exposes: the channel and both bytes for notes and controllers, but the
    // channel alone for note aftertouch. slots states that difference.
    struct Want {
        MidiChannelEvent kind;
        uint8_t p1, p2;
        int slots;  // how many leading slots hold bytes
    };
    const Want want[] = {
        {MidiChannelEvent::Note_On, 60, 100, 3},      {MidiChannelEvent::Note_Off, 60, 0, 3},
        {MidiChannelEvent::Note_Off, 61, 64, 3},      {MidiChannelEvent::Note_Aftertouch, 62, 70, 1},
        {MidiChannelEvent::Controller, 7, 90, 3},     {MidiChannelEvent::Program_Change, 12, 0, 2},
        {MidiChannelEvent::Channel_Aftertouch, 33, 0, 1}, {MidiChannelEvent::Pitch_Bend, 0x00, 0x60, 1},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ev[i].midiChannelEvent(), want[i].kind);
        EXPECT_EQ(ev[i].midiMetaEvent(), MidiMetaEvent::None);
        EXPECT_TRUE(ev[i].isChannelEvent());
        EXPECT_EQ(ev[i].channel(), 3);
        EXPECT_EQ(ev[i].parameter1(), want[i].p1);
        EXPECT_EQ(ev[i].parameter2(), want[i].p2);
        EXPECT_EQ(std::get<uint8_t>(ev[i].Parameters()[0]), 3);
        for (int s = 1; s < want[i].slots; ++s)
            EXPECT_EQ(std::get<uint8_t>(ev[i].Parameters()[s]), s == 1 ? want[i].p1 : want[i].p2);
    }
    // The second data byte is the high half: 0x60 * 128 = 12288, less the centre of 8192 leaves
    // 4096, and 4096 / 8192 = 0.5.
    EXPECT_DOUBLE_EQ(std::get<double>(ev[7].Parameters()[1]), ((0x60 * 128.0) - 8192) / 8192);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ev[3].Parameters()[1]));
    // The note-ons at ticks 0 and 10 count, the second in spite of its velocity of 0. The event
    // with a real note-off status at tick 15 does not.
    EXPECT_EQ(file.tracks[0].notesPlayed, 2u);
    EXPECT_EQ(ev[1].deltaTimeFromStart(), 10u);
    EXPECT_EQ(ev[2].deltaTimeFromStart(), 15u);
    EXPECT_EQ(file.tracks[0].totalTime, 15u);
}

TEST(MidiReader, RunningStatusCarriesKindAndChannelAlsoAfterMeta) {
    MidiReader file(oneTrack({
        {0, {0x95, 60, 100}},
        {4, {62, 90}},                 // running note-on
        {0, {0xFF, 0x01, 0x01, 'x'}},  // a meta event leaves the running status as it is
        {0, {64, 80}},                 // so this is another note-on on channel 5
        {0, {0xC9, 5}},
        {0, {7}},                      // running program change on channel 9
        {0, kEot},
    }));
    const auto& ev = file.tracks[0].midiEvents;
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[1].midiChannelEvent(), MidiChannelEvent::Note_On);
    EXPECT_EQ(ev[1].channel(), 5);
    EXPECT_EQ(ev[1].parameter1(), 62);
    EXPECT_EQ(ev[2].midiMetaEvent(), MidiMetaEvent::Text_Event);
    EXPECT_EQ(ev[3].midiChannelEvent(), MidiChannelEvent::Note_On);
    EXPECT_EQ(ev[3].channel(), 5);
    EXPECT_EQ(ev[3].parameter1(), 64);
    EXPECT_EQ(ev[3].parameter2(), 80);
    // Two of the three note-ons have no status byte of their own.
    EXPECT_EQ(file.tracks[0].notesPlayed, 3u);
    EXPECT_EQ(ev[5].midiChannelEvent(), MidiChannelEvent::Program_Change);
    // Program changes on channel 9 go to drumPrograms and those of other channels to programs.
    // Both lists begin with 0, even when the track has no program change for them.
    EXPECT_EQ(file.tracks[0].drumPrograms, (std::vector<uint8_t>{0, 5, 7}));
    EXPECT_EQ(file.tracks[0].programs, (std::vector<uint8_t>{0}));
}

// The kinds differ in what goes where. Text_Event has its length in slot 0 and its text in slot 1,
// while Instrument_Name has the text in slot 0. The indexes into ev follow the order of the list
// below, so a new event belongs at its end, before kEot, or the later indexes shift.
TEST(MidiReader, MetaEventsAndTrackTexts) {
    MidiReader file(oneTrack({
        {0, {0xFF, 0x00, 0x02, 0, 1}},
        {0, cat({{0xFF, 0x01, 0x04}, text("text")})},
        {0, cat({{0xFF, 0x02, 0x01}, text("c")})},
        {0, cat({{0xFF, 0x03, 0x03}, text("one")})},
        {0, cat({{0xFF, 0x03, 0x03}, {'t', 0xC3, 0x28}})},  // not UTF-8: U+FFFD
        {0, cat({{0xFF, 0x04, 0x01}, text("i")})},
        {0, cat({{0xFF, 0x05, 0x02}, text("la")})},
        {0, cat({{0xFF, 0x06, 0x02}, text("m1")})},
        {0, cat({{0xFF, 0x07, 0x01}, text("q")})},
        {0, {0xFF, 0x20, 0x01, 0x09}},
        {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {0, {0xFF, 0x54, 0x05, 1, 2, 3, 4, 5}},
        {0, {0xFF, 0x58, 0x02, 6, 3}},
        {0, {0xFF, 0x59, 0x02, 0xFE, 1}},
        {0, {0xFF, 0x7F, 0x03, 9, 8, 7}},
        {0, {0xFF, 0x60, 0x01, 0}},
        {0, kEot},
    }));
    const auto& track = file.tracks[0];
    const auto& ev = track.midiEvents;
    ASSERT_EQ(ev.size(), 17u);
    const MidiMetaEvent kinds[] = {
        MidiMetaEvent::Sequence_Number, MidiMetaEvent::Text_Event,      MidiMetaEvent::Copyright_Notice,
        MidiMetaEvent::Sequence_Or_Track_Name, MidiMetaEvent::Sequence_Or_Track_Name, MidiMetaEvent::Instrument_Name,
        MidiMetaEvent::Lyric_Text,      MidiMetaEvent::Marker_Text,     MidiMetaEvent::Cue_Point,
        MidiMetaEvent::Midi_Channel_Prefix_Assignment, MidiMetaEvent::Tempo, MidiMetaEvent::Smpte_Offset,
        MidiMetaEvent::Time_Signature,  MidiMetaEvent::Key_Signature,   MidiMetaEvent::Sequencer_Specific_Event,
        MidiMetaEvent::None,            MidiMetaEvent::End_of_Track,
    };
    for (size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].midiMetaEvent(), kinds[i]) << i;
        EXPECT_EQ(ev[i].midiChannelEvent(), MidiChannelEvent::None) << i;
    }
    EXPECT_TRUE(ev[15].isChannelEvent());  // an unknown meta type keeps both kinds None
    EXPECT_EQ(ev[1].parameter1(), 4);
    EXPECT_EQ(std::get<uint8_t>(ev[1].Parameters()[0]), 4);
    EXPECT_EQ(std::get<std::string_view>(ev[1].Parameters()[1]), "text");
    EXPECT_EQ(std::get<std::string_view>(ev[5].Parameters()[0]), "i");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one. The lone 0xC3 becomes
    // U+FFFD, which is EF BF BD, and 0x28 stays as an opening bracket.
    EXPECT_EQ(track.trackName, "t\xEF\xBF\xBD(");  // the last name wins
    EXPECT_EQ(track.lyricText, "la");
    EXPECT_EQ(track.markerText, "m1");
    EXPECT_EQ(std::get<uint8_t>(ev[9].Parameters()[1]), 9);
    // The three data bytes are read high byte first: 0x07A120 is 500000.
    EXPECT_EQ(std::get<uint32_t>(ev[10].Parameters()[0]), 500000u);
    EXPECT_EQ(std::get<uint8_t>(ev[10].Parameters()[4]), 3);
    EXPECT_EQ(file.MPQN, 500000u);  // a tempo event is only stored
    // The event has five data bytes, of which the slots hold the first four.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(std::get<uint8_t>(ev[11].Parameters()[s]), s + 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ev[11].Parameters()[4]));
    // This event has two data bytes, so slot 2 stays empty and does not pick up a byte of the
    // event after it.
    EXPECT_EQ(std::get<uint8_t>(ev[12].Parameters()[1]), 3);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ev[12].Parameters()[2]));
    auto seq = std::get<std::span<const uint8_t>>(ev[14].Parameters()[0]);
    EXPECT_EQ(Bytes(seq.begin(), seq.end()), (Bytes{9, 8, 7}));

    MidiReader plain(oneTrack({{0, kEot}}));
    EXPECT_FALSE(plain.tracks[0].trackName);
    EXPECT_FALSE(plain.tracks[0].lyricText);
}

TEST(MidiReader, SystemExclusiveSkipsThroughF7) {
    MidiReader file(oneTrack({
        {0, {0xF0, 1, 2, 3, 0xF7}},
        {0, {0xF7}},  // skips only itself
        {0, {0x90, 60, 1}},
        {0, kEot},
    }));
    const auto& ev = file.tracks[0].midiEvents;
    // Each skipped message still gives an event with both kinds None, so the note-on is at index
    // 2. Code that walks the events has to expect such entries.
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].midiChannelEvent(), MidiChannelEvent::None);
    EXPECT_EQ(ev[0].midiMetaEvent(), MidiMetaEvent::None);
    EXPECT_EQ(ev[2].midiChannelEvent(), MidiChannelEvent::Note_On);
}

TEST(MidiReader, ReadDeltaTime) {
    struct Case {
        Bytes bytes;
        uint32_t value;
        int size;
    };
    // Each byte adds seven bits, high part first: 0xC0 0x80 0x00 is 0x40 << 14 = 0x100000. The
    // size comes back through the last argument, since a caller needs it to find the event behind
    // the delta.
    const Case cases[] = {
        {{0x00}, 0, 1},
        {{0x7F}, 0x7F, 1},
        {{0x81, 0x00}, 0x80, 2},
        {{0xC0, 0x80, 0x00}, 0x100000, 3},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},  // three continuations and a last byte: 28 bits
    };
    for (const auto& c : cases) {
        int n = 0;
        EXPECT_EQ(MidiReader::ReadDeltaTime(c.bytes, 0, n), c.value);
        EXPECT_EQ(n, c.size);
    }
    int n = 0;
    // Four continuation bytes are refused even though a last byte follows, which keeps a delta
    // within 28 bits. Data that ends inside the number fails with the same exception type.
    Bytes four = {0x81, 0x81, 0x81, 0x81, 0x00};
    EXPECT_THROW(MidiReader::ReadDeltaTime(four, 0, n), MidiFormatError);
    Bytes cut = {0x81};
    EXPECT_THROW(MidiReader::ReadDeltaTime(cut, 0, n), MidiFormatError);
    EXPECT_EQ(MidiReader::GetChannel(0x9B), 11);

    // The largest delta has to arrive as a tick without being cut or turning negative.
    MidiReader file(oneTrack({{0x0FFFFFFF, {0x90, 60, 1}}, {0, kEot}}));
    EXPECT_EQ(file.tracks[0].midiEvents[0].deltaTimeFromStart(), 0x0FFFFFFFu);
}

TEST(MidiReader, LoadFailuresNameTheirCause) {
    Bytes goodTrack = track({{0, {0x90, 60, 1}}, {0, kEot}});
    // The header declares 8 bytes, two more than its three fields take. Such a file is refused,
    // although a complete track follows.
    Bytes headerLength8 = cat({text("MThd"), {0, 0, 0, 8, 0, 0, 0, 1, 1, 0xE0, 0, 0}, goodTrack});
    // A length with its top bit set is read as a negative number. The one after it, 0x7FFFFFFF, is
    // the largest positive length: about 2 GB declared, with four bytes there.
    Bytes negativeLength = cat({header(0, 1, 480), text("MTrk"), {0x80, 0, 0, 0}});
    Bytes huge = cat({header(0, 1, 480), text("MTrk"), {0x7F, 0xFF, 0xFF, 0xFF}, {0, 0x90, 60, 1}});
    struct Case {
        const char* name;
        Bytes bytes;
        std::string cause;  // the whole text, or its start when it ends with '*'
    };
    const Case cases[] = {
        {"not MThd", cat({text("MTrk"), goodTrack}), "Not a valid midi file!"},
        {"too short for an id", text("MTh"), "Not a valid midi file!"},
        {"empty", {}, "Not a valid midi file!"},
        {"header cut short", cat({text("MThd"), {0, 0, 0, 6, 0, 0}}), "Read beyond the end of the file*"},
        {"header length 8", headerLength8, "Invalid track!"},
        {"chunk other than MTrk", cat({header(0, 1, 480), chunk("XFIR", {1, 2})}), "Invalid track!"},
        {"fewer tracks than counted", cat({header(1, 2, 480), goodTrack}), "Invalid track!"},
        {"32768 tracks counted, one there", cat({header(1, 0x8000, 480), goodTrack}), "Invalid track!"},
        {"negative chunk length", negativeLength, "Negative length*"},
        {"gigabytes declared", huge, "Read beyond the end of the file*"},
        {"four-byte var int", cat({header(0, 1, 480), chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 60, 1})}),
         "Invalid Var Int"},
        {"first event without status", oneTrack({{0, {60, 100}}}), "Track 0 has a data byte without a status byte*"},
        {"sysex without F7", oneTrack({{0, {0xF0, 1, 2, 3}}}), "Read beyond the end of the data of track 0*"},
        {"note cut by the chunk end", cat({header(0, 1, 480), chunk("MTrk", {0, 0x90, 60})}),
         "Read beyond the end of the data of track 0*"},
        {"text past the chunk end", cat({header(0, 1, 480), chunk("MTrk", {0, 0xFF, 0x01, 9, 'a'})}),
         "Read beyond the end of the data of track 0*"},
        {"a bad track before a bad chunk", cat({header(1, 3, 480), goodTrack, chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 60, 1}),
                                               chunk("XFIR", {1})}),
         "Invalid Var Int"},
        {"a bad chunk after good tracks", cat({header(1, 3, 480), goodTrack, goodTrack, chunk("XFIR", {1})}),
         "Invalid track!"},
    };
    // Both ways of reading have to name the same cause. That matters most for the file with a bad
    // track in front of a bad chunk: in whatever order the work is done, the fault that comes
    // first in the file is the one reported.
    for (bool threaded : {false, true}) {
        ThreadedReads reads(threaded);
        for (const auto& c : cases) {
            std::string got = loadFailure(c.bytes);
            std::string want = c.cause;
            // The star is dropped, and just as many characters of the message are compared as the
            // expected text has left.
            if (!want.empty() && want.back() == '*')
                EXPECT_EQ(got.substr(0, want.size() - 1), want.substr(0, want.size() - 1))
                    << c.name << (threaded ? " (threaded)" : "") << ": " << got;
            else
                EXPECT_EQ(got, want) << c.name << (threaded ? " (threaded)" : "");
        }
    }
}

TEST(MidiReader, ShortChunkReadsZerosUpToTheBound) {
    // A note-on, then the chunk ends early: the missing bytes read as zero deltas with running
    // note-ons of note 0 and velocity 0, i.e. note-offs.
    auto shortBy = [](size_t missing) {
        // The length written counts bytes that are not there: with 9 missing it says 4 + 9 = 13.
        Bytes data = {0, 0x90, 60, 100};
        return cat({header(0, 1, 480), text("MTrk"),
                    {0, 0, uint8_t((data.size() + missing) >> 8), uint8_t(data.size() + missing)}, data});
    };
    MidiReader file(shortBy(9));
    const auto& ev = file.tracks[0].midiEvents;
    ASSERT_EQ(ev.size(), 4u);  // 9 zero bytes = three (delta, note, velocity) events
    EXPECT_EQ(ev[3].midiChannelEvent(), MidiChannelEvent::Note_Off);
    EXPECT_EQ(ev[3].parameter1(), 0);
    // The real note-on and the three made of zeros. Velocity 0 turns those into note-offs, yet
    // they count as played.
    EXPECT_EQ(file.tracks[0].notesPlayed, 4u);
    // 10 zero bytes leave a delta and a note number, and then the velocity lies past the end.
    EXPECT_NE(loadFailure(shortBy(10)).find("Read beyond the end of the data of track 0"), std::string::npos);

    auto declaredShort = [](uint32_t missing) {
        Bytes data = {0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0};
        uint32_t length = static_cast<uint32_t>(data.size()) + missing;
        return cat({header(0, 1, 480), text("MTrk"),
                    {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)}, data});
    };
    // Within the bound the tail is read: End_of_Track leaves the note-on running, so each three
    // zeros are a note-on of note 0 and velocity 0.
    EXPECT_EQ(loadFailure(declaredShort(MidiReader::kMaxMissingTrackBytes - 1)), "");
    EXPECT_NE(loadFailure(declaredShort(MidiReader::kMaxMissingTrackBytes + 1)).find("declares"),
              std::string::npos);
}

// The ticks are 0, 96, 96 in the first track and 0, 48, 48 in the second, End_of_Track repeating
// the last one. Sorted by tick and then by track they are 0, 0, 48, 48, 96, 96, so the gaps are 0,
// 0, 48, 0, 48, 0.
TEST(MidiReader, CombineOrdersByTickThenTrack) {
    MidiFileWriter w(1, 96);
    auto& a = w.addTrack();
    a.controller(0, 0, 1, 1);
    a.controller(96, 0, 1, 2);
    auto& b = w.addTrack();
    b.controller(0, 1, 2, 1);
    b.controller(48, 1, 2, 2);
    MidiReader file(w.bytes());
    ASSERT_EQ(file.tracks.size(), 2u);
    MidiTrack* combined = file.CombinedTrack();
    ASSERT_NE(combined, nullptr);
    // Each track also ends with End_of_Track at its last tick.
    std::vector<std::pair<size_t, size_t>> where;
    std::vector<uint32_t> samples;
    for (MidiEvent ev : combined->midiEvents) {
        // Gives the track and index that an event came from, so the order can be checked without
        // relying on what the events contain.
        auto loc = file.locate(ev);
        ASSERT_TRUE(loc);
        where.emplace_back(loc->track, loc->index);
        samples.push_back(ev.sampleTime());
    }
    EXPECT_EQ(where, (std::vector<std::pair<size_t, size_t>>{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 1}, {0, 2}}));
    EXPECT_EQ(samples, (std::vector<uint32_t>{0, 0, 48, 0, 48, 0}));
    EXPECT_EQ(combined->totalTime, 96u);
    // The events are shared: seen from its own track an event has its combined delta, while
    // deltaTime and deltaTimeFromStart keep the track's values.
    EXPECT_EQ(file.tracks[0].midiEvents[1].sampleTime(), 48u);
    EXPECT_EQ(file.tracks[0].midiEvents[1].deltaTime(), 96u);
    EXPECT_EQ(file.tracks[0].midiEvents[1].deltaTimeFromStart(), 96u);
    EXPECT_EQ(file.tracks[0].totalTime, 96u);

    // The gaps have to be worked out from the ticks afresh. Building on the sampleTime values
    // already there would change them with each call.
    file.CombineTracks();  // again: the same order and deltas
    std::vector<uint32_t> again;
    for (MidiEvent ev : file.CombinedTrack()->midiEvents) again.push_back(ev.sampleTime());
    EXPECT_EQ(again, samples);

    // The last argument chooses the source: false takes the combined track, true goes through the
    // tracks one after the other. The controllers lie at ticks 0, 0, 48, 96 in the first list and
    // at 0, 96, 0, 48 in the second.
    auto fromCombined = file.getAllMidiEventsOfType(MidiChannelEvent::Controller, MidiMetaEvent::None, false);
    auto fromTracks = file.getAllMidiEventsOfType(MidiChannelEvent::Controller, MidiMetaEvent::None, true);
    ASSERT_EQ(fromCombined.size(), 4u);
    ASSERT_EQ(fromTracks.size(), 4u);
    EXPECT_EQ(fromCombined[2].parameter1(), 2);  // tick 48 of the second track
    EXPECT_EQ(fromTracks[1].deltaTimeFromStart(), 96u);  // track order: the first track's second
}

TEST(MidiReader, CombineOfTwoBareTracks) {
    // Events at ticks 0, 96 and 0, 48, with no End_of_Track.
    const Bytes cc = {0xB0, 7, 1};
    // A track may stop without its end event, so the end of its event list has to be enough to
    // finish it.
    MidiReader file(cat({header(1, 2, 96), track({{0, cc}, {96, cc}}), track({{0, cc}, {48, cc}})}));
    std::vector<std::pair<uint64_t, uint32_t>> got;
    for (MidiEvent ev : file.CombinedTrack()->midiEvents)
        got.emplace_back(ev.deltaTimeFromStart(), ev.sampleTime());
    EXPECT_EQ(got, (std::vector<std::pair<uint64_t, uint32_t>>{{0, 0}, {0, 0}, {48, 48}, {96, 48}}));
    EXPECT_EQ(file.CombinedTrack()->midiEvents[0], file.tracks[0].midiEvents[0]);
    EXPECT_EQ(file.CombinedTrack()->midiEvents[1], file.tracks[1].midiEvents[0]);
}

// The first combined event has a sampleTime of 0 however late the first tick is; the rest keep
// their gaps, and the total is the span from the first tick to the last.
TEST(MidiReader, CombinedFirstSampleTimeIsZero) {
    const Bytes cc = {0xB0, 7, 1};
    struct Case {
        uint32_t firstA, firstB;
        std::vector<uint32_t> samples;
        uint64_t total;
    };
    // With first ticks of 200 and 10 the events lie at 10, 58, 200 and 296. The gaps are 48, 142
    // and 96, the first event has 0 and not 10, and the total is 296 - 10 = 286.
    for (const Case& c : std::vector<Case>{{0, 0, {0, 0, 48, 48}, 96},
                                           {30, 30, {0, 0, 48, 48}, 96},
                                           {200, 10, {0, 48, 142, 96}, 286},
                                           {7, 500, {0, 96, 397, 48}, 541}}) {
        MidiReader file(cat({header(1, 2, 96), track({{c.firstA, cc}, {96, cc}}), track({{c.firstB, cc}, {48, cc}})}));
        std::vector<uint32_t> got;
        for (MidiEvent ev : file.CombinedTrack()->midiEvents) got.push_back(ev.sampleTime());
        EXPECT_EQ(got, c.samples) << "first ticks " << c.firstA << ", " << c.firstB;
        EXPECT_EQ(file.CombinedTrack()->totalTime, c.total) << "first ticks " << c.firstA << ", " << c.firstB;
    }
}

// The combined order is the tracks' events sorted by tick, ties in track order then file order,
// whatever the number of tracks, events and ticks (the sort takes different ways for few and many
// events per tick range, and merges instead when ticks pass 32 bits). The order walked without
// storing it is the same, with the same deltas.
TEST(MidiReader, CombineMatchesAStableSortForAnyTrackCount) {
    // maxEvents is exclusive: a track gets from 0 to maxEvents - 1 controllers, with End_of_Track
    // after them.
    struct Case {
        int tracks;
        int maxEvents;      // per track
        uint32_t maxDelta;  // 0: small deltas, many of them zero
    };
    const Case cases[] = {{3, 40, 0},  {8, 40, 0},   {9, 40, 0},       {16, 40, 0},        {17, 40, 0},
                          {32, 40, 0}, {33, 40, 0},  {70, 40, 0},      {16, 3000, 0},      {5, 20000, 0},
                          {10, 2000, 200000},        {4, 40, 0x0FFFFFFF},       {12, 600, 0x0FFFFFFF}};
    for (const Case& c : cases)
      for (bool threaded : {false, true}) {
        ThreadedReads reads(threaded);
        SCOPED_TRACE(testing::Message() << c.tracks << " tracks, up to " << c.maxEvents << " events, deltas "
                                        << (c.maxDelta ? "up to 2^28" : "small") << (threaded ? ", threaded" : ""));
        // The seed depends on the case alone, so a failure can be repeated and the threaded run
        // reads the same file as the plain one.
        std::mt19937 rng(static_cast<unsigned>(c.tracks * 7 + c.maxEvents));
        MidiFileWriter w(1, 96);
        for (int t = 0; t < c.tracks; ++t) {
            auto& tr = w.addTrack();
            uint64_t tick = 0;
            int events = static_cast<int>(rng() % static_cast<unsigned>(c.maxEvents));
            for (int i = 0; i < events; ++i) {
                // A large delta stays within 0x0FFFFFFF, the most that a variable-length number
                // holds. Sixteen of them come to about 2^32, so even 40 events can reach ticks
                // that do not fit 32 bits. About a quarter of the deltas are 0, which makes ties.
                if (c.maxDelta)
                    tick += rng() % 4 == 0 ? 0 : c.maxDelta - rng() % 1000;
                else
                    tick += rng() % 3 == 0 ? 0 : rng() % 50;
                tr.controller(tick, 0, static_cast<uint8_t>(i % 100), 0);
            }
        }
        MidiReader file(w.bytes());
        // Track and index are part of the key, so no two entries are equal and std::sort gives the
        // order that a stable sort by tick would.
        std::vector<std::tuple<uint64_t, size_t, size_t>> want;
        for (size_t t = 0; t < file.tracks.size(); ++t)
            for (size_t i = 0; i < file.tracks[t].midiEvents.size(); ++i)
                want.emplace_back(file.tracks[t].midiEvents[i].deltaTimeFromStart(), t, i);
        std::sort(want.begin(), want.end());
        std::vector<uint32_t> wantGaps;
        // A gap fits 32 bits even where the ticks do not. The track that reaches furthest has no
        // step above 0x0FFFFFFF, and events of the other tracks can just split its steps.
        for (size_t i = 0; i < want.size(); ++i)
            wantGaps.push_back(i == 0 ? 0 : static_cast<uint32_t>(std::get<0>(want[i]) - std::get<0>(want[i - 1])));

        std::vector<std::tuple<uint64_t, size_t, size_t>> walked;
        std::vector<uint32_t> walkedGaps;
        // Runs before CombinedTrack() is asked for, so the walk works on tracks that have not been
        // combined. The entries come in batches, and the first gap of a batch has to be measured
        // from the last entry of the batch before it.
        file.visitCombinedOrder([&](std::span<const MidiReader::CombinedEntry> batch) {
            for (const auto& e : batch) {
                walked.emplace_back(file.tracks[e.track].midiEvents[e.index].deltaTimeFromStart(), e.track, e.index);
                walkedGaps.push_back(e.sampleTime);
            }
        });
        EXPECT_EQ(walked, want);
        EXPECT_EQ(walkedGaps, wantGaps);

        std::vector<std::tuple<uint64_t, size_t, size_t>> got;
        std::vector<uint32_t> gaps;
        for (MidiEvent ev : file.CombinedTrack()->midiEvents) {
            auto loc = file.locate(ev);
            ASSERT_TRUE(loc);
            got.emplace_back(ev.deltaTimeFromStart(), loc->track, loc->index);
            gaps.push_back(ev.sampleTime());
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(gaps, wantGaps);
        // Seen from its track, an event has its combined delta too.
        if (!want.empty()) {
            auto [tick, t, i] = want.back();
            EXPECT_EQ(file.tracks[t].midiEvents[i].sampleTime(), wantGaps.back());
        }
    }
}

// However the bytes come (in memory, from a stream that can seek, one that cannot, or one whose
// given size is too small), the file read is the same.
TEST(MidiReader, EveryWayOfReadingGivesTheSameFile) {
    // A stream that can neither seek nor tell its size.
    class Unseekable : public std::streambuf {
    public:
        // Keeps a reference, so the bytes have to outlive the stream. Seeking and telling fail in
        // the base class already, so nothing has to be overridden for that.
        explicit Unseekable(const Bytes& bytes) : bytes_(bytes) {}

    protected:
        int_type underflow() override {
            if (at_ == bytes_.size()) return traits_type::eof();
            // A few bytes at a time, so a chunk is put together from several reads.
            const size_t n = std::min<size_t>(7, bytes_.size() - at_);
            std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n), piece_);
            at_ += n;
            // The stream reads straight from piece_, which may be overwritten because underflow is
            // called once the earlier piece is used up.
            setg(piece_, piece_, piece_ + n);
            // to_int_type makes 255 of the character 0xFF. Returned as a plain signed char it
            // would be -1, the usual end-of-file value, and the first 0xFF of a meta event would
            // end the file.
            return traits_type::to_int_type(piece_[0]);
        }

    private:
        const Bytes& bytes_;
        size_t at_ = 0;
        char piece_[7];
    };

    std::mt19937 rng(5);
    MidiFileWriter w(1, 96);
    // Track t gets 400 * t notes, from none up to 2000, so short and long chunks both occur. Each
    // track has a different name and channel, which makes a mix-up between tracks visible.
    for (int t = 0; t < 6; ++t) {
        auto& tr = w.addTrack();
        tr.trackName(0, std::string(1, static_cast<char>('a' + t)));
        for (int i = 0; i < 400 * t; ++i) tr.note(static_cast<uint64_t>(i) * 10 + rng() % 9, 5, static_cast<uint8_t>(t), 60, 90);
    }
    const Bytes bytes = w.bytes();
    // Every field of every event, track by track, then the combined order.
    auto describe = [](MidiReader& file) {
        std::ostringstream out;
        for (const auto& track : file.tracks) {
            out << track.notesPlayed << ' ' << track.totalTime << ' ' << track.trackName.value_or("-") << ':';
            for (MidiEvent ev : track.midiEvents)
                out << ev.deltaTime() << ',' << ev.deltaTimeFromStart() << ',' << int(ev.midiMetaEvent()) << ','
                    << int(ev.midiChannelEvent()) << ',' << int(ev.channel()) << ',' << int(ev.parameter1()) << ','
                    << int(ev.parameter2()) << ';';
            out << '\n';
        }
        for (MidiEvent ev : file.CombinedTrack()->midiEvents) {
            // 999 is larger than any track number here, so an event that locate cannot place shows
            // up as a difference in the text.
            auto where = file.locate(ev);
            out << (where ? where->track : 999) << ',' << (where ? where->index : 0) << ',' << ev.sampleTime() << ';';
        }
        // The names are read as string views, so for the moved file this also checks that the text
        // they point to is still there.
        for (MidiEvent ev : file.getAllMidiEventsOfType(MidiChannelEvent::None, MidiMetaEvent::Sequence_Or_Track_Name, true))
            out << std::get<std::string_view>(ev.Parameters()[1]) << ';';
        return out.str();
    };
    MidiReader fromMemory(bytes);
    const std::string want = describe(fromMemory);

    std::istringstream seekable(std::string(bytes.begin(), bytes.end()));
    MidiReader fromSeekable;
    fromSeekable.loadStream(seekable);
    EXPECT_EQ(describe(fromSeekable), want);

    Unseekable plain(bytes);
    std::istream unseekable(&plain);
    MidiReader fromUnseekable;
    fromUnseekable.loadStream(unseekable);
    EXPECT_EQ(describe(fromUnseekable), want);

    Unseekable undersized(bytes);
    std::istream undersizedStream(&undersized);
    MidiReader fromUndersized;
    // The size given is 100, far below the real length. It must not end the reading: the stream is
    // read on to its true end.
    fromUndersized.loadStream(undersizedStream, 100);
    EXPECT_EQ(describe(fromUndersized), want);

    {
        ThreadedReads reads(true);
        MidiReader threaded(bytes);
        EXPECT_EQ(describe(threaded), want);
    }

    // A file moved keeps its events where its tracks find them.
    MidiReader moved = std::move(fromMemory);
    // fromMemory was described above and has combined its tracks by now, so the move has to carry
    // over the combined order as well as the tracks.
    EXPECT_EQ(describe(moved), want);
}

// Ticks beyond 2^48 (a million four-byte deltas) still combine in order.
TEST(MidiReader, CombineOfHugeTicks) {
    const uint32_t maxDelta = 0x0FFFFFFF;
    // 2^48 / 0x0FFFFFFF is 1048576 in whole numbers. With 2 added the last tick is 1048578 *
    // 0x0FFFFFFF, which lies just above 2^48.
    const size_t count = (size_t(1) << 48) / maxDelta + 2;
    Bytes data = cat({var(maxDelta), {0xC0, 1}});  // a program change, then running-status ones
    data.reserve(count * 5);
    // Five bytes an event, four of delta and one program number. The status byte of the first
    // event runs on, which keeps the data near 5 MB.
    for (size_t i = 1; i < count; ++i) data.insert(data.end(), {0xFF, 0xFF, 0xFF, 0x7F, 2});
    Bytes bytes = cat({header(1, 2, 96), chunk("MTrk", data), track({{0, {0xC1, 3}}})});
    MidiReader file(bytes);
    MidiTrack* c = file.CombinedTrack();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->midiEvents.size(), count + 1);
    EXPECT_EQ(c->midiEvents[0], file.tracks[1].midiEvents[0]);  // tick 0
    EXPECT_GT(c->midiEvents.back().deltaTimeFromStart(), uint64_t(1) << 48);
    // Ticks need more than 32 bits here, while the gap between two neighbours still fits the 32
    // bits of sampleTime.
    EXPECT_EQ(c->midiEvents.back().sampleTime(), maxDelta);
    EXPECT_EQ(c->totalTime, c->midiEvents.back().deltaTimeFromStart());
}

// The combined track gathers the programs of its tracks and lists each number once: 5 is used on
// channels 0 and 1, and 3 on channel 9 of both tracks. The notes add up to 1 + 2 = 3. The track
// name stays unset.
TEST(MidiReader, CombinedProgramsAndNotes) {
    MidiFileWriter w(1, 96);
    auto& a = w.addTrack();
    a.programChange(0, 0, 5);
    a.programChange(0, 9, 3);
    a.note(0, 10, 0, 60, 90);
    auto& b = w.addTrack();
    b.programChange(0, 1, 7);
    b.programChange(0, 1, 5);
    b.programChange(0, 9, 3);
    b.note(0, 10, 1, 61, 90);
    b.note(10, 10, 1, 62, 90);
    MidiReader file(w.bytes());
    MidiTrack* c = file.CombinedTrack();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->programs, (std::vector<uint8_t>{0, 5, 7}));
    EXPECT_EQ(c->drumPrograms, (std::vector<uint8_t>{0, 3}));
    EXPECT_EQ(c->notesPlayed, 3u);
    EXPECT_FALSE(c->trackName);
}

// With a single track there is no combined track, no summary and no batch in the walk. Asking for
// the events of the combined track then gives those of the one track, so a caller of
// getAllMidiEventsOfType need not treat this case apart.
TEST(MidiReader, OneTrackHasNoCombinedTrack) {
    MidiReader file(oneTrack({{0, {0x90, 60, 1}}, {10, {0x90, 61, 1}}, {0, kEot}}));
    EXPECT_EQ(file.CombinedTrack(), nullptr);
    EXPECT_FALSE(file.combinedTrack);
    EXPECT_FALSE(file.combinedSummary());
    size_t walked = 0;
    file.visitCombinedOrder([&](std::span<const MidiReader::CombinedEntry> batch) { walked += batch.size(); });
    EXPECT_EQ(walked, 0u);
    for (bool original : {false, true}) {
        auto notes = file.getAllMidiEventsOfType(MidiChannelEvent::Note_On, MidiMetaEvent::None, original);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[1].parameter1(), 61);
    }
}

// 60000000 / 600000 = 100. A value of 0 gives a BPM of 0 instead of a division by zero.
TEST(MidiReader, MicroSecondsPerQuarterNoteSetsBpm) {
    MidiReader file(header(0, 0, 480));
    file.MicroSecondsPerQuarterNote(600000);
    EXPECT_EQ(file.MPQN, 600000u);
    EXPECT_EQ(file.BPM, 100u);
    file.MicroSecondsPerQuarterNote(0);
    EXPECT_EQ(file.BPM, 0u);
}

TEST(MidiReader, LoadStreamParsesAndFailsEmpty) {
    Bytes bytes = oneTrack({{0, {0x90, 60, 1}}, {0, kEot}});
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    MidiReader file;
    file.loadStream(in);
    ASSERT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.tracks[0].midiEvents.size(), 2u);

    // The object still holds the file loaded above. A failed load has to leave it without tracks
    // and not with the earlier ones. The expected type is MidiFormatError, the one that the
    // constructor nests inside MidiLoadError.
    Bytes badBytes = cat({header(0, 1, 480), text("XXXX")});
    std::istringstream bad(std::string(badBytes.begin(), badBytes.end()));
    EXPECT_THROW(file.loadStream(bad), MidiFormatError);
    EXPECT_TRUE(file.tracks.empty());
}

// The header's track count is an unsigned 16-bit number: a file may hold up to 65535 tracks.
TEST(MidiReader, TrackCountsAbove32767AreCountsNotNegatives) {
    // Read as a signed 16-bit number, 40000 would be 40000 - 65536 = -25536, and a loop up to that
    // count would read no track at all.
    Bytes bytes = header(1, 40000, 480);
    const Bytes one = track({{0, kEot}});
    for (int i = 0; i < 40000; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
    MidiReader file(bytes);
    EXPECT_EQ(file.tracks.size(), 40000u);
}

// The JSON walks the combined order itself when the file has not combined its tracks, and reads
// the combined track when it has: the same text either way.
TEST(MidiReader, JsonIsTheSameWhetherOrNotTheTracksWereCombined) {
    std::mt19937 rng(11);
    MidiFileWriter w(1, 96);
    for (int t = 0; t < 5; ++t) {
        auto& tr = w.addTrack();
        for (int i = 0; i < 300; ++i) tr.note(static_cast<uint64_t>(i) * 7 + rng() % 5, 3, static_cast<uint8_t>(t), 64, 80);
    }
    // The reader is taken as const, so writing the JSON cannot combine the tracks on the way and
    // the first text really comes from the walk.
    auto json = [](const MidiReader& file) {
        std::FILE* out = std::tmpfile();
        EXPECT_TRUE(Brevik::Content::writeMidiJson(file, out));
        // The stream stands at the end of the text just written, so its position is the length. It
        // has to be rewound before the text can be read back.
        std::string text(static_cast<size_t>(std::ftell(out)), '\0');
        std::rewind(out);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
        std::fclose(out);
        return text;
    };
    MidiReader file(w.bytes());
    // Has to come before CombineTracks, or both texts would be made from the stored combined
    // track.
    const std::string walked = json(file);
    file.CombineTracks();
    EXPECT_EQ(json(file), walked);
    // Five tracks of 300 notes make 1500, so the totals are right in the walked text as well,
    // where no combined track supplies them.
    EXPECT_NE(walked.find("\"combined\":{\"notesPlayed\":1500,"), std::string::npos);
}
