// An endless run with songs of the player's own: they take their turns in the shuffled order
// beside the shipped songs, each with its own sound and beats, and a replay names them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../import/BeatSongFixture.h"
#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "import/MySongs.h"
#include "import/SongImport.h"
#include "music/SongClips.h"
#include "music/SoundManager.h"
#include "track/MusicDataList.h"
#include "track/RoadStream.h"

namespace {

class QuietLog {
public:
    QuietLog() { engine::log::setStderrEnabled(false); }
    ~QuietLog() { engine::log::setStderrEnabled(true); }
};

import::RoadVerdict wins(const import::LevelPlan& plan) {
    import::RoadVerdict v;
    v.result = "won";
    v.stars = 3;
    v.coins = static_cast<int>(plan.coins.size());
    return v;
}

// A data folder with one short song of the player's own, imported as the game imports one.
class EndlessMySongs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        songs_ = new TempFolder;
        beatsongs::BeatSongRecipe recipe = beatsongs::typicalRecipe(beatsongs::Style::rock);
        recipe.seconds = 20;
        renderBeatSong(recipe, songs_->file("rock.flac"));
    }
    static void TearDownTestSuite() {
        delete songs_;
        songs_ = nullptr;
    }
    void SetUp() override {
        import::ImportRequest request;
        request.file = songs_->file("rock.flac");
        request.title = "Short Rock";
        request.dataFolder = data.path().string();
        const import::ImportResult imported = import::importSong(request, wins);
        ASSERT_TRUE(imported.ok());
        song = imported.song;
        beats = import::MySongs(data.path().string()).beatsOf(song);
        ASSERT_GT(beats.size(), 20u);
    }
    static TempFolder* songs_;
    QuietLog quiet;
    TestDataFolder data;
    import::MySong song;
    std::vector<float> beats;
};
TempFolder* EndlessMySongs::songs_ = nullptr;

TEST_F(EndlessMySongs, ItsTurnPlaysItsOwnSoundAcrossBothJoinsWithEveryCoinOnItsBeat) {
    // This seed's shuffle of the 13 songs: level 2, then the player's song (level 13), then 11.
    ScopedSetting seed("random.seed", "5");
    struct Join {
        int level = 0, playingLevel = 0;
        double songTime = 0;
        bool ownClip = false;
    };
    std::vector<Join> joins;
    std::vector<int> order;
    LevelRunOptions o;
    o.startup = false;
    o.endless = true;
    o.maxSongSeconds = 150;
    const std::string clipPath = "Music/mysong-" + song.id;
    o.afterFrame = [&](engine::World& world) {
        RoadStream* stream = RoadStream::of(world);
        SoundManager* sound = SoundManager::of(world);
        if (!stream || !sound || !sound->GetMusic()) return true;
        if (order.empty())
            for (int n = 0; n < 3; ++n) order.push_back(stream->songLevel(n));
        const int n = stream->songsStarted() - 1;
        if (n > 0 && static_cast<int>(joins.size()) < n) {
            const engine::AudioSource& music = *sound->GetMusic();
            joins.push_back({stream->songLevel(n), sound->levelData, music.time(),
                             music.clip() && music.clip() == SongClips::of(world).load(clipPath)});
        }
        return true;
    };
    const RunResult r = runLevel(o);

    ASSERT_EQ(order, (std::vector<int>{2, 13, 11}));
    ASSERT_GE(joins.size(), 2u);
    EXPECT_EQ(r.outcome, RunOutcome::TimedOut);
    EXPECT_EQ(r.mySongs, std::vector<std::string>{song.id});
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("join " + std::to_string(k + 1));
        EXPECT_EQ(joins[k].playingLevel, joins[k].level);
        EXPECT_GE(joins[k].songTime, 0);
        EXPECT_LT(joins[k].songTime, 0.1);
    }
    // Into the player's song: its own sound file plays; out of it, the shipped song's.
    EXPECT_TRUE(joins[0].ownClip);
    EXPECT_FALSE(joins[1].ownClip);
    // Every coin of the songs passed taken on its beat, the player's song's on its own beats.
    EXPECT_EQ(r.coins, r.beats);
    EXPECT_EQ(r.timing.within22, r.coins);
    auto at = std::search(r.coinBeats.begin(), r.coinBeats.end(), beats.begin(), beats.end(),
                          [](double coin, float beat) { return std::abs(coin - beat) < 1e-4; });
    EXPECT_NE(at, r.coinBeats.end()) << "the player's song's beats are not the coins of one stretch of the run";
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The summary as printed, less what this machine measured of its own work.
std::string playedPart(const std::string& summary) {
    const size_t cut = summary.find(",\"cpuMs\":");
    return cut == std::string::npos ? summary : summary.substr(0, cut);
}

TEST_F(EndlessMySongs, AReplayNamesThePlayersSongsItHadAndIsRefusedWhenOneIsGone) {
    TempFolder dir;
    const std::string data = (dir.path() / "data").string();
    auto run = [&](const std::string& args, std::string& out, std::string& err) {
        const std::string cmd = "cd '" + dir.path().string() + "' && BEATSLING_RANDOM_SEED=5 BEATSLING_DATA_FOLDER='" + data +
                                "' '" + BEATSLING_EXE + "' " + args + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        out = slurp(dir.path() / "out.txt");
        err = slurp(dir.path() / "err.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const std::string endless = "play --headless --autoplay --endless --seconds 120 --record-input ";
    std::string before, played, replayed, err;
    // Recorded with none of the player's songs: a song added since is not in its playlist.
    ASSERT_EQ(run(endless + "none.replay", before, err), 0) << err;
    EXPECT_EQ(slurp(dir.path() / "none.replay").find("my-song"), std::string::npos);
    import::ImportRequest request;
    request.file = songs_->file("rock.flac");
    request.title = "Short Rock";
    request.dataFolder = data;
    ASSERT_TRUE(import::importSong(request, wins).ok());
    ASSERT_EQ(run("play --headless --replay none.replay", replayed, err), 0) << err;
    EXPECT_EQ(playedPart(replayed), playedPart(before));

    // With it: the replay names it, and plays the same run again.
    ASSERT_EQ(run(endless + "mine.replay", played, err), 0) << err;
    EXPECT_NE(playedPart(played), playedPart(before));  // its turn came within the 120 s
    EXPECT_NE(slurp(dir.path() / "mine.replay").find("\nmy-song " + song.id + "\n"), std::string::npos);
    ASSERT_EQ(run("play --headless --replay mine.replay", replayed, err), 0) << err;
    EXPECT_EQ(playedPart(replayed), playedPart(played));

    // Gone: refused with its id, no summary.
    ASSERT_TRUE(import::MySongs(data).remove(song.id));
    EXPECT_EQ(run("play --headless --replay mine.replay", replayed, err), 1);
    EXPECT_TRUE(replayed.empty()) << replayed;
    EXPECT_NE(err.find("the replay mine.replay played your song \"" + song.id + "\", which is no longer in"), std::string::npos)
        << err;
}

}  // namespace
