/*
 * Drives a see-through car along a recorded path and words the comparison with that run.
 * installGhost hooks scene loading and, when a usable best replay exists, builds the car, hands it
 * the path and figures, and puts a label on the result panel. From then on onUpdate places the car
 * by the song time, while the coinEaten handler counts the player's coins. After the run's end the
 * label is rewritten on each update until the panel is active, which also ends the counting.
 */
#include "replay/GhostCar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autoplay/InputFilePlayer.h"
#include "car/CarEvents.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Settings.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "frontend/RunChoice.h"
#include "hud/LosePanel.h"
#include "replay/ReplayShelf.h"
#include "run/GameManager.h"
#include "scenes/CarObject.h"

namespace {

constexpr engine::Color kGhostColour{0.75f, 0.9f, 1.0f, 0.45f};

// Turns the short way round. From 350 to 10 at f 0.5, fmod(200, 360) - 180 gives d = 20, so r is
// 360 and wraps to 0. The added 540 keeps the fmod argument positive for headings from 0 to 360.
float lerpAngle(float a, float b, float f) {
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    float r = a + d * f;
    return r < 0 ? r + 360.0f : (r >= 360.0f ? r - 360.0f : r);
}

}  // namespace

// The path must be sorted by songTime, as the binary search relies on it. An empty path gives a
// default point, and times outside the path stick to its nearer end.
PathPoint GhostCar::placeAt(const std::vector<PathPoint>& path, double t, size_t& cursor) {
    if (path.empty()) return {};
    if (t <= path.front().songTime) {
        cursor = 0;
        return path.front();
    }
    if (t >= path.back().songTime) {
        cursor = path.size() - 1;
        return path.back();
    }
    // The end checks above leave t strictly inside the path, so upper_bound cannot return begin
    // and the minus one cannot underflow. With points at 0, 1 and 2, t = 0.5 and cursor 2, it
    // finds index 1 and sets the cursor to 0.
    if (cursor >= path.size() || path[cursor].songTime > t) {
        // Back in time (a retry, a revive): look it up afresh.
        cursor = static_cast<size_t>(std::upper_bound(path.begin(), path.end(), t,
                                                      [](double v, const PathPoint& p) { return v < p.songTime; }) -
                                     path.begin()) - 1;
    }
    while (cursor + 1 < path.size() && path[cursor + 1].songTime <= t) ++cursor;
    const PathPoint& a = path[cursor];
    const PathPoint& b = path[std::min(cursor + 1, path.size() - 1)];
    const double span = b.songTime - a.songTime;
    // Points at 10 and 12 with t = 10.5 give f = 0.25, a quarter of the way from a to b.
    const float f = span > 0 ? static_cast<float>((t - a.songTime) / span) : 0.0f;
    return PathPoint{t, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, lerpAngle(a.rotation, b.rotation, f)};
}

std::string aheadOrBehind(int coins, int bestCoins, double accuracy, double bestAccuracy) {
    std::string text = "BEST RUN: ";
    const int dc = coins - bestCoins;
    text += dc == 0 ? "SAME COINS" : std::to_string(std::abs(dc)) + (std::abs(dc) == 1 ? " COIN " : " COINS ") + (dc > 0 ? "AHEAD" : "BEHIND");
    // Rounded to a tenth before the test, so a gap that would print as 0.0% reads as the same:
    // 91.24 against 91.21 gives 0.
    const double da = std::round((accuracy - bestAccuracy) * 10) / 10;
    char buf[64];
    if (da == 0)
        std::snprintf(buf, sizeof buf, ", SAME ACCURACY");
    else
        std::snprintf(buf, sizeof buf, ", ACCURACY %.1f%% %s", std::fabs(da), da > 0 ? "AHEAD" : "BEHIND");
    return text + buf;
}

void GhostCar::onCreate() {
    CarEvents::of(gameObject().world()).coinEaten.add(*this, [this](const CoinPickup&) {
        if (!told_) ++coins_;
    });
}

void GhostCar::onUpdate() {
    engine::World& world = gameObject().world();
    const PathPoint at = placeAt(path, runSongTime(world), cursor_);
    transform().setPosition({at.x, at.y, scenes::kCarDepth + 0.05f});
    transform().setRotation(at.rotation);
    GameManager* run = GameManager::of(world);
    if (told_ || !run || !run->endGame()) return;
    // From the run's end until its panel shows (a won car still takes the coins to the line).
    if (engine::ui::TextLabel* label = verdict.get())
        label->text = aheadOrBehind(coins_, bestCoins, run->score().accuracy(), bestAccuracy);
    LosePanel* panel = run->losePanel.get();
    told_ = panel && panel->gameObject().activeInHierarchy();
}

void installGhost(engine::World& world) {
    // Each call adds another handler, so a second call on the same world would bring a second
    // ghost.
    world.sceneLoaded += [&world](std::string_view scene) {
        if (scene != "Main" || !world.settings().getBool("play.ghost")) return;
        const RunChoice& choice = RunChoice::of(world);
        if (choice.playType != PlayType::level) return;
        ReplayShelf shelf;
        std::optional<std::string> best = shelf.bestOf(choice.currentLevel);
        if (!best) return;
        InputFile replay;
        ReplayFigures figures;
        // A replay that cannot be read or has no run summary costs only the ghost; the scene load
        // goes on.
        try {
            replay = readReplay(*best);
            figures = replayFigures(replay);
        } catch (const std::exception& e) {
            engine::log::warning(std::string("no ghost: ") + e.what());
            return;
        }
        if (replay.path.empty()) return;
        engine::log::info("ghost: the best run of level " + std::to_string(choice.currentLevel) + " from " + *best);
        engine::GameObject& go = world.createObject("GhostCar");
        auto& picture = go.addComponent<engine::SpriteRenderer>();
        picture.sprite = engine::Sprite("car0", scenes::kCarSize);
        picture.size = scenes::kCarSize;
        picture.color = kGhostColour;
        picture.sortingOrder = 4;  // under the player's car
        auto& ghost = go.addComponent<GhostCar>();
        ghost.path = std::move(replay.path);
        ghost.bestCoins = figures.coins;
        ghost.bestAccuracy = figures.accuracy;
        if (GameManager* run = GameManager::of(world))
            if (LosePanel* panel = run->losePanel.get()) {
                // Without a run or a panel the ghost still drives; verdict then stays unset, which
                // onUpdate checks for.
                engine::GameObject& line = world.createObject("GhostVerdict", &panel->gameObject().transform());
                auto& rect = line.addComponent<engine::RectTransform>();
                rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
                rect.sizeDelta = {1000, 64};
                rect.setAnchoredPosition({0, -870});
                auto& label = line.addComponent<engine::ui::TextLabel>();
                label.fontSize = 40;
                label.text = "";
                ghost.verdict = &label;
            }
    };
}
