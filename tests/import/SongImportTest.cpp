// The import's own decisions: bad files refused with one line naming the file and the reason, a
// road its check refuses kept nowhere, a cancelled import leaving nothing, and the songs kept in the
// data folder listed, read back and removed.
#include <gtest/gtest.h>

#include <fstream>

#include "BeatSongFixture.h"
#include "import/ImportError.h"
#include "import/ImportProgress.h"
#include "import/MySongs.h"
#include "import/SongImport.h"

namespace {

import::RoadVerdict wins(const import::LevelPlan& plan) {
    import::RoadVerdict v;
    v.result = "won";
    v.stars = 3;
    v.coins = static_cast<int>(plan.coins.size());
    return v;
}

size_t songsKept(const TempFolder& data) {
    std::error_code ec;
    size_t n = 0;
    for (std::filesystem::directory_iterator it(data.path() / "mysongs", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

class SongImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        songs_ = new TempFolder;
        beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::rock);
        r.seconds = 30;
        truth_ = new std::vector<double>(renderBeatSong(r, songs_->file("rock.flac")));
    }
    static void TearDownTestSuite() {
        delete songs_;
        delete truth_;
    }
    import::ImportRequest request(const std::string& file) const {
        import::ImportRequest r;
        r.file = file;
        r.dataFolder = data.path().string();
        return r;
    }
    static TempFolder* songs_;
    static std::vector<double>* truth_;
    TempFolder data;
};
TempFolder* SongImport::songs_ = nullptr;
std::vector<double>* SongImport::truth_ = nullptr;

TEST_F(SongImport, KeepsASongWithItsCoinsOnItsBeats) {
    import::ImportRequest r = request(songs_->file("rock.flac"));
    r.title = "Gravel / Road";  // no path in the id
    r.artist = "Us";
    const import::ImportResult result = import::importSong(r, wins);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.song.id, "gravel-road");
    EXPECT_GE(shareNear(result.plan.coins, *truth_), 0.95);
    EXPECT_GE(result.plan.coinShare, import::kMinCoinShare);
    EXPECT_NE(result.plan.layoutText.find("left"), std::string::npos);  // a road with bends, not a straight line

    import::MySongs songs(data.path().string());
    const auto listed = songs.list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, "Gravel / Road");
    EXPECT_EQ(listed[0].artist, "Us");
    EXPECT_NEAR(listed[0].bpm, 118, 3);
    EXPECT_EQ(listed[0].soundFile, "song.flac");
    const import::MySongFiles files = songs.filesOf(listed[0]);
    EXPECT_EQ(std::filesystem::file_size(files.sound), std::filesystem::file_size(songs_->file("rock.flac")));
    EXPECT_EQ(songs.beatsOf(listed[0]).size(), result.plan.coins.size());
    EXPECT_EQ(songs.layoutOf(listed[0]), result.plan.layoutText);
    // The same title again gets an id of its own.
    EXPECT_EQ(songs.newId("Gravel / Road"), "gravel-road-2");

    EXPECT_TRUE(songs.remove("gravel-road"));
    EXPECT_FALSE(songs.remove("gravel-road"));
    EXPECT_FALSE(songs.remove("../mysongs"));
    EXPECT_TRUE(songs.list().empty());
}

TEST_F(SongImport, BadFilesAreRefusedNamingTheFileAndWhy) {
    std::ofstream(songs_->file("text.mp3")) << "not a song at all\n";
    std::ofstream(songs_->file("empty.wav"));
    std::filesystem::create_directories(songs_->path() / "folder.ogg");
    {  // a WAV header promising a minute, holding a second
        beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::ballad);
        r.seconds = 4, r.introSeconds = 0, r.outroSeconds = 0;
        renderBeatSong(r, songs_->file("whole.wav"));
        std::filesystem::copy_file(songs_->file("whole.wav"), songs_->file("cut.wav"), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(songs_->file("cut.wav"), std::filesystem::file_size(songs_->file("whole.wav")) / 3);
    }
    struct Case {
        std::string file, why;
        uint64_t maxBytes = 64u << 20;
        double maxSeconds = 900;
    };
    const std::vector<Case> cases{
        {"text.mp3", "is not a sound file this game reads"},
        {"empty.wav", "is empty"},
        {"folder.ogg", "is a folder"},
        {"missing.ogg", "no such file"},
        {"cut.wav", "is cut short"},
        {"rock.flac", "more than the 1000 a song may have (setting songs.maxBytes)", 1000},
        {"rock.flac", "longer than the 0:20 a song may be", 64u << 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.why);
        import::ImportRequest r = request(songs_->file(c.file));
        r.limits.maxBytes = c.maxBytes;
        r.limits.maxSeconds = c.maxSeconds;
        try {
            import::importSong(r, wins);
            ADD_FAILURE() << "imported";
        } catch (const import::ImportError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(songs_->file(c.file) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
        }
        EXPECT_EQ(songsKept(data), 0u);
    }
}

TEST_F(SongImport, ARoadItsCheckRefusesIsNotKept) {
    const import::ImportResult result = import::importSong(request(songs_->file("rock.flac")), [](const import::LevelPlan&) {
        import::RoadVerdict v;
        v.result = "crashed";
        v.problems.push_back("the autopilot crashed with 1 stars");
        return v;
    });
    EXPECT_FALSE(result.ok());
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], "the autopilot crashed with 1 stars");
    EXPECT_TRUE(result.song.id.empty());
    EXPECT_EQ(songsKept(data), 0u);
}

TEST_F(SongImport, ACancelledImportStopsAndKeepsNothing) {
    // Cancelled at each stage in turn: while decoding, while checking the road, while keeping it.
    import::ImportProgress early;
    early.cancel();
    EXPECT_THROW(import::importSong(request(songs_->file("rock.flac")), wins, &early), import::ImportCancelled);
    import::ImportProgress late;
    EXPECT_THROW(import::importSong(request(songs_->file("rock.flac")), [&](const import::LevelPlan& p) {
                     late.cancel();
                     return wins(p);
                 }, &late),
                 import::ImportCancelled);
    EXPECT_EQ(songsKept(data), 0u);
    EXPECT_GT(late.share(), 0.5);  // it got as far as the check
    // ...and while its files go in (a cancel, or the signal the window sends, comes at any moment):
    // no folder of it is left behind, not even the one it was being made in.
    const std::atomic<bool> stop{true};
    import::MySong song;
    song.title = "Late";
    EXPECT_THROW(import::MySongs(data.path().string()).add(song, songs_->file("rock.flac"), *truth_, "line, line\n", &stop),
                 import::ImportCancelled);
    EXPECT_EQ(songsKept(data), 0u);
}

TEST_F(SongImport, ADamagedSongIsLeftOutOfTheList) {
    import::MySongs songs(data.path().string());
    std::filesystem::create_directories(data.path() / "mysongs" / "broken");
    std::ofstream(data.path() / "mysongs" / "broken" / "song.json") << "{\"title\": ";
    std::filesystem::create_directories(data.path() / "mysongs" / "escape");
    std::ofstream(data.path() / "mysongs" / "escape" / "song.json")
        << R"({"title": "x", "seconds": 1, "bpm": 100, "soundFile": "../../prefs.sqlite"})";
    EXPECT_TRUE(songs.list().empty());
}

}  // namespace
