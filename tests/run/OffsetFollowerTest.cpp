// The offset that follows the player: which runs count, when the result panel asks, and that its
// yes moves the audio offset by the suggestion and starts the count afresh.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "TestSettingsFile.h"
#include "autoplay/LevelRun.h"
#include "common/ProgressKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "run/OffsetFollower.h"

namespace {

using namespace offset_follow;

TEST(OffsetFollow, ARunCountsWhenItsReleasesLieCloseAndFiveRunsSayHowFarToMove) {
    struct RunCase {
        std::vector<double> errors;
        std::optional<double> median;
    } runs[] = {
        {{10, 12, 14}, std::nullopt},                                // too few releases to tell
        {{-40, -20, 0, 20, 40, 60}, std::nullopt},                   // spread 40 ms: not a tight run
        {{14, 15, 16, 13, 17, 15, 90}, 15},                          // one stray release does not spread it
        {{-12, -12, -11, -13, -12, -12}, -12},
    };
    for (const RunCase& c : runs) EXPECT_EQ(tightRunMedian(c.errors), c.median);

    struct ShiftCase {
        std::vector<double> medians;
        std::optional<double> shift;
    } shifts[] = {
        {{14, 14, 14, 14}, std::nullopt},           // four runs are not five
        {{14, 14, 14, 14, 14}, 14},
        {{14, -3, 15, 2, 12}, 12},                  // the median of the five
        {{9, 10, 10, 8, 10}, std::nullopt},         // within 10 ms of zero
        {{-30, -30, -30, -30, -11, -20}, -30},      // the last five of six
        {{-30, -30, 0, 0, 0, 0}, std::nullopt},
    };
    for (const ShiftCase& c : shifts) EXPECT_EQ(suggestedShift(c.medians), c.shift);

    EXPECT_EQ(writeHistory({1, 2.25, -3, 4, 5, 6.5}), "2.2,-3.0,4.0,5.0,6.5");
    EXPECT_EQ(readHistory("2.2,-3.0,4.0"), (std::vector<double>{2.2, -3.0, 4.0}));
    EXPECT_TRUE(readHistory("2.2,zz").empty());
    EXPECT_TRUE(readHistory("").empty());
    EXPECT_EQ(promptText(14.4), "YOUR TIMING IS 14 MS LATE: ADJUST THE OFFSET?");
    EXPECT_EQ(promptText(-21.6), "YOUR TIMING IS 22 MS EARLY: ADJUST THE OFFSET?");
}

class OffsetPromptTest : public ::testing::Test {
protected:
    OffsetPromptTest() { engine::log::setStderrEnabled(false); }
    ~OffsetPromptTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
    TestSettingsFile settingsFile;
};

TEST_F(OffsetPromptTest, TheFifthLateRunAsksAndAdjustMovesTheOffset) {
    // Four late runs kept already; the autopilot's moves with every release 20 ms late make the fifth.
    LevelRunOptions o;
    o.startup = false;
    o.level = 1;
    RunResult pilot = runLevel(o);
    for (InputMove& m : pilot.moves)
        if (m.kind == InputMove::Kind::Release && m.songTime > 0) m.songTime += 0.020;
    o.inputMoves = pilot.moves;
    auto& store = engine::PreferenceStore::get();
    for (bool adjust : {false, true}) {
        SCOPED_TRACE(adjust ? "adjust" : "not now");
        store.setString(ProgressKeys::RELEASE_MEDIANS, "18.0,19.5,21.0,20.0");
        std::string asked;
        bool pressed = false;
        o.afterFrame = [&](engine::World& world) {
            engine::GameObject* prompt = world.find("OffsetPrompt");
            if (!prompt || !prompt->activeInHierarchy() || pressed) return true;
            asked = world.find("OffsetPromptText")->getComponent<engine::ui::TextLabel>()->text;
            world.find(adjust ? "OffsetAdjustButton" : "OffsetKeepButton")->getComponent<engine::ui::Button>()->click();
            pressed = true;
            EXPECT_FALSE(prompt->activeInHierarchy());
            return true;
        };
        const RunResult late = runLevel(o);
        ASSERT_GT(late.releases.medianMs, 10);
        EXPECT_EQ(asked, promptText(*suggestedShift(readHistory("18.0,19.5,21.0,20.0," + writeHistory({late.releases.medianMs})))));
        EXPECT_NE(asked.find("MS LATE"), std::string::npos) << asked;
        if (adjust) {
            EXPECT_GT(engine::Settings::get().getNumber("audio.offsetMs"), 10);
            EXPECT_NE(settingsFile.text().find("offsetMs"), std::string::npos) << settingsFile.text();
            EXPECT_EQ(store.getString(ProgressKeys::RELEASE_MEDIANS), "") << "the count starts afresh";
        } else {
            EXPECT_EQ(engine::Settings::get().getNumber("audio.offsetMs"), 0);
            EXPECT_EQ(readHistory(store.getString(ProgressKeys::RELEASE_MEDIANS)).size(), 5u);
        }
    }
    // A practice run neither counts nor asks.
    store.setString(ProgressKeys::RELEASE_MEDIANS, "18.0,19.5,21.0,20.0");
    o.practice = LevelRunOptions::Practice{0, 1.0f};
    bool askedInPractice = false;
    o.afterFrame = [&](engine::World& world) {
        engine::GameObject* prompt = world.find("OffsetPrompt");
        askedInPractice = askedInPractice || (prompt && prompt->activeInHierarchy());
        return true;
    };
    runLevel(o);
    EXPECT_FALSE(askedInPractice);
    EXPECT_EQ(store.getString(ProgressKeys::RELEASE_MEDIANS), "18.0,19.5,21.0,20.0");
}

}  // namespace
