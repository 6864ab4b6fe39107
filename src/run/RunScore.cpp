/*
 * Tallies a run's coins, points, stars and release grades, shows the first three on the HUD when
 * one exists, and writes results to the preference store. Outside practice runs, coins reach the
 * store as they are taken, whereas bests wait for SaveHighScore or SaveDataGame, which each act in
 * their own play type. Those two compare the tallies with the stored bests and raise the new-best
 * flags; Grades copies the accuracy and combo flags, so it belongs after the saving.
 */
#include "run/RunScore.h"

#include <algorithm>
#include <cmath>

#include "car/ReleaseJudge.h"

#include "ads/GameAnalytics.h"
#include "common/PlayAssist.h"
#include "common/ProgressKeys.h"
#include "common/TagsAndKeys.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "frontend/OwnSongRun.h"
#include "frontend/RunChoice.h"
#include "hud/LosePanel.h"
#include "hud/UIManager.h"

void RunScore::showCoin(int value) {
    coin_ = value;
    if (auto* hud = UIManager::of(world())) hud->SetCoinText(value);
}

void RunScore::setCoin(int value) {
    showCoin(value);
    SaveCoin();
}

void RunScore::SaveCoin() { world().preferences().setInt(TagsAndKeys::COIN_SAVE, coin_); }

void RunScore::LoadCoin() { showCoin(static_cast<int>(world().preferences().getInt(TagsAndKeys::COIN_SAVE))); }

void RunScore::TakeCoin() {
    ++runCoins_;
    // A practice run's coins are shown, not kept.
    if (RunChoice::of(world()).keepsNothing()) {
        showCoin(coin_ + 1);
        return;
    }
    // Shows what addInt returns rather than coin_ + 1, so the HUD follows the stored balance.
    showCoin(static_cast<int>(world().preferences().addInt(TagsAndKeys::COIN_SAVE, 1)));
}

void RunScore::setPoint(int value) {
    point_ = value;
    if (auto* hud = UIManager::of(world())) hud->SetPointText(value);
}

engine::Routine RunScore::PointsRoutine() {
    // The loop has no exit of its own, so counting lasts as long as the routine is kept running.
    while (true) {
        co_await engine::Wait(1);
        setPoint(point() + 1);
    }
}

int RunScore::AddStar(float time) {
    starsGet_ += 1;
    if (auto* hud = UIManager::of(world())) hud->SetStarGet(starsGet_, time);
    return starsGet_;
}

void RunScore::SaveHighScore() {
    if (RunChoice::of(world()).playType != PlayType::endless || RunChoice::of(world()).keepsNothing()) return;
    auto& store = world().preferences();
    if (play_assist::on(world())) return;
    // Each best is its own: a run may take the most coins without the most points.
    if (store.getInt(ProgressKeys::BEST_ENDLESS_COINS) < runCoins_) {
        store.setInt(ProgressKeys::BEST_ENDLESS_COINS, runCoins_);
        newBestCoins_ = true;
    }
    if (releases_ > 0) {
        // Accuracy is kept as whole tenths, so 83.33 is stored as 833 and compared in that form.
        const int tenths = static_cast<int>(std::lround(accuracy() * 10));
        // The key check lets a first accuracy of 0 be stored, which a comparison with a missing
        // key's 0 would turn away.
        if (!store.hasKey(ProgressKeys::BEST_ENDLESS_ACCURACY) || store.getInt(ProgressKeys::BEST_ENDLESS_ACCURACY) < tenths) {
            store.setInt(ProgressKeys::BEST_ENDLESS_ACCURACY, tenths);
            newBestAccuracy_ = true;
        }
    }
    // Checked last because it returns: coins and accuracy above are kept even when the points fall
    // short. An equal score is not a new record.
    if (point() <= store.getInt(TagsAndKeys::HIGH_SCORE)) return;
    store.setInt(TagsAndKeys::HIGH_SCORE, point());
    newHighScore_ = true;
    GameAnalytics::Instance(world()).LogEvent("new_highscore");
    if (auto* hud = UIManager::of(world())) hud->ShowNewHighScore();
}

void RunScore::SaveDataGame(int level, LosePanel* panel) {
    if (RunChoice::of(world()).playType != PlayType::level) return;
    if (RunChoice::of(world()).keepsNothing()) {
        if (panel) panel->SetStars(starsGet_);
        return;
    }
    // A song of the player's own keeps its best under its own key, no level's.
    if (RunChoice::of(world()).ownSong) {
        if (panel) panel->SetStars(starsGet_);
        if (releases_ > 0 && !play_assist::on(world())) OwnSongRun::of(world()).keepBest(world(), accuracy());
        return;
    }
    auto& store = world().preferences();
    const std::string firstWin = ProgressKeys::firstWinLevel(level);
    if (!store.hasKey(firstWin)) {
        GameAnalytics::Instance(world()).LogEvent(firstWin);
        store.setInt(firstWin, 1);
    }
    const std::string starsKey = ProgressKeys::levelStars(level);
    if (store.getInt(starsKey) < starsGet_) store.setInt(starsKey, starsGet_);
    if (panel) panel->SetStars(starsGet_);
    // First win and stars are already stored by now, so an assisted run or one without releases
    // still keeps those, but not accuracy or combo.
    if (releases_ == 0 || play_assist::on(world())) return;
    const std::string accuracyKey = ProgressKeys::bestAccuracy(level);
    const int tenths = static_cast<int>(std::lround(accuracy() * 10));
    if (!store.hasKey(accuracyKey) || store.getInt(accuracyKey) < tenths) {
        store.setInt(accuracyKey, tenths);
        newBestAccuracy_ = true;
    }
    const std::string comboKey = ProgressKeys::bestCombo(level);
    if (!store.hasKey(comboKey) || store.getInt(comboKey) < bestStreak_) {
        store.setInt(comboKey, bestStreak_);
        newBestCombo_ = true;
    }
}

void RunScore::TakeRelease(ReleaseGrade grade) {
    const int credit = releaseCredit(grade);
    ++releases_;
    credit_ += credit;
    // A release without credit breaks the streak but not the best: credit, credit, none, credit
    // gives streaks 1, 2, 0, 1 and a best of 2.
    streak_ = credit > 0 ? streak_ + 1 : 0;
    bestStreak_ = std::max(bestStreak_, streak_);
}

double RunScore::accuracy() const { return releases_ ? static_cast<double>(credit_) / releases_ : 0; }

RunEnd::Grades RunScore::Grades(int level) const {
    RunEnd::Grades g;
    g.releases = releases_;
    g.accuracy = accuracy();
    g.combo = bestStreak_;
    g.assist = play_assist::on(world());
    const auto& store = world().preferences();
    const std::string accuracyKey = ProgressKeys::bestAccuracy(level), comboKey = ProgressKeys::bestCombo(level);
    // Only the accuracy key is asked, as SaveDataGame writes a missing combo key in the same pass.
    g.hasBests = store.hasKey(accuracyKey);
    g.bestAccuracy = static_cast<double>(store.getInt(accuracyKey)) / 10.0;
    g.bestCombo = static_cast<int>(store.getInt(comboKey));
    g.newBestAccuracy = newBestAccuracy_;
    g.newBestCombo = newBestCombo_;
    return g;
}
