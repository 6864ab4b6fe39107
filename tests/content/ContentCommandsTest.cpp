// The content commands as a user runs them: the real executable, its stdout, stderr and status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "content/CryptoHelper.h"
#include "content/MidiFileWriter.h"
#include "MidiBytes.h"

using Brevik::Synth::Midi::MidiFileWriter;
using midibytes::Bytes;

namespace {

// The result of one command: status is its exit code, or -1 when it did not exit normally, for
// example when a signal ended it.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Gives each test a temporary folder of its own, which holds its inputs, its outputs and the
// captured stdout and stderr, and which is removed with all its content afterwards.
class ContentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "bs-content-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, so it needs a writable string,
        // and dir_ is taken from that string only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const Bytes& bytes) const {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before a command is started on it.
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path(name);
    }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    CommandRun run(const std::string& args, const std::string& env = "") const {
        // The env text stands before the executable, so the shell sets the variable for this one
        // command and later runs do not see it. Both capture files are overwritten by the next
        // run.
        std::string cmd = env + " " BEATSLING_EXE " " + args + " >" + path("stdout") + " 2>" + path("stderr");
        int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code, so it has to be unpacked before it
        // can be compared with 0, 1 or 2.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(path("stdout")), read(path("stderr"))};
    }

    std::filesystem::path dir_;
};

// A two-track song at 480 ticks per quarter and 500000 microseconds per quarter, so 480 ticks last
// 0.5 s. Track 0 has note 62 from tick 0 to 480; track 1 has note 100 from tick 240, at 0.25 s, to
// 280. The tests below rely on these times, and on the two notes belonging to different
// difficulties.
Bytes song() {
    MidiFileWriter w(1, 480);
    auto& a = w.addTrack();
    a.text(0, 0x03, "sa\xFFng");  // not UTF-8
    a.tempo(0, 500000);
    a.note(0, 480, 0, 62, 100);
    auto& b = w.addTrack();
    b.note(240, 40, 1, 100, 90);
    return w.bytes();
}

}  // namespace

TEST_F(ContentCommands, MidiPrintsTracksAndCombinedOrder) {
    CommandRun r = run("midi " + write("song.mid", song()));
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["format"], 1);
    EXPECT_EQ(j["timeFormat"], "TicksPerBeat");
    EXPECT_EQ(j["ticksPerQuarter"], 480);
    ASSERT_EQ(j["tracks"].size(), 2u);
    const auto& t0 = j["tracks"][0];
    // The byte 0xFF cannot stand in JSON text, so it comes out as the UTF-8 form of the
    // replacement character U+FFFD.
    EXPECT_EQ(t0["trackName"], "sa\xEF\xBF\xBDng");
    EXPECT_TRUE(t0["lyricText"].is_null());
    EXPECT_EQ(t0["notesPlayed"], 1);
    EXPECT_EQ(t0["totalTime"], 480);
    EXPECT_EQ(t0["programs"], nlohmann::json::array({0}));
    // The five are the name, the tempo, the note-on, the note-off and the end of the track.
    ASSERT_EQ(t0["events"].size(), 5u);
    EXPECT_EQ(t0["events"][2], (nlohmann::json{{"delta", 0}, {"fromStart", 0}, {"meta", "None"},
                                                {"channelEvent", "Note_On"}, {"channel", 0}, {"p1", 62}, {"p2", 100}}));
    EXPECT_EQ(t0["events"][1]["meta"], "Tempo");
    EXPECT_EQ(t0["events"][3]["fromStart"], 480);
    const auto& c = j["combined"];
    ASSERT_TRUE(c.is_object());
    EXPECT_EQ(c["notesPlayed"], 2);
    EXPECT_EQ(c["totalTime"], 480);
    // tick 0: track 0's name, tempo and note-on; 240: track 1's note-on; 280: its note-off and end;
    // 480: track 0's note-off and end.
    std::vector<std::array<int, 3>> order;
    for (const auto& e : c["events"])
        order.push_back({e["track"].get<int>(), e["index"].get<int>(), e["sampleTime"].get<int>()});
    // Each entry is track, index within that track, and ticks since the previous event in the
    // combined order. The last numbers add up to the total: 240 + 40 + 200 = 480.
    EXPECT_EQ(order, (std::vector<std::array<int, 3>>{
                         {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 240}, {1, 1, 40}, {1, 2, 0}, {0, 3, 200}, {0, 4, 0}}));

    // With a single track there is nothing to combine, and the field is null rather than a copy of
    // the track.
    MidiFileWriter single(0, 96);
    single.addTrack().note(0, 10, 0, 60, 1);
    CommandRun one = run("midi " + write("one.mid", single.bytes()));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(nlohmann::json::parse(one.out)["combined"].is_null());
}

