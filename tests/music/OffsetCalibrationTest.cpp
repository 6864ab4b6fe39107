// The offset calibration: the median of the tap errors after the first four, its spread, taps
// from the scripted pointer on the click track, and the calibrate command writing the setting.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AudioSource.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "music/CalibrationPanel.h"
#include "music/OffsetCalibration.h"

using engine::HeadlessDriver;
using engine::World;

// The offset is the applied value plus the median of the errors left after the discard. The spread
// is the distance between the quartiles, interpolated between neighbours: 10, 20, 30, 40 has
// quartiles 17.5 and 32.5, so the spread is 15. For -12, -10, -8 with 30 already applied, the
// offset is 30 - 10 = 20. With no tap kept, the applied offset is returned with a spread of 0.
TEST(OffsetCalibrationTest, MedianOfTheKeptTapsOnTopOfTheAppliedOffset) {
    struct Case {
        const char* what;
        std::vector<double> errors;
        int discard;
        double applied;
        double offset, spread;
        int taps;
    };
    const Case cases[] = {
        {"odd count: the middle one; wild first taps dropped", {-200, 180, 90, -90, 30, 10, 20, 40, 50}, 4, 0, 30, 20, 5},
        {"even count: between the two middle ones", {0, 0, 0, 0, 10, 40, 20, 30}, 4, 0, 25, 15, 4},
        {"a stray tap does not pull the median", {0, 0, 0, 0, 20, 21, 22, 23, 240}, 4, 0, 22, 2, 5},
        {"early taps and an offset already applied", {0, 0, 0, 0, -12, -10, -8}, 4, 30, 20, 2, 3},
        {"nothing kept: the applied offset stays", {5, 6}, 4, 12, 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = OffsetCalibration::Evaluate(c.errors, c.discard, c.applied);
        EXPECT_DOUBLE_EQ(r.offsetMs, c.offset);
        EXPECT_DOUBLE_EQ(r.spreadMs, c.spread);
        EXPECT_EQ(r.taps, c.taps);
    }
}

TEST(OffsetCalibrationTest, ScriptedTapsOnTheClickTrackGiveTheirMedian) {
    // 60 frames a second: a tap is seen in the frame that ends at its time, so taps land on the
    // sixtieths; 2 frames late is 33.3 ms, 3 frames 50 ms.
    World world;
    HeadlessDriver driver(world, 1.0f / 60);
    auto& go = world.createObject("Calibration");
    auto& calibration = go.addComponent<OffsetCalibration>();
    calibration.clicks = &go.addComponent<engine::AudioSource>();
    // Keeps this run from writing its measured offset to the settings.
    calibration.storeSetting = false;
    OffsetCalibration::Result seen;
    calibration.finished = [&](const OffsetCalibration::Result& r) { seen = r; };
    calibration.Begin();
    EXPECT_TRUE(calibration.clicks->isPlaying());
    // Frames late (negative: early) per tap; the first four are way off.
    const int late[] = {-9, 8, 12, -6, 2, 3, 2, 3, 2, 3, 3, 2, 3, 3, 2, -1};
    for (int k = 0; k < 16; ++k) {
        // Clicks come every 30 frames, half a second, with the first at 0.5 s. The 1 is subtracted
        // because frame n ends at (n + 1) / 60 s: the first tap, 9 frames early, goes to frame 20,
        // which ends at 21/60 s. No value here is negative, so the cast is harmless.
        uint64_t frame = static_cast<uint64_t>(30 * (k + 1) + late[k] - 1);
        driver.pointer().pressAt(frame, {0, 0});
        driver.pointer().releaseAt(frame + 1);
    }
    // The last tap falls in frame 478, so 600 frames leave room for the calibration to finish.
    ASSERT_TRUE(driver.runUntil([&] { return calibration.result().has_value(); }, 600));
    // Kept: 2,3,2,3,2,3,3,2,3,3,2,-1 frames: median between 2 and 3 frames (41.7 ms).
    EXPECT_NEAR(seen.offsetMs, 2.5 * 1000 / 60, 0.01);
    // Sorted, the kept taps are -1, five 2s and six 3s. The quartiles are 2 and 3 frames, so the
    // spread is one frame and the stray -1 has no effect.
    EXPECT_NEAR(seen.spreadMs, 1000.0 / 60, 0.01);
    EXPECT_EQ(seen.taps, 12);
    EXPECT_FALSE(calibration.running());
    EXPECT_FALSE(calibration.clicks->isPlaying());
}

namespace {

namespace fs = std::filesystem;

// Runs the real executable in a temporary folder of its own, which holds its data, its settings
// and its captured output.
struct CalibrateCommand : ::testing::Test {
    fs::path dir;
    CalibrateCommand() {
        std::string pattern = (fs::temp_directory_path() / "beatsling-calibrate-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string must be writable and holds the real
        // folder name afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir = pattern;
    }
    ~CalibrateCommand() override {
        std::error_code ec;
        // The error_code overload does not throw on a failed removal, which matters inside a
        // destructor.
        fs::remove_all(dir, ec);
    }
    std::string slurp(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int run(const std::string& args) const {
        // The command passes through a shell. Paths are quoted here, but args is inserted as it
        // stands, so callers must quote their own lists.
        std::string cmd = "cd '" + dir.string() + "' && BEATSLING_DATA_FOLDER='" + (dir / "data").string() +
                          "' BEATSLING_SETTINGS='" + (dir / "settings.json").string() + "' '" + BEATSLING_EXE +
                          "' calibrate " + args + " >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code. A process that did not exit
        // normally, for instance one killed by a signal, gives -1.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

}  // namespace

TEST_F(CalibrateCommand, HeadlessScriptedTapsPrintTheResultAndWriteTheSetting) {
    std::ofstream(dir / "settings.json") << R"({"window": {"width": 600}})";
    ASSERT_EQ(run("--headless --taps 8 --tap-errors-ms '-120,150,80,10,24,-6,40,31'"), 0) << slurp("err.txt");
    auto out = nlohmann::json::parse(slurp("out.txt"));
    EXPECT_DOUBLE_EQ(out["offsetMs"].get<double>(), 27.5);  // kept -6, 24, 31, 40
    // The quartiles of -6, 24, 31, 40 are -6 + 0.75 * 30 = 16.5 and 31 + 0.25 * 9 = 33.25.
    EXPECT_DOUBLE_EQ(out["spreadMs"].get<double>(), 16.75);  // 33.25 - 16.5
    EXPECT_EQ(out["taps"], 4);
    auto settings = nlohmann::json::parse(slurp("settings.json"));
    EXPECT_DOUBLE_EQ(settings["audio"]["offsetMs"].get<double>(), 27.5);
    EXPECT_EQ(settings["window"]["width"], 600);  // the rest of the file kept
}

TEST_F(CalibrateCommand, BadScriptsAreRefusedAndNothingIsWritten) {
    std::ofstream(dir / "settings.json") << "{}";
    EXPECT_EQ(run("--headless --taps 8 --tap-errors-ms '1,2,3'"), 2);
    EXPECT_NE(slurp("err.txt").find("gives 3 taps"), std::string::npos) << slurp("err.txt");
    // The count is right this time, so it is the unreadable entry that gets refused, and the
    // message quotes it.
    EXPECT_EQ(run("--headless --taps 5 --tap-errors-ms '1,2,x,4,5'"), 2);
    EXPECT_NE(slurp("err.txt").find("\"x\""), std::string::npos) << slurp("err.txt");
    EXPECT_EQ(run("--taps 3"), 2);
    // Compared as text, so even a rewrite with the same meaning but other spacing would fail.
    EXPECT_EQ(slurp("settings.json"), "{}");
}

// Taps that were not on the clicks (the kept ones spread over 40 ms) give no offset: the command
// says so and to try again, the settings file keeps what it had, and the panel says the same.
TEST_F(CalibrateCommand, TapsSpreadOverFortyMillisecondsAreRefusedAndNothingIsStored) {
    std::ofstream(dir / "settings.json") << R"({"audio": {"offsetMs": 12}})";
    // Kept: 200, -150, 90, -60, 180, -210 (interquartile range well over 40 ms).
    EXPECT_EQ(run("--headless --taps 10 --tap-errors-ms '0,0,0,0,200,-150,90,-60,180,-210'"), 1);
    EXPECT_NE(slurp("err.txt").find("(more than 40 ms): nothing was stored; try again"), std::string::npos)
        << slurp("err.txt");
    EXPECT_EQ(slurp("out.txt"), "");
    EXPECT_EQ(nlohmann::json::parse(slurp("settings.json"))["audio"]["offsetMs"], 12);

    OffsetCalibration::Result refused;
    refused.refused = true;
    refused.spreadMs = 229;
    EXPECT_EQ(CalibrationPanel::ResultLine(refused), "taps too uneven (spread 229 ms): try again");
}
