// Song clips by resource path: clips put in a world's memory, sound files under the assets folder
// read for their length, and files that are not sound.
#include <gtest/gtest.h>

#include <optional>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "music/SongClips.h"

namespace {

// Checks that a song path gives the clip put in the world's memory first, then a sound file under
// the assets folder, and otherwise none. Each test has its own assets folder, world and log. Files
// are written under Music and loaded by path without extension, and the clip's length shows which
// source answered.
struct SongClipsTest : ::testing::Test {
    SongClipsTest() {
        assets = data.path() / "assets";
        std::filesystem::create_directories(assets / "Music");
        // Runs after the members are built, so the world and its clips exist before this setting
        // points at the test's folder.
        assetsSetting.emplace("assets.folder", assets.string());
    }
    void writeWav(const std::string& name, int frames, int rate) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        std::string file = (assets / "Music" / (name + ".wav")).string();
        SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
        ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
        std::vector<short> silence(static_cast<size_t>(frames), 0);
        // Counts samples, not frames; the two are equal here only because the file has one
        // channel.
        sf_write_short(sf, silence.data(), frames);
        sf_close(sf);
    }

    TestDataFolder data;

    std::optional<ScopedSetting> assetsSetting;
    std::filesystem::path assets;
    engine::LogCapture log;
    engine::World world;
    // Must stay declared after world, since members are initialised in declaration order.
    SongClips& clips = SongClips::of(world);
};

TEST_F(SongClipsTest, ReadsTheLengthOfASoundFile) {
    writeWav("beat", 22050 * 3, 22050);
    auto clip = clips.load("Music/beat");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 3.0f);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->name(), "beat");
}

TEST_F(SongClipsTest, AClipPutInMemoryWinsAndMissingIsNone) {
    // 100 frames at 8000 Hz last 0.0125 s, which cannot be mistaken for the 42 s clip in memory.
    writeWav("beat", 100, 8000);
    clips.put("Music/beat", engine::AudioClip::makeSilent("click", 42));
    EXPECT_EQ(clips.load("Music/beat")->length(), 42.0f);
    {
        // The registry is the world's: a fresh one reads the file.
        engine::World next;
        EXPECT_NE(SongClips::of(next).load("Music/beat")->length(), 42.0f);
    }
    clips.remove("Music/beat");
    EXPECT_NE(clips.load("Music/beat")->length(), 42.0f);
    EXPECT_FALSE(clips.load("Music/none"));
    // A missing song is an ordinary answer and logs nothing, unlike an unreadable file.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SongClipsTest, AFileThatIsNotSoundIsNoneWithAnError) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(assets / "Music" / "broken.ogg") << "not a sound";
    EXPECT_FALSE(clips.load("Music/broken"));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().level, engine::LogLevel::Error);
    EXPECT_NE(log.lines().back().text.find("broken.ogg"), std::string::npos);
}

}  // namespace