TEST_F(ContentCommands, MidiLoadFailureAndMissingFile) {
    // The header declares 8 bytes instead of the usual 6 and carries two extra zeros after the
    // division (0x01E0, 480). The load must fail at the track rather than skip them.
    Bytes headerLength8 = midibytes::cat({midibytes::text("MThd"), {0, 0, 0, 8, 0, 0, 0, 1, 1, 0xE0, 0, 0},
                                          midibytes::track({{0, {0xFF, 0x2F, 0}}})});
    CommandRun r = run("midi " + write("bad.mid", headerLength8));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Midi Failed to Load!: Invalid track!\n");
    EXPECT_EQ(r.out, "");
    CommandRun missing = run("midi " + path("nothing.mid"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nothing.mid"), std::string::npos) << missing.err;
}

TEST_F(ContentCommands, NotesFromPlainAndEncryptedContent) {
    std::string plain = write("song.mid", song());
    CommandRun p = run("notes " + plain + " --difficulty SuperEasy --plain");
    ASSERT_EQ(p.status, 0) << p.err;
    auto j = nlohmann::json::parse(p.out);
    // The song has two notes, but SuperEasy takes only note 62, and Advanced further down only
    // note 100.
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0], (nlohmann::json{{"timeAppear", 0.0}, {"nodeID", 62}, {"duration", 0.5}, {"stringIndex", 2},
                                    {"noteOrder", 0}, {"type", "Multi"}}));

    CommandRun e = run("encrypt " + plain + " " + path("song.bin"));
    ASSERT_EQ(e.status, 0) << e.err;
    // Without --plain the command decrypts first, so this run also shows that the output of
    // encrypt is what notes expects.
    CommandRun n = run("notes " + path("song.bin") + " --difficulty Advanced");
    ASSERT_EQ(n.status, 0) << n.err;
    auto adv = nlohmann::json::parse(n.out);
    ASSERT_EQ(adv.size(), 1u);
    EXPECT_EQ(adv[0]["nodeID"], 100);
    EXPECT_EQ(adv[0]["type"], "Single");  // 40 ticks: a tap
    EXPECT_FLOAT_EQ(adv[0]["timeAppear"].get<float>(), 0.25f);

    // NUM_TYPE is accepted as a difficulty that no note belongs to: success with an empty array,
    // unlike the unknown name Hardest below, which fails.
    CommandRun none = run("notes " + path("song.bin") + " --difficulty NUM_TYPE");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(nlohmann::json::parse(none.out), nlohmann::json::array());

    // A plain file given without --plain must fail as a decryption error, before its bytes are
    // taken for MIDI.
    CommandRun notEncrypted = run("notes " + plain + " --difficulty Easy");
    EXPECT_EQ(notEncrypted.status, 1);
    EXPECT_NE(notEncrypted.err.find("decryption failed"), std::string::npos) << notEncrypted.err;
    const std::string bad = write("bad.mid", midibytes::text("RIFF...."));
    CommandRun badMidi = run("notes " + bad + " --difficulty Easy --plain");
    EXPECT_EQ(badMidi.status, 1);
    // The error's own text is the first line; the next names the file.
    EXPECT_EQ(badMidi.err, "Midi Failed to Load!: Not a valid midi file!\nbeatsling notes: in " + bad + "\n");
    CommandRun empty = run("notes " + write("empty.mid", {}) + " --difficulty Easy --plain");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("MIDI file is empty"), std::string::npos) << empty.err;
    CommandRun unknown = run("notes " + plain + " --difficulty Hardest --plain");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("Hardest"), std::string::npos) << unknown.err;
}

