/*
 * Feeds small MIDI files built in memory to the note generator and checks the timed notes that
 * come back. The timing and pairing tests go through notesOf, which calls generate; generate turns
 * the progress, completion and error callbacks into one Outcome value. Expected times follow from
 * tempo and ticks: at 480 ticks per quarter note and the default half second per quarter note, a
 * tick is 0.5/480 s. The last test runs the same generation behind decryption.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/MidiReader.h"
#include "content/ContentNoteGenerator.h"
#include "content/CryptoHelper.h"
#include "content/MidiFileWriter.h"
#include "content/NoteGeneration.h"
#include "engine/Log.h"
#include "MidiBytes.h"

using namespace Brevik::Content;
using Brevik::Data::Difficulty;
using Brevik::Data::NoteData;
using Brevik::Data::NoteDataType;
using Brevik::Synth::Midi::MidiFileWriter;
using Brevik::Synth::Midi::MidiLoadError;
using Brevik::Synth::Midi::MidiTrackWriter;

namespace {

// What one run reported. An optional stays empty when its callback was not called, which differs
// from a completed run with no notes; progress starts at -1, a value no test expects, for the same
// reason.
struct Outcome {
    std::optional<std::vector<NoteData>> completed;
    std::optional<std::vector<NoteData>> progressed;
    float progress = -1;
    std::optional<std::string> error;
};

// The callbacks write to a local captured by reference, so this relies on GenerateNotes having
// made its calls by the time it returns. Exceptions are not caught here: a test that expects one
// catches it around this call.
Outcome generate(const std::vector<uint8_t>& bytes, Difficulty difficulty) {
    Outcome out;
    ContentNoteGenerator().GenerateNotes(
        bytes, difficulty,
        [&](float p, const std::vector<NoteData>& notes) {
            out.progress = p;
            out.progressed = notes;
        },
        [&](const std::vector<NoteData>& notes) { out.completed = notes; },
        [&](const std::string& message) { out.error = message; });
    return out;
}

std::vector<NoteData> notesOf(const std::vector<uint8_t>& bytes, Difficulty difficulty) {
    Outcome o = generate(bytes, difficulty);
    // EXPECT and not ASSERT, as the fatal assertions need a function that returns void. A run that
    // did not complete gives an empty list, which the caller's size check then reports.
    EXPECT_TRUE(o.completed);
    EXPECT_FALSE(o.error);
    EXPECT_EQ(o.progress, 1.0f);
    return o.completed.value_or(std::vector<NoteData>{});
}

// One note held `length` ticks at 480 ticks per quarter note, default tempo.
std::vector<uint8_t> oneNote(uint8_t note, uint64_t length, uint64_t start = 0) {
    MidiFileWriter w(0, 480);
    w.addTrack().note(start, length, 0, note, 100);
    return w.bytes();
}

}  // namespace

// 480 ticks last 0.5 s. The boundary between the types lies between 86 ticks (about 0.0896 s) and
// 87 (about 0.0906 s); a Single note has a duration of 0 whatever its length, while a Multi keeps
// its own.
TEST(ContentNoteGenerator, HeldNoteBecomesMultiAndTapsAreSingle) {
    auto notes = notesOf(oneNote(62, 480), Difficulty::SuperEasy);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].type, NoteDataType::Multi);
    EXPECT_FLOAT_EQ(notes[0].duration, 0.5f);
    EXPECT_EQ(notes[0].stringIndex, 2);
    EXPECT_EQ(notes[0].nodeID, 62);
    EXPECT_EQ(notes[0].noteOrder, 0);
    EXPECT_FLOAT_EQ(notes[0].timeAppear, 0.0f);
    EXPECT_FALSE(notes[0].isSlash);

    struct Case {
        uint64_t length;
        NoteDataType type;
    };
    for (const Case& c : {Case{0, NoteDataType::Single}, Case{86, NoteDataType::Single}, Case{87, NoteDataType::Multi}}) {
        // Tick 960 is 1.0 s, and timeAppear has to stay there for the three lengths.
        auto n = notesOf(oneNote(62, c.length, 960), Difficulty::SuperEasy);
        ASSERT_EQ(n.size(), 1u) << c.length;
        EXPECT_EQ(n[0].type, c.type) << c.length;
        EXPECT_FLOAT_EQ(n[0].duration, c.type == NoteDataType::Multi ? 87 * (0.5f / 480) : 0.0f) << c.length;
        EXPECT_FLOAT_EQ(n[0].timeAppear, 1.0f) << c.length;
    }
}

// Notes outside the ranges fall back to Easy: 59 lies below the lowest, 103 and 125 just above two
// others. Neighbours such as 64 and 65, or 102 and 103, pin the bounds.
TEST(ContentNoteGenerator, DifficultyRanges) {
    struct Case {
        uint8_t note;
        Difficulty want;
    };
    const Case cases[] = {
        {59, Difficulty::Easy},      {60, Difficulty::SuperEasy}, {64, Difficulty::SuperEasy},
        {65, Difficulty::Easy},      {72, Difficulty::Easy},      {76, Difficulty::Easy},
        {84, Difficulty::Normal},    {88, Difficulty::Normal},    {96, Difficulty::Advanced},
        {102, Difficulty::Advanced}, {103, Difficulty::Easy},     {120, Difficulty::SuperHard},
        {124, Difficulty::SuperHard}, {125, Difficulty::Easy},    {0, Difficulty::Easy},
        {255, Difficulty::Easy},
    };
    for (const auto& c : cases) EXPECT_EQ(ContentNoteGenerator::GetSuitableDifficulty(c.note), c.want) << int(c.note);

    const Difficulty all[] = {Difficulty::SuperEasy, Difficulty::Easy, Difficulty::Normal, Difficulty::Advanced,
                              Difficulty::SuperHard, Difficulty::NUM_TYPE};
    // A run keeps the notes whose suitable difficulty equals the requested one. Note 100 is in the
    // Advanced range, while note 50 reaches Easy through the fallback.
    for (Difficulty d : all) {
        EXPECT_EQ(notesOf(oneNote(100, 10), d).size(), d == Difficulty::Advanced ? 1u : 0u);
        EXPECT_EQ(notesOf(oneNote(50, 10), d).size(), d == Difficulty::Easy ? 1u : 0u);
    }
    // NUM_TYPE is no level: an empty list, still completed.
    Outcome none = generate(oneNote(62, 480), Difficulty::NUM_TYPE);
    ASSERT_TRUE(none.completed);
    EXPECT_TRUE(none.completed->empty());
}

// Two notes of one pitch are open between ticks 100 and 300. Closing the latest first gives
// lengths of 200 and 500 ticks; pairing in starting order would give 300 and 400. The list follows
// the note-offs at 250, 300 and 500, and noteOrder counts along it.
TEST(ContentNoteGenerator, OverlappingNotesCloseLatestFirstAndListInEndOrder) {
    MidiFileWriter w(0, 480);
    auto& t = w.addTrack();
    t.noteOn(0, 0, 60, 100);
    t.noteOn(100, 0, 60, 100);
    t.noteOff(300, 0, 60);  // closes the note-on at 100
    t.noteOff(500, 0, 60);  // closes the note-on at 0
    t.note(200, 50, 0, 61, 100);
    auto notes = notesOf(w.bytes(), Difficulty::SuperEasy);
    ASSERT_EQ(notes.size(), 3u);
    const float tick = 0.5f / 480;
    EXPECT_EQ(notes[0].nodeID, 61);  // ends first, at 250
    EXPECT_FLOAT_EQ(notes[1].timeAppear, 100 * tick);
    EXPECT_FLOAT_EQ(notes[1].duration, 200 * tick);
    EXPECT_FLOAT_EQ(notes[2].timeAppear, 0.0f);
    EXPECT_FLOAT_EQ(notes[2].duration, 500 * tick);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(notes[i].noteOrder, i);
}

TEST(ContentNoteGenerator, FirstTempoTimesTheWholeSong) {
    MidiFileWriter w(1, 480);
    auto& conductor = w.addTrack();
    conductor.tempo(0, 1000000);   // one second per quarter note
    conductor.tempo(480, 250000);  // ignored
    auto& t = w.addTrack();
    t.note(0, 480, 0, 60, 100);
    t.note(960, 480, 0, 60, 100);
    auto notes = notesOf(w.bytes(), Difficulty::SuperEasy);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FLOAT_EQ(notes[0].duration, 1.0f);
    EXPECT_FLOAT_EQ(notes[1].timeAppear, 2.0f);
    EXPECT_FLOAT_EQ(notes[1].duration, 1.0f);
}

TEST(ContentNoteGenerator, NotesAcrossTracksPairInTickOrder) {
    MidiFileWriter w(1, 480);
    // The channels differ too, 0 and 1, so neither track nor channel takes part in the pairing.
    // The tracks have to be merged by tick first, since a note-off with nothing open is an error.
    w.addTrack().noteOn(0, 0, 72, 100);
    w.addTrack().noteOff(240, 1, 72);  // a note-on of one track closed by another track
    auto notes = notesOf(w.bytes(), Difficulty::Easy);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FLOAT_EQ(notes[0].duration, 0.25f);
}

// A tempo of 0 or a division of 0 leaves no usable tick length, and that counts as a completed
// run, not as an error. Note 62 suits SuperEasy, so the empty list cannot come from the difficulty
// filter.
TEST(ContentNoteGenerator, UntimeableFilesGiveAnEmptyList) {
    MidiFileWriter zeroTempo(0, 480);
    zeroTempo.addTrack().tempo(0, 0);
    zeroTempo.track(0).note(0, 480, 0, 62, 100);
    MidiFileWriter zeroDivision(0, 0);
    zeroDivision.addTrack().note(0, 480, 0, 62, 100);
    MidiFileWriter smpteZero(0, 0x8000);  // frames per second with 0 in the low 15 bits
    smpteZero.addTrack().note(0, 480, 0, 62, 100);
    for (auto* w : {&zeroTempo, &zeroDivision, &smpteZero}) {
        Outcome o = generate(w->bytes(), Difficulty::SuperEasy);
        ASSERT_TRUE(o.completed);
        EXPECT_TRUE(o.completed->empty());
        EXPECT_FALSE(o.error);
    }
}

TEST(ContentNoteGenerator, FailuresCallNoCallbackOrOnlyOnError) {
    {
        // The capture has to exist before the run, as the message is logged while generate is
        // working.
        engine::LogCapture log;
        Outcome o = generate({}, Difficulty::Easy);
        EXPECT_EQ(o.error, "MIDI file is empty");
        EXPECT_FALSE(o.completed);
        EXPECT_FALSE(o.progressed);
        EXPECT_TRUE(log.contains("Trying to parse note data from empty MIDI content, stopping progress..."));
    }
    ContentNoteGenerator().GenerateNotes({}, Difficulty::Easy, nullptr, nullptr, nullptr);  // all absent: no crash

    MidiFileWriter w(0, 480);
    w.addTrack().noteOff(10, 0, 60);
    Outcome o;
    try {
        // A note-off without an open note throws, and the message names the note so that it can be
        // found in the file.
        o = generate(w.bytes(), Difficulty::SuperEasy);
        ADD_FAILURE() << "no error";
    } catch (const NoteGenerationError& e) {
        EXPECT_NE(std::string(e.what()).find("note 60"), std::string::npos) << e.what();
    }
    // Starts with the right chunk id, so the failure comes from what follows the id.
    std::vector<uint8_t> garbage = midibytes::text("MThd but not much more");
    EXPECT_THROW(generate(garbage, Difficulty::Easy), MidiLoadError);
}

TEST(NoteGeneration, LoadFileContentDecryptsThenGenerates) {
    auto sealed = CryptoHelper::EnCryptContentFile(oneNote(62, 480));
    std::optional<std::vector<NoteData>> got;
    NoteGeneration::LoadFileContent(
        sealed, Difficulty::SuperEasy, [&](const std::vector<NoteData>& n) { got = n; },
        [](const std::string& m) { ADD_FAILURE() << m; });
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_FLOAT_EQ((*got)[0].duration, 0.5f);

    // Encrypted empty content decrypts to nothing: the empty-content error.
    std::optional<std::string> error;
    NoteGeneration::LoadFileContent(CryptoHelper::EnCryptContentFile({}), Difficulty::Easy, nullptr,
                                    [&](const std::string& m) { error = m; });
    EXPECT_EQ(error, "MIDI file is empty");

    // One byte less is no multiple of the 16-byte block, so decryption fails before any MIDI is
    // parsed. The garbage below is encrypted properly and decrypts, so there the parser fails; the
    // exception type tells the two stages apart.
    auto broken = sealed;
    broken.pop_back();
    EXPECT_THROW(NoteGeneration::LoadFileContent(broken, Difficulty::Easy, nullptr, nullptr), ContentDecryptionError);
    auto plainGarbage = CryptoHelper::EnCryptContentFile(midibytes::text("not midi at all"));
    EXPECT_THROW(NoteGeneration::LoadFileContent(plainGarbage, Difficulty::Easy, nullptr, nullptr), MidiLoadError);
}
