/*
 * Collects each release's error during a run, and once the run has ended turns them into a median,
 * a short stored history and possibly a suggested offset shift. onCreate restores the device's own
 * offset and subscribes to releases, onUpdate waits for endGame and does the end work once, and
 * Adjust or Dismiss answers the prompt. suggestion_ links the two halves: it is set by onUpdate
 * and cleared by Dismiss, which Adjust also calls last.
 */
#include "run/OffsetFollower.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "car/CarEvents.h"
#include "car/ReleaseJudge.h"
#include "common/ProgressKeys.h"
#include "engine/AudioBackend.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "frontend/RunChoice.h"
#include "hud/LosePanel.h"
#include "run/GameManager.h"

namespace offset_follow {
namespace {

// Interpolates between the two nearest entries of an ascending, non-empty list. With six values
// and q 0.25, at is 1.25, so the result lies a quarter of the way from sorted[1] to sorted[2]. An
// empty list would wrap size() - 1, so callers check the size first.
double quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

}  // namespace

std::optional<double> tightRunMedian(std::vector<double> errorsMs) {
    if (errorsMs.size() < kFewestReleases) return std::nullopt;
    std::sort(errorsMs.begin(), errorsMs.end());
    if (quantile(errorsMs, 0.75) - quantile(errorsMs, 0.25) >= kTightSpreadMs) return std::nullopt;
    return quantile(errorsMs, 0.5);
}

std::optional<double> suggestedShift(const std::vector<double>& runMedians) {
    if (runMedians.size() < kRunsKept) return std::nullopt;
    // Older entries have no say: onUpdate can pass six, five read and one new, and the first is
    // dropped here.
    std::vector<double> last(runMedians.end() - static_cast<std::ptrdiff_t>(kRunsKept), runMedians.end());
    std::sort(last.begin(), last.end());
    const double m = quantile(last, 0.5);
    if (std::fabs(m) <= kOffByMs) return std::nullopt;
    return m;
}

std::vector<double> readHistory(const std::string& text) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',') && out.size() < kRunsKept) {
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        // One bad item discards the whole history. The empty check is needed because strtod on an
        // empty string also stops at the terminator, as in 3.5,,1.0.
        if (item.empty() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1000) return {};
        out.push_back(v);
    }
    return out;
}

std::string writeHistory(const std::vector<double>& medians) {
    std::string out;
    const size_t from = medians.size() > kRunsKept ? medians.size() - kRunsKept : 0;
    for (size_t i = from; i < medians.size(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", medians[i]);
        out += (out.empty() ? "" : ",") + std::string(buf);
    }
    return out;
}

std::string promptText(double shiftMs) {
    return "YOUR TIMING IS " + std::to_string(static_cast<int>(std::lround(std::fabs(shiftMs)))) + " MS " +
           (shiftMs > 0 ? "LATE" : "EARLY") + ": ADJUST THE OFFSET?";
}

}  // namespace offset_follow

namespace {

// Empty when there is no device or it has no name; callers then leave the per-device key alone.
std::string deviceKey(engine::World& world) {
    engine::AudioBackend* device = engine::audioBackend(world);
    const std::string name = device ? device->deviceName() : std::string();
    return name.empty() ? std::string() : ProgressKeys::OFFSET_FOR_DEVICE + name;
}

}  // namespace

void OffsetFollower::onCreate() {
    engine::World& world = gameObject().world();
    // This device's own offset, when one was adjusted on it before.
    const std::string key = deviceKey(world);
    if (!key.empty() && world.preferences().hasKey(key)) {
        const std::string text = world.preferences().getString(key);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // Accepts the text only when all of it is a number within the same 500 ms either way that
        // Adjust clamps to.
        if (!text.empty() && *end == '\0' && std::isfinite(v) && std::fabs(v) <= 500) {
            if (engine::AudioBackend* device = engine::audioBackend(world)) device->setOffsetMs(v);
        } else {
            engine::log::warning("the stored offset of this sound device is not a number of ms: " + text);
        }
    }
    CarEvents::of(world).released.add(*this, [this](const ReleaseJudgement& j) {
        if (!done_) errorsMs_.push_back(j.errorMs);
    });
}

void OffsetFollower::onUpdate() {
    if (done_) return;
    engine::World& world = gameObject().world();
    GameManager* run = GameManager::of(world);
    if (!run || !run->endGame()) return;
    // Set before the early returns below, so an ended run is handled once and later releases are
    // no longer collected.
    done_ = true;
    // A practice run keeps nothing; an assisted one judges against wider windows, but its errors
    // are the player's all the same.
    if (RunChoice::of(world).keepsNothing()) return;
    const std::optional<double> median = offset_follow::tightRunMedian(errorsMs_);
    if (!median) return;
    std::vector<double> history = offset_follow::readHistory(world.preferences().getString(ProgressKeys::RELEASE_MEDIANS));
    history.push_back(*median);
    // Stored before the suggestion is worked out, so a run counts even while there are fewer than
    // five or the median is small.
    world.preferences().setString(ProgressKeys::RELEASE_MEDIANS, offset_follow::writeHistory(history));
    suggestion_ = offset_follow::suggestedShift(history);
    if (!suggestion_) return;
    LosePanel* panel = run->losePanel.get();
    if (!panel) return;
    if (engine::GameObject* prompt = panel->offsetPrompt.get()) prompt->setActive(true);
    if (auto* label = panel->offsetPromptText.get()) label->text = offset_follow::promptText(*suggestion_);
}

void OffsetFollower::Adjust() {
    if (!suggestion_) return;
    engine::World& world = gameObject().world();
    engine::AudioBackend* device = engine::audioBackend(world);
    const double now = device ? device->offsetMs() : world.settings().getNumber("audio.offsetMs", 0);
    // Rounded to a tenth of a ms before the limits apply: 12.3 plus a shift of 14.26 is 26.56,
    // which becomes 26.6.
    const double next = std::clamp(std::round((now + *suggestion_) * 10) / 10, -500.0, 500.0);
    if (device) device->setOffsetMs(next);
    // A failed settings write is logged and goes no further, so the device's own key is still
    // written and the prompt still closes.
    try {
        world.settings().storeNumber("audio.offsetMs", next);
    } catch (const engine::SettingsError& e) {
        engine::log::error(std::string("the offset could not be stored: ") + e.what());
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", next);
    if (const std::string key = deviceKey(world); !key.empty()) world.preferences().setString(key, buf);
    // The runs so far were played at the old offset.
    world.preferences().setString(ProgressKeys::RELEASE_MEDIANS, "");
    engine::log::info(std::string("audio offset adjusted to ") + buf + " ms");
    Dismiss();
}

void OffsetFollower::Dismiss() {
    suggestion_.reset();
    if (GameManager* run = GameManager::of(gameObject().world()))
        if (LosePanel* panel = run->losePanel.get())
            if (engine::GameObject* prompt = panel->offsetPrompt.get()) prompt->setActive(false);
}
