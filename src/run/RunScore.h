// The score of one run and what it keeps: the coin balance (each coin eaten is added to the
// store), the points (one a second while the scene lives), the stars, and at the run's end the
// level's result or the endless high score; each is shown on the HUD as it changes. Owned by the
// run controller, whose world and routines it uses.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "hud/LosePanel.h"

#include <vector>

enum class ReleaseGrade;

class RunScore {
public:
    explicit RunScore(engine::Behaviour& run) : run_(run) {}

    // The coin balance: every change is shown, and setCoin saves it at once.
    int coin() const { return coin_; }
    void setCoin(int value);
    // Shows `value` as the balance without saving it (the store already holds it).
    void showCoin(int value);
    void SaveCoin();
    // The start of the scene: the stored balance is shown.
    void LoadCoin();
    // One coin more, added to what the store holds, not written as a total: a total read at the
    // start would overwrite coins another copy of the game saved since.
    void TakeCoin();
    // Coins taken in this run.
    int runCoins() const { return runCoins_; }

    int point() const { return point_; }
    void setPoint(int value);
    // Counts a point a second for the whole scene, before the car moves and after the run ends;
    // a paused game holds it. Started on the run controller.
    engine::Routine PointsRoutine();

    int starsGet() const { return starsGet_; }
    // One star more, shown on the HUD after `time` seconds; the new count.
    int AddStar(float time);

    // A release's grade: the run's accuracy (mean credit, 0..100) and combo (longest run of
    // releases graded good or better) follow.
    void TakeRelease(ReleaseGrade grade);
    double accuracy() const;
    int releases() const { return releases_; }
    int combo() const { return bestStreak_; }
    // Set by SaveDataGame when this run beat the level's stored best.
    bool newBestAccuracy() const { return newBestAccuracy_; }
    bool newBestCombo() const { return newBestCombo_; }

    // The run's grades and the level's bests as the store holds them now (after SaveDataGame).
    RunEnd::Grades Grades(int level) const;

    // The run's end in endless mode: a score above the stored high score is stored, sent and shown;
    // the most coins and the best accuracy of an endless run are kept beside it when beaten.
    void SaveHighScore();
    bool newHighScore() const { return newHighScore_; }
    bool newBestCoins() const { return newBestCoins_; }
    // In level mode: the level's first win is sent once, its best stars stored and shown on
    // `panel`; its best accuracy and combo stored when this run beat them.
    void SaveDataGame(int level, LosePanel* panel);

private:
    engine::World& world() const { return run_.world(); }

    engine::Behaviour& run_;
    int coin_ = 0;
    int runCoins_ = 0;
    bool newHighScore_ = false, newBestCoins_ = false;
    int point_ = 0;
    int starsGet_ = 0;
    int releases_ = 0, credit_ = 0, streak_ = 0, bestStreak_ = 0;
    bool newBestAccuracy_ = false, newBestCombo_ = false;
};
