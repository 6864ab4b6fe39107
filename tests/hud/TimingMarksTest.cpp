// Early / late marks and the result panel's histogram of coin errors.
#include <gtest/gtest.h>

#include <cmath>

#include "ScopedSetting.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Settings.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "hud/TimingHistogram.h"
#include "hud/TimingMarks.h"

namespace {

// Tests the text and binning functions on bare millisecond errors, then joins both components in a
// small world built by hand. There each coin's error goes to TimingMarks, which keeps it and puts
// up a label if it is off the beat. TimingHistogram reads the kept errors from that same object
// when its panel is activated, so the tests feed the coins first and show the panel afterwards.
TEST(TimingMarks, MarkTextSaysEarlyOrLateOnlyPastTheBeatWindow) {
    struct Case {
        double ms;
        // The window includes its edge: 22.5 ms either way gives no text, while 22.6 does and
        // rounds to 23. The sign turns into the word, so -31.4 reads "early 31 ms".
        const char* text;
    } cases[] = {{0, ""},         {22.5, ""},          {-22.5, ""},         {22.6, "late 23 ms"},
                 {-31.4, "early 31 ms"}, {140, "late 140 ms"}, {std::nan(""), ""}};
    for (const Case& c : cases) EXPECT_EQ(TimingMarks::MarkText(c.ms), c.text) << c.ms;
}

TEST(TimingHistogram, BinsAreFifteenMillisecondsCentredOnTheBeatAndTheEndsTakeTheRest) {
    // The middle bar holds -7.5..7.5 ms, the three middle ones the beat window; -200 and -52.6
    // count in the earliest bar, 300 in the latest; a NaN nowhere.
    auto bins = TimingHistogram::Bins({-200, -52.6, -22.4, -7.6, 0, 7.4, 7.6, 22.6, 300, std::nan("")});
    // Nine bars of 15 ms span -67.5 to 67.5: -22.4 and -7.6 share bar 3, 0 and 7.4 bar 4, and 22.6
    // falls in bar 6. The counts add up to 9 for ten values, as the NaN is left out.
    EXPECT_EQ(bins, (std::array<int, TimingHistogram::kBins>{2, 0, 0, 2, 2, 1, 1, 0, 1}));
}

class TimingMarksInAWorld : public ::testing::Test {
protected:
    TimingMarksInAWorld() {
        engine::GameObject& hud = world.createObject("HUD");
        hud.addComponent<engine::RectTransform>();
        marks = &hud.addComponent<TimingMarks>();
        marks->markParent = &hud.transform();
        marks->markTemplate = [](engine::GameObject& go) {
            go.setName("TimingMark");
            go.addComponent<engine::RectTransform>();
            go.addComponent<engine::ui::TextLabel>();
        };
        panel = &world.createObject("Panel");
        engine::GameObject& area = world.createObject("Area", &panel->transform());
        auto& rect = area.addComponent<engine::RectTransform>();
        rect.sizeDelta = {450, 90};
        histogram = &panel->addComponent<TimingHistogram>();
        histogram->source = marks;
        histogram->area = &rect;
        histogram->caption = &panel->addComponent<engine::ui::TextLabel>();
        // Hidden until a test has fed its coins; activating it fills the histogram at once, with
        // no frame needed in between.
        panel->setActive(false);
        driver.runFrame();
    }
    int marksShown() const {
        int n = 0;
        // The histogram's caption is a TextLabel too, so marks are told apart by the name the
        // template gives them.
        for (auto* label : world.findObjectsOfType<engine::ui::TextLabel>())
            if (label->gameObject().name() == "TimingMark") ++n;
        return n;
    }

    engine::World world;
    // Holds the world by reference, so it must be declared after it.
    engine::HeadlessDriver driver{world};
    TimingMarks* marks = nullptr;
    engine::GameObject* panel = nullptr;
    TimingHistogram* histogram = nullptr;
};

TEST_F(TimingMarksInAWorld, AnOffBeatCoinShowsOneMarkThatGoesAndEveryCoinIsKept) {
    // Within the window, so no mark appears, yet the error is kept and counted below.
    marks->CoinEaten(5);
    EXPECT_EQ(marksShown(), 0);
    marks->CoinEaten(-40);
    driver.runFrame();
    ASSERT_EQ(marksShown(), 1);
    engine::ui::TextLabel* label = nullptr;
    for (auto* l : world.findObjectsOfType<engine::ui::TextLabel>())
        if (l->gameObject().name() == "TimingMark") label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "early 40 ms");
    marks->CoinEaten(30);  // replaces the mark still up
    driver.runFrame();
    EXPECT_EQ(marksShown(), 1);
    driver.runSeconds(1);
    EXPECT_EQ(marksShown(), 0);
    EXPECT_EQ(marks->errorsMs(), (std::vector<double>{5, -40, 30}));

    panel->setActive(true);
    // Bars holding at least one coin: -40 falls in bar 1, 5 in bar 4 and 30 in bar 6.
    EXPECT_EQ(histogram->barCount(), 3);
    EXPECT_EQ(histogram->caption->text, "coins on the beat 1 / 3   early 1   late 1");
}

TEST_F(TimingMarksInAWorld, TheSettingTurnsTheMarksOffButNotTheHistogram) {
    ScopedSetting off("hud.timingMarks", "false");
    // Called by hand after the override, so the marks take up the changed setting.
    marks->onStart();
    marks->CoinEaten(60);
    driver.runFrame();
    EXPECT_EQ(marksShown(), 0);
    panel->setActive(true);
    // The coin at 60 ms showed no mark but still fills one bar, the last.
    EXPECT_EQ(histogram->barCount(), 1);
}

}  // namespace
