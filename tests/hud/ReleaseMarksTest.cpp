// The grade of a release shows at the car, as a word in its colour, for half a second.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>
#include <string>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "hud/ReleaseHistogram.h"
#include "hud/ReleaseMarks.h"

namespace {

// Checks how release grades are shown, from the mark's word and colour, through its life in a real
// run, to the histogram. The run is played by the autopilot and the mark is followed frame by
// frame through its label. The histogram gets hand-made judgements, first singly and then
// together.
TEST(ReleaseMarks, EachGradeHasItsWordAndAColourOfItsOwn) {
    std::set<std::string> words;
    // A set drops duplicates, so five entries from five grades mean that none is shared. Alpha is
    // not compared.
    std::set<std::tuple<float, float, float>> colours;
    for (ReleaseGrade g : {ReleaseGrade::perfect, ReleaseGrade::great, ReleaseGrade::good, ReleaseGrade::early, ReleaseGrade::late}) {
        words.insert(ReleaseMarks::MarkText(g));
        engine::Color c = ReleaseMarks::MarkColor(g);
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(words.size(), 5u);
    EXPECT_EQ(colours.size(), 5u);
    EXPECT_EQ(ReleaseMarks::MarkText(ReleaseGrade::perfect), "PERFECT");
}

TEST(ReleaseMarks, TheAutopilotsFirstReleaseShowsPerfectForHalfASecond) {
    TestDataFolder data;
    engine::log::setStderrEnabled(false);
    LevelRunOptions o;
    o.startup = false;
    int shownFrames = 0;
    std::string text;
    bool seen = false;
    o.afterFrame = [&](engine::World& world) {
        // The mark that shows a grade (the template's own make-up may stand blank).
        bool showing = false;
        for (auto* label : world.findObjectsOfType<engine::ui::TextLabel>())
            if (label->gameObject().name() == "ReleaseMark" && !label->text.empty()) {
                showing = true;
                text = label->text;
            }
        if (showing) {
            // Stays true once set, so the run goes on through the frames before the first mark and
            // ends only when a mark has come and gone.
            seen = true;
            ++shownFrames;
        }
        return !(seen && !showing);  // until the first mark has gone
    };
    runLevel(o);
    engine::log::setStderrEnabled(true);
    EXPECT_TRUE(seen);
    EXPECT_EQ(text, "PERFECT");
    // Half a second at 60 frames a second is 30 frames, with 2 either way for the frames where the
    // mark comes and goes.
    EXPECT_NEAR(shownFrames, 30, 2);
}

TEST(ReleaseHistogram, EachReleaseCountsInItsGradesBarOnItsSideOfTheMoment) {
    struct Case {
        double ms;
        ReleaseGrade grade;
        int bar;
    };
    // The sign of the error picks the side and the grade the distance from the middle: good is bar
    // 1 at -60 ms and bar 5 at 60 ms. Perfect is not split, so -5 and 5 share bar 3.
    const Case cases[] = {{-120, ReleaseGrade::early, 0}, {-60, ReleaseGrade::good, 1}, {-30, ReleaseGrade::great, 2},
                          {-5, ReleaseGrade::perfect, 3},  {5, ReleaseGrade::perfect, 3}, {30, ReleaseGrade::great, 4},
                          {60, ReleaseGrade::good, 5},     {120, ReleaseGrade::late, 6}};
    std::vector<ReleaseJudgement> judged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        ReleaseJudgement j;
        j.errorMs = c.ms;
        j.grade = c.grade;
        // One judgement at a time, so a failure names the error that went to the wrong bar.
        const auto one = ReleaseHistogram::Bins({j});
        EXPECT_EQ(one[static_cast<size_t>(c.bar)], 1);
        judged.push_back(j);
    }
    const auto all = ReleaseHistogram::Bins(judged);
    EXPECT_EQ(all, (std::array<int, ReleaseHistogram::kBins>{1, 1, 1, 2, 1, 1, 1}));
    // The caption adds both sides of a grade together: great 2 is the one at -30 ms and the one at
    // 30 ms.
    EXPECT_EQ(ReleaseHistogram::Caption(judged), "releases  perfect 2  great 2  good 2  early 1  late 1");
    // Without releases the caption is empty, not a row of zeros.
    EXPECT_EQ(ReleaseHistogram::Caption({}), "");
}

}  // namespace