TEST_F(ContentCommands, EncryptDecryptRoundTripAndWholeOrNothingOutput) {
    Bytes data = song();
    std::string plain = write("song.mid", data);
    ASSERT_EQ(run("encrypt " + plain + " " + path("song.bin")).status, 0);
    // Padding is added even when the size is already a multiple of 16: 32 bytes would become 48,
    // and 33 bytes also 48.
    EXPECT_EQ(read(path("song.bin")).size(), (data.size() / 16 + 1) * 16);
    CommandRun d = run("decrypt " + path("song.bin") + " " + path("back.mid"));
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(read(path("back.mid")), std::string(data.begin(), data.end()));
    // Content of many pieces, as the command streams it: the same bytes back.
    Bytes large(700'000);
    // i * 29 alone would repeat every 256 bytes. The slow i / 977 term shifts the pattern, so
    // pieces swapped, lost or written twice would show in the comparison.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 29 + i / 977);
    const std::string largePlain = write("large.bin", large);
    ASSERT_EQ(run("encrypt " + largePlain + " " + path("large.sealed")).status, 0);
    CommandRun dl = run("decrypt " + path("large.sealed") + " " + path("large.back"));
    ASSERT_EQ(dl.status, 0) << dl.err;
    EXPECT_EQ(read(path("large.back")), read(largePlain));
    // Removed so that the count of files further down has only the small ones to deal with.
    for (const char* name : {"large.bin", "large.sealed", "large.back"}) std::filesystem::remove(path(name));

    // A wrong pass phrase: exit 1, and the existing output stays as it was, with no temporary left.
    write("keep.mid", {1, 2, 3});
    CommandRun wrong =
        run("decrypt " + path("song.bin") + " " + path("keep.mid"), "BEATSLING_CONTENT_PASSPHRASE=Zq9secretPhrase");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("decryption failed"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.err.find("Zq9secretPhrase"), std::string::npos) << wrong.err;  // never echoed
    EXPECT_EQ(read(path("keep.mid")), std::string("\1\2\3"));
    // The same failure with no earlier output: the file must not appear at all, not even empty.
    CommandRun fresh = run("decrypt " + path("song.bin") + " " + path("fresh.mid"), "BEATSLING_CONTENT_PASSPHRASE=wrong");
    EXPECT_EQ(fresh.status, 1);
    EXPECT_FALSE(std::filesystem::exists(path("fresh.mid")));
    // Counting what is in the folder finds a leftover temporary whatever its name is.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 6u);  // song.mid song.bin back.mid keep.mid stdout stderr

    // The configured salt is used by both commands.
    ASSERT_EQ(run("encrypt " + plain + " " + path("salted.bin"), "BEATSLING_CONTENT_SALT=0102").status, 0);
    // The file was sealed with another salt than the default, so decrypting without the setting
    // has to fail. If it succeeded, the salt would not be taking part in the key.
    EXPECT_EQ(run("decrypt " + path("salted.bin") + " " + path("x.mid")).status, 1);
    EXPECT_EQ(run("decrypt " + path("salted.bin") + " " + path("x.mid"), "BEATSLING_CONTENT_SALT=0102").status, 0);
    // A salt that cannot be read is an error in the settings, with status 2 and the setting's
    // name, while a failure on the content or the files gives 1.
    CommandRun badSalt = run("decrypt " + path("salted.bin") + " " + path("y.mid"), "BEATSLING_CONTENT_SALT=xyz");
    EXPECT_EQ(badSalt.status, 2);
    EXPECT_NE(badSalt.err.find("content.salt"), std::string::npos) << badSalt.err;

    EXPECT_EQ(run("decrypt " + path("missing.bin") + " " + path("z.mid")).status, 1);
    // The output's parent folders are not created for it; a missing one is a failure.
    EXPECT_EQ(run("encrypt " + plain + " " + path("no/such/folder/out.bin")).status, 1);
}

namespace {

// What python3-mido reads from a file, one line per event: "tick kind channel p1 p2" for a
// channel event (a note-on of velocity 0 as the note-off it is), "tick meta-name" for a meta event.
constexpr const char* kMidoEvents = R"(
import sys, mido
kinds = {'note_off': 'Note_Off', 'note_on': 'Note_On', 'polytouch': 'Note_Aftertouch',
         'control_change': 'Controller', 'program_change': 'Program_Change', 'aftertouch': 'Channel_Aftertouch'}
metas = {'text': 'Text_Event', 'marker': 'Marker_Text', 'set_tempo': 'Tempo', 'cue_marker': 'Cue_Point',
         'end_of_track': 'End_of_Track', 'lyrics': 'Lyric_Text'}
for track in mido.MidiFile(sys.argv[1]).tracks:
    tick = 0
    print('track')
    for m in track:
        tick += m.time
        if m.is_meta:
            print(tick, metas[m.type])
        elif m.type == 'sysex':
            print(tick, 'sysex')
        else:
            b = m.bytes() + [0]
            kind = 'Note_Off' if m.type == 'note_on' and m.velocity == 0 else kinds[m.type]
            print(tick, kind, m.channel, b[1], b[2] if len(b) > 3 else 0)
)";

// The same lines from `beatsling midi`'s JSON.
std::string ourEvents(const nlohmann::json& j) {
    // Has to match the script's output character for character, as the two texts are compared
    // whole. An event that is neither meta nor channel event is printed as sysex, and a kind with
    // one data byte needs p2 to be 0, which is what the script prints for it.
    std::string out;
    for (const auto& t : j["tracks"]) {
        out += "track\n";
        for (const auto& e : t["events"]) {
            // fromStart is the absolute tick, which the script gets by adding up the deltas of the
            // track.
            out += std::to_string(e["fromStart"].get<int64_t>()) + " ";
            if (e["meta"] != "None") out += e["meta"].get<std::string>() + "\n";
            else if (e["channelEvent"] == "None") out += "sysex\n";
            else
                out += e["channelEvent"].get<std::string>() + " " + std::to_string(e["channel"].get<int>()) + " " +
                       std::to_string(e["p1"].get<int>()) + " " + std::to_string(e["p2"].get<int>()) + "\n";
        }
    }
    return out;
}

}  // namespace

