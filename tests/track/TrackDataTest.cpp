// Reading the music list and the song records from their JSON form, and keeping them per world.
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "track/MusicDataList.h"
#include "track/SongInfoList.h"

// Parses small JSON texts into the music and song lists and checks lookup by level, values for
// fields left out, and error messages. Levels count from 1, and forLevel gives null outside the
// list. A broken record throws engine::ResourceError, whose text holds the name passed to fromJson
// and the path to the bad entry. The last test turns to the lists a world keeps: of() returns the
// same list again for the same world, so changes made through it last, while a later world starts
// from the shipped data.
TEST(TrackData, MusicListReadsBeatsAndCarriedFields) {
    auto json = nlohmann::json::parse(R"({"musicDatas": [
        {"fileName": "a", "bpm": 96.5, "musicTimeLines": [{"timeline": 1.5}, {"timeline": 2, "meta": true, "TrkName": "t"}]},
        {"fileName": "b", "musicTimeLines": []}]})");
    MusicDataList music = MusicDataList::fromJson(json, "MusicData.json");
    ASSERT_NE(music.forLevel(1), nullptr);
    EXPECT_EQ(music.forLevel(1)->fileName, "a");
    ASSERT_EQ(music.forLevel(1)->musicTimeLines.size(), 2u);
    EXPECT_FLOAT_EQ(music.forLevel(1)->musicTimeLines[1].timeline, 2);
    EXPECT_TRUE(music.forLevel(1)->musicTimeLines[1].meta);
    EXPECT_EQ(music.forLevel(1)->musicTimeLines[1].TrkName, "t");
    EXPECT_DOUBLE_EQ(music.forLevel(1)->bpm, 96.5);
    // A song without beats is still a valid record: level 2 is found and its list is empty.
    EXPECT_TRUE(music.forLevel(2)->musicTimeLines.empty());
    EXPECT_EQ(music.forLevel(2)->bpm, 0);  // not known
    EXPECT_EQ(music.forLevel(3), nullptr);
    // 0 is below the first level and must give null, not wrap round to some entry.
    EXPECT_EQ(music.forLevel(0), nullptr);
}

TEST(TrackData, BrokenRecordsNameTheEntryThatIsWrong) {
    struct Case {
        const char* json;
        bool songs;
        // Positions in the path count from 0, unlike levels: musicDatas[0] is the record of level
        // 1.
        const char* where;
    };
    // A tempo written as 0 is refused, although one left out reads as 0. The two tempo rows lie on
    // either side of the allowed range.
    const Case cases[] = {
        {R"({"musicDatas": [{"fileName": "a", "musicTimeLines": [{"timeline": 1}, {"timeline": "2"}]}]})", false,
         "musicDatas[0].musicTimeLines[1].timeline: expected a number"},
        {R"({"musicDatas": [{"musicTimeLines": []}]})", false, "musicDatas[0].fileName: missing"},
        {R"({"musicDatas": [{"fileName": "a", "bpm": "fast", "musicTimeLines": []}]})", false,
         "musicDatas[0].bpm: expected a number"},
        {R"({"musicDatas": [{"fileName": "a", "bpm": 0, "musicTimeLines": []}]})", false,
         "musicDatas[0].bpm: a tempo above 0 and at most 1000"},
        {R"({"musicDatas": [{"fileName": "a", "bpm": 1e6, "musicTimeLines": []}]})", false,
         "musicDatas[0].bpm: a tempo above 0 and at most 1000"},
        {R"({"musicData": []})", false, "musicDatas: missing"},
        {R"([1, 2])", false, "top level: expected an object"},
        {R"({"songInfos": [{"songInfo": {"name": "n", "author": "a"}}]})", true, "songInfos[0].songInfo.link: missing"},
        {R"({"songInfos": [{"name": "n"}]})", true, "songInfos[0].songInfo: missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto json = nlohmann::json::parse(c.json);
        try {
            if (c.songs)
                SongInfoList::fromJson(json, "SongInfos.json");
            else
                MusicDataList::fromJson(json, "MusicData.json");
            // Reached only when nothing was thrown. It does not stop the test, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.songs ? "SongInfos.json" : "MusicData.json"), std::string::npos);
        }
    }
}

TEST(TrackData, SongRecordsByLevel) {
    auto json = nlohmann::json::parse(
        R"({"songInfos": [{"songInfo": {"name": "One", "author": "A", "link": "https://x/one.mp3"}}]})");
    SongInfoList songs = SongInfoList::fromJson(json, "SongInfos.json");
    ASSERT_NE(songs.forLevel(1), nullptr);
    EXPECT_EQ(songs.forLevel(1)->link, "https://x/one.mp3");
    // This field may be left out and then reads as empty, whereas a missing link is an error in
    // the table above.
    EXPECT_EQ(songs.forLevel(1)->musicDataName, "");
    EXPECT_EQ(songs.forLevel(2), nullptr);
}

// What one world is given, or cuts, stays with it: the next world reads the shipped records afresh.
TEST(TrackData, AWorldsListsGoWithIt) {
    const auto shippedMusic = MusicDataList::load();
    const auto shippedSongs = SongInfoList::load(engine::Settings::get());
    ASSERT_TRUE(shippedMusic && shippedSongs);
    // If the shipped list were empty, clearing it below would change nothing and the last
    // comparison would prove nothing.
    ASSERT_FALSE(shippedMusic->forLevel(1)->musicTimeLines.empty());
    {
        engine::World world;
        MusicDataList::of(world)->forLevel(1)->musicTimeLines.clear();  // as a builder's cut would
        auto own = std::make_shared<SongInfoList>();
        SongInfoList::setFor(world, own);
        // Compares the pointers: the world hands back the very list it was given, not a copy.
        EXPECT_EQ(SongInfoList::of(world), own);
        // The second call must show the cut, so of() may not load the list anew each time.
        EXPECT_TRUE(MusicDataList::of(world)->forLevel(1)->musicTimeLines.empty());
    }
    // Made after the first world has been destroyed, so anything kept outside that world would
    // show up here.
    engine::World next;
    EXPECT_EQ(MusicDataList::of(next)->forLevel(1)->musicTimeLines.size(), shippedMusic->forLevel(1)->musicTimeLines.size());
    EXPECT_EQ(SongInfoList::of(next)->songInfos.size(), shippedSongs->songInfos.size());
}
