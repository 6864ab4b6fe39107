// What a person sees in the window: `beatsling screenshot` frames of the level scene compared
// with reference pictures of ours, within a tolerance (fonts and the software rasteriser may move
// an edge by a pixel). Needs a display: scripts/test runs the suite under xvfb-run. To take new
// references after a deliberate change of the look: BEATSLING_UPDATE_SCREENSHOTS=1.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "LoopbackHttpServer.h"
#include "engine/Files.h"

namespace {

namespace fs = std::filesystem;

// From the source tree, not __FILE__: a compiler cache may compile with paths relative to the build,
// and the program runs in a folder of its own.
const fs::path kHere = fs::path(BEATSLING_SOURCE_DIR) / "tests" / "engine" / "sdl";
const fs::path kReferences = kHere / "reference";

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface load(const fs::path& p) {
    SDL_Surface* raw = IMG_Load(p.c_str());
    if (!raw) return {nullptr, SDL_FreeSurface};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return {rgba, SDL_FreeSurface};
}

struct Difference {
    double meanAbs = 0;        // per channel, 0..255
    double shareOff = 0;       // of pixels with a channel off by more than 48
};

Difference compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    long long sum = 0, off = 0;
    for (int y = 0; y < a->h; ++y) {
        auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int v = std::abs(pa[x * 4 + c] - pb[x * 4 + c]);
                sum += v;
                worst = std::max(worst, v);
            }
            if (worst > 48) ++off;
        }
    }
    double pixels = static_cast<double>(a->w) * a->h;
    d.meanAbs = static_cast<double>(sum) / (pixels * 3);
    d.shareOff = static_cast<double>(off) / pixels;
    return d;
}

struct Shot {
    const char* name;  // reference file: <name>.png
    const char* args;
    const char* what;
    const char* prepare = nullptr;  // a command run first on the same data folder, if any
    // The song server the level list's downloads reach, run by the test on loopback: "refused"
    // (nothing listens), "stalled" (half the song, then nothing), "whole"; none: no downloads.
    const char* songServer = nullptr;
};

class ScreenshotTest : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
        std::string pattern = (fs::temp_directory_path() / "beatsling-shot-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // A road of ours, so the pictures stay those of this road whatever becomes of the levels.
    static std::string road() {
        return " --layout '" + (kHere / "road" / "layout.txt").string() + "' --beats '" + (kHere / "road" / "beats.txt").string() + "'";
    }
    fs::path dir_;
};

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's own tracer crashes now and then (signal 11) at the exit of a screenshot run
// under load, while the GL driver's threads stand; the window tests in this process still check
// for leaks, and these runs still check every access.
constexpr const char* kLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
#else
constexpr const char* kLeakCheck = "";
#endif

constexpr double kSmallestTextPixels = 14;

