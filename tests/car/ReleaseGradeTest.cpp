// Releases graded against their ideal moment (the heading lined up with the bend's exit): the
// windows by the error's size, the credit toward accuracy, the autopilot's own runs (all on the
// moment), and the same runs with every release moved later by a known time, graded by it.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "car/ReleaseJudge.h"
#include "engine/Log.h"

namespace {

TEST(ReleaseGrade, WindowsBySizeOfTheErrorAndTheirCredit) {
    struct Case {
        double ms;
        ReleaseGrade grade;
        int credit;
    };
    const Case cases[] = {{0, ReleaseGrade::perfect, 100},  {22.5, ReleaseGrade::perfect, 100},
                          {-22.5, ReleaseGrade::perfect, 100}, {22.6, ReleaseGrade::great, 70},
                          {-45, ReleaseGrade::great, 70},   {45.1, ReleaseGrade::good, 40},
                          {-90, ReleaseGrade::good, 40},    {90.1, ReleaseGrade::late, 0},
                          {-90.1, ReleaseGrade::early, 0},  {-400, ReleaseGrade::early, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(gradeRelease(c.ms), c.grade);
        EXPECT_EQ(releaseCredit(gradeRelease(c.ms)), c.credit);
    }
    // Widened 1.5x: 30 ms is perfect, 130 ms good.
    EXPECT_EQ(gradeRelease(30, ReleaseWindows{}.widened(1.5)), ReleaseGrade::perfect);
    EXPECT_EQ(gradeRelease(-130, ReleaseWindows{}.widened(1.5)), ReleaseGrade::good);
    EXPECT_STREQ(releaseGradeName(ReleaseGrade::early), "early");
}

class ReleaseRunTest : public ::testing::Test {
protected:
    ReleaseRunTest() { engine::log::setStderrEnabled(false); }
    ~ReleaseRunTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST_F(ReleaseRunTest, TheAutopilotReleasesOnTheMomentAndALateHandIsGradedByHowLate) {
    for (int level : {1, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelRunOptions o;
        o.startup = false;
        o.level = level;
        const RunResult pilot = runLevel(o);
        ASSERT_EQ(pilot.outcome, RunOutcome::Won);
        const ReleaseSummary& r = pilot.releases;
        ASSERT_GT(r.count, 10);
        EXPECT_EQ(r.count, r.perfect + r.great + r.good + r.early + r.late);
        EXPECT_GE(r.perfect, 0.95 * r.count);
        EXPECT_GE(pilot.accuracy, 95.0);
        EXPECT_LE(pilot.accuracy, 100.0);
        EXPECT_EQ(pilot.combo, r.count);
        EXPECT_NEAR(r.medianMs, 0, 10);

        // Every release moved by a known time, every press where it was: graded by the hand's own
        // moment, not the frame that saw it.
        struct Shift {
            double ms;
            ReleaseGrade grade;
        };
        for (const Shift shift : {Shift{30, ReleaseGrade::great}, Shift{-60, ReleaseGrade::good},
                                  Shift{1e3 * 2.0 / 60.0, ReleaseGrade::great}}) {
            SCOPED_TRACE("shift " + std::to_string(shift.ms) + " ms");
            std::vector<InputMove> moved = pilot.moves;
            for (size_t i = 2; i < moved.size(); ++i)
                if (moved[i].kind == InputMove::Kind::Release) moved[i].songTime += shift.ms / 1e3;
            o.inputMoves = moved;
            const RunResult run = runLevel(o);
            ASSERT_GT(run.releases.count, 10);
            EXPECT_NEAR(median(run.releaseErrorsMs), shift.ms, 2.0);
            const int graded = shift.grade == ReleaseGrade::great ? run.releases.great : run.releases.good;
            EXPECT_GE(graded, 0.9 * run.releases.count);
            if (shift.ms > 0) EXPECT_EQ(run.releases.early, 0);
            EXPECT_LT(run.accuracy, pilot.accuracy);
        }
    }
}

}  // namespace
