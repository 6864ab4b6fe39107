// The grade of a release shows at the car, as a word in its colour, for half a second.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "hud/ReleaseMarks.h"

namespace {

TEST(ReleaseMarks, EachGradeHasItsWordAndAColourOfItsOwn) {
    std::set<std::string> words;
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
            seen = true;
            ++shownFrames;
        }
        return !(seen && !showing);  // until the first mark has gone
    };
    runLevel(o);
    engine::log::setStderrEnabled(true);
    EXPECT_TRUE(seen);
    EXPECT_EQ(text, "PERFECT");
    EXPECT_NEAR(shownFrames, 30, 2);
}

}  // namespace