// A data byte after a meta event continues the running status of the last channel event, as
// python3-mido reads it: files mixing meta events, system-exclusive messages and running status
// read event for event as it does. Before there is any channel event, a data byte is an error.
TEST_F(ContentCommands, RunningStatusGoesOnAfterMetaEventsAsMidoReadsIt) {
    const std::string script = path("mido_events.py");
    std::ofstream(script) << kMidoEvents;
    // A fixed seed, with plain remainders instead of a library distribution, whose results may
    // differ between standard libraries, so a failing file number can be looked at again.
    std::mt19937 random(23);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const uint8_t kinds[] = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0};
    for (int file = 0; file < 12; ++file) {
        SCOPED_TRACE("file " + std::to_string(file));
        const int tracks = 1 + pick(3);
        Bytes song = midibytes::header(1, static_cast<uint16_t>(tracks), 96);
        for (int t = 0; t < tracks; ++t) {
            Bytes data;
            // Starts anew for each track, because running status does not carry over from one
            // track to the next.
            int running = -1;  // the last channel status, or none yet
            bool afterSystem = false;
            // The bound is drawn again on each pass, so the length is not chosen up front: a track
            // gets at least 60 events and at most 259.
            for (int i = 0; i < 60 + pick(200); ++i) {
                Bytes event;
                const int what = pick(10);
                auto dataBytes = [&](int status) {
                    // Program change (0xC0) and channel aftertouch (0xD0) carry one data byte, the
                    // other kinds used here two. A wrong count would shift the rest of the track.
                    const bool one = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0;
                    Bytes b{uint8_t(pick(128))};
                    if (!one) b.push_back(uint8_t(pick(128)));
                    return b;
                };
                // While the track has no status yet this branch is forced, so its first event
                // brings one and the running-status branch below never uses -1.
                if (what < 3 || running < 0) {
                    // The kind fills the high four bits and the channel the low four: 0x90 with
                    // channel 5 gives 0x95.
                    running = kinds[pick(6)] | pick(16);
                    event = midibytes::cat({{uint8_t(running)}, dataBytes(running)});
                } else if (what < 7 && !afterSystem) {
                    event = dataBytes(running);  // running status, often right after a meta event
                } else if (what < 9) {
                    // Text, marker, cue point and lyric, each of which the script has a name for.
                    // The text is 0 to 4 characters long, so its length fits in one byte and empty
                    // texts occur too.
                    const uint8_t types[] = {0x01, 0x06, 0x07, 0x05};
                    const std::string text(static_cast<size_t>(pick(5)), char('a' + pick(26)));
                    event = midibytes::cat({{0xFF, types[pick(4)], uint8_t(text.size())}, midibytes::text(text)});
                    // About one meta event in four becomes a tempo instead; 0x07A120 is 500000
                    // microseconds per quarter.
                    if (pick(4) == 0) event = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
                } else {
                    // The message's length, 3, counts the closing 0xF7.
                    event = {0xF0, 0x03, 0x7E, 0x09, 0xF7};
                }
                // Mido takes a data byte after a system-exclusive message (and any meta events
                // after it) as another one; a channel status comes first here, so both agree.
                if (event[0] == 0xF0) afterSystem = true;
                else if (event[0] & 0x80 && event[0] < 0xF0) afterSystem = false;
                // A meta event leaves afterSystem as it was, so the block on running status lasts
                // until a channel status is written. The delta is 0 about a third of the time and
                // otherwise up to 299, which covers one-byte and two-byte lengths, as values above
                // 127 need two.
                data = midibytes::cat({data, midibytes::var(static_cast<uint32_t>(pick(3) == 0 ? 0 : pick(300))), event});
            }
            // A track that would end with the flag still set gets one more note-on with its own
            // status byte, at delta 0.
            if (afterSystem) data = midibytes::cat({data, {0x00, 0x90, 0x40, 0x40}});
            // The end-of-track event is added here, at delta 0, after the random part.
            song = midibytes::cat({song, midibytes::chunk("MTrk", midibytes::cat({data, {0x00, 0xFF, 0x2F, 0x00}}))});
        }
        const std::string f = write("running" + std::to_string(file) + ".mid", song);
        CommandRun ours = run("midi " + f);
        ASSERT_EQ(ours.status, 0) << ours.err;
        // Errors go to the same file as the events, so the message below can show why the script
        // failed; on success that file holds just the lines to compare.
        const std::string midoCmd = "/usr/bin/python3 " + script + " " + f + " >" + path("mido.txt") + " 2>&1";
        const int raw = std::system(midoCmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
            << "python3-mido (scripts/deps.txt) could not read it: " << read(path("mido.txt"));
        // Comparing the whole text checks the tick, kind, channel and data of the events, and
        // their order and number, in one step.
        EXPECT_EQ(ourEvents(nlohmann::json::parse(ours.out)), read(path("mido.txt")));
    }

    // No channel event yet: a data byte after a meta event has no status to continue.
    const std::string orphan = write("orphan.mid", midibytes::cat({midibytes::header(0, 1, 96),
                                                                    midibytes::track({{0, {0xFF, 0x01, 0x01, 'x'}},
                                                                                      {0, {0x3C, 0x40}},
                                                                                      {0, {0xFF, 0x2F, 0x00}}})}));
    // The data of the track is 00 FF 01 01 'x' 00 3C 40 and so on. Counted from 0, the data byte
    // 3C is byte 6, which is the position the message has to give.
    CommandRun refused = run("midi " + orphan);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("has a data byte without a status byte (byte 6)"), std::string::npos) << refused.err;
    // The events read before the error must not be printed, so a caller never gets part of a song
    // as JSON.
    EXPECT_TRUE(refused.out.empty());
}