TEST_P(ScreenshotTest, MatchesItsReference) {
    const Shot& shot = GetParam();
    const fs::path out = dir_ / "shot.png";
    // Downloads: a server of the test's own, and an advert that is quickly over.
    LoopbackHttpServer songs;
    RefusingLoopbackPort refusing;
    std::string serverEnv;
    if (shot.songServer) {
        const std::string kind = shot.songServer;
        const std::string song = *engine::files::readWhole(std::string(BEATSLING_SONG_COPIES) + "/level5.mp3");
        LoopbackHttpServer::Route route{200, song};
        if (kind == "stalled") {
            route.cutAfter = static_cast<long>(song.size() / 2);
            route.stall = true;
        }
        songs.route("/level5.mp3", route);
        serverEnv = "BEATSLING_SONGS_BASEURL='" + (kind == "refused" ? refusing.url("") : songs.url("")) +
                    "' BEATSLING_ADS_SIM_A_LOADSECONDS=0 BEATSLING_ADS_SIM_A_SHOWNSECONDS=0.5 ";
    }
    // Its own data folder (no coins from elsewhere), a fixed random seed (the background) and a
    // fixed calendar date (the daily reward).
    const std::string env = "cd '" + dir_.string() + "' && BEATSLING_DATA_FOLDER='" + (dir_ / "data").string() +
                            "' BEATSLING_RANDOM_SEED=7 BEATSLING_CALENDAR_TODAY=2024-12-17 " + serverEnv + kLeakCheck + "'" +
                            BEATSLING_EXE + "' ";
    if (shot.prepare) {
        const std::string first = env + shot.prepare + " >prepare.txt 2>&1";
        const int status = std::system(first.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first;
    }
    std::string cmd = env + "screenshot " + shot.args + road() + " --out '" + out.string() + "' --text-sizes '" + (dir_ / "texts.txt").string() + "' >out.txt 2>err.txt";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd << "\n" << [&] {
        std::ifstream in(dir_ / "err.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    Surface got = load(out);
    ASSERT_TRUE(got) << IMG_GetError();
    EXPECT_EQ(got->w, 540);
    EXPECT_EQ(got->h, 960);

    // Legible at 540 x 960: no text of the frame drawn under 14 pixels (its font size, shrunk with
    // it where it was too wide for its box).
    {
        std::ifstream texts(dir_ / "texts.txt");
        ASSERT_TRUE(texts) << "no text sizes written";
        std::string line;
        int seen = 0;
        while (std::getline(texts, line)) {
            const size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            ++seen;
            EXPECT_GE(std::stod(line.substr(0, tab)), kSmallestTextPixels) << "\"" << line.substr(tab + 1) << "\" in " << shot.name;
        }
        EXPECT_GT(seen, 0) << "no text on " << shot.name;
    }

    const fs::path reference = kReferences / (std::string(shot.name) + ".png");
    if (std::getenv("BEATSLING_UPDATE_SCREENSHOTS")) {
        fs::copy_file(out, reference, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference taken: " << reference;
    }
    Surface want = load(reference);
    ASSERT_TRUE(want) << "no reference " << reference;
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    Difference d = compare(got.get(), want.get());
    EXPECT_LT(d.meanAbs, 4.0) << shot.what;
    EXPECT_LT(d.shareOff, 0.02) << shot.what;
    if (HasFailure()) fs::copy_file(out, fs::temp_directory_path() / (std::string("beatsling-") + shot.name + "-got.png"),
                                    fs::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(
    LevelScene, ScreenshotTest,
    ::testing::Values(Shot{"main_before_start", "--scene Main --frames 60", "the road, the car and the dimmed HUD with its prompt"},
                      Shot{"main_swing", "--scene Main --frames 285 --autoplay", "the car swinging on its tether, skid marks"},
                      Shot{"main_advert", "--scene Main --frames 1060 --autoplay --click-from 1000 --click RetryButton",
                           "the interstitial advert, shown once the player left the result panel"},
                      Shot{"main_result", "--scene Main --frames 1000 --autoplay",
                           "the result panel of a won level: LEVEL 1 COMPLETE, next, retry and home"},
                      Shot{"main_pause", "--scene Main --frames 120 --click-from 90 --click PauseButton",
                           "the pause panel: resume, home at its own proportions, the sound switch"},
                      Shot{"main_shop", "--scene Main --frames 120 --click-from 90 --click ShopButton",
                           "the car shop over the level waiting for its start"},
                      Shot{"main_settings", "--scene Main --frames 120 --click-from 90 --click SettingButton",
                           "the settings panel over the paused level"},
                      Shot{"main_graded_release", "--scene Main --frames 305 --autoplay",
                           "just after a release: its grade at the car"},
                      Shot{"main_count_in", "--scene Main --frames 320 --autoplay --click-from 280 --click PauseButton --click ResumeButton",
                           "paused and resumed: the count-in before the run goes on"},
                      Shot{"main_endless", "--scene Main --endless --frames 500 --autoplay", "an endless run with its score"},
                      Shot{"main_crash_result", "--scene Main --frames 1000 --tap",
                           "the result panel of a crash: CRASHED, how far the run got, revive, retry and home"}),
    [](const ::testing::TestParamInfo<Shot>& i) { return std::string(i.param.name); });

// Around the runs. The menu needs a player who has opened the level scene once (else it sends
// them straight into level 1), which a short headless run makes.
constexpr const char* kPlayedOnce = "play --headless --frames 5";
INSTANTIATE_TEST_SUITE_P(
    FrontEnd, ScreenshotTest,
    ::testing::Values(Shot{"loading", "--scene Loading --frames 60", "the title, its glow and the loading dots"},
                      Shot{"menu_daily_reward", "--scene Menu --frames 90", "the daily reward panel over the menu",
                           kPlayedOnce},
                      Shot{"menu", "--scene Menu --frames 90 --click LaterButton",
                           "the level list with locks and stars, the menu's buttons", kPlayedOnce},
                      Shot{"menu_scrolled", "--scene Menu --frames 120 --click LaterButton --wheel -4",
                           "the level list scrolled down by the mouse wheel: locked levels with their padlocks", kPlayedOnce},
                      Shot{"menu_calibrate", "--scene Menu --frames 120 --click LaterButton --click SettingsButton --click CalibrateButton",
                           "the offset calibration over the settings panel", kPlayedOnce},
                      Shot{"menu_shop", "--scene Menu --frames 120 --click LaterButton --click ShopButton",
                           "the car shop: the car in use ringed, the others locked with prices", kPlayedOnce},
                      Shot{"menu_shop_refused", "--scene Menu --frames 100 --click LaterButton --click ShopButton --click RandomCarButton",
                           "RANDOM CAR without the coins: the notice says how many more are needed", kPlayedOnce},
                      Shot{"menu_unlock_prompt", "--scene Menu --frames 120 --click LaterButton --click LevelPlay5",
                           "a locked level asks: watch an advert to unlock?", kPlayedOnce},
                      Shot{"menu_settings", "--scene Menu --frames 100 --click LaterButton --click SettingsButton",
                           "the settings panel over the menu: sound, volumes, offset and calibrate, marks, comfort", kPlayedOnce},
                      Shot{"menu_download_failed", "--scene Menu --frames 200 --click LaterButton --click LevelPlay5 --click WatchAdvertButton",
                           "the download view over the dimmed menu: the download failed, RETRY, PLAY off", kPlayedOnce, "refused"},
                      Shot{"menu_downloading", "--scene Menu --frames 200 --click LaterButton --click LevelPlay5 --click WatchAdvertButton",
                           "the download view: half the song in, PLAY off; the card says DOWNLOADING", kPlayedOnce, "stalled"},
                      // The transfer runs in real time beside frames that run as fast as they can: 400
                      // frames after the advert leave it seconds even on a loaded machine.
                      Shot{"menu_download_ready", "--scene Menu --frames 500 --click LaterButton --click LevelPlay5 --click WatchAdvertButton",
                           "the download view: the song is in, READY TO PLAY, PLAY on", kPlayedOnce, "whole"},
                      Shot{"tutorial", "--scene Tutorial --frames 60", "the tutorial road, the car and its prompt"}),
    [](const ::testing::TestParamInfo<Shot>& i) { return std::string(i.param.name); });

}  // namespace
