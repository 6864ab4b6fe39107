/*
 * Measures how far taps fall from a looping click track and turns that into the sound offset.
 * Begin clears the last run and starts the loop, onUpdate turns pointer presses into Tap, and the
 * last wanted tap calls finish, which stops the clicks, judges the taps and then applies or
 * refuses the result. `running_` gates the taps, so those before Begin or after the end are
 * ignored.
 */
#include "music/OffsetCalibration.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioBackend.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "music/ClickSound.h"

namespace {

constexpr double kLargestOffsetMs = 500;

// Needs ascending input and interpolates between neighbours: for 10, 20, 30, 40 and q 0.25 the
// position is 0.75, which gives 17.5.
double quantile(std::vector<double> sorted, double q) {
    if (sorted.empty()) return 0;
    double at = q * static_cast<double>(sorted.size() - 1);
    size_t lo = static_cast<size_t>(std::floor(at)), hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

}  // namespace

OffsetCalibration::Result OffsetCalibration::Evaluate(const std::vector<double>& errorsMs, int discard,
                                                      double appliedOffsetMs) {
    std::vector<double> kept;
    // The early taps are dropped before sorting, while the list is still in tap order; a negative
    // `discard` drops none.
    for (size_t i = static_cast<size_t>(std::max(0, discard)); i < errorsMs.size(); ++i) kept.push_back(errorsMs[i]);
    std::sort(kept.begin(), kept.end());
    Result r;
    r.taps = static_cast<int>(kept.size());
    if (kept.empty()) {
        r.offsetMs = appliedOffsetMs;
        return r;
    }
    // The taps were made with the applied offset in force, so their median is only what remains:
    // 20 applied and a median of 15 give 35.
    r.offsetMs = appliedOffsetMs + quantile(kept, 0.5);
    r.spreadMs = quantile(kept, 0.75) - quantile(kept, 0.25);
    return r;
}

engine::AudioClipPtr OffsetCalibration::MakeClickTrack(double bpm) {
    constexpr int kRate = click_sound::kRate;
    const double beat = 60.0 / std::clamp(bpm, 30.0, 300.0);
    // Exactly four beats long, so the loop's seam falls on a click; at 120 beats a minute that is
    // 88200 frames.
    const size_t frames = static_cast<size_t>(std::llround(4 * beat * kRate));
    std::vector<float> s(frames, 0.0f);
    for (int k = 0; k < 4; ++k) click_sound::add(s, static_cast<size_t>(std::llround(k * beat * kRate)), k == 0 ? 1760 : 1320);
    auto clip = std::make_shared<engine::AudioClip>("calibration clicks", static_cast<float>(4 * beat), kRate, 1);
    clip->setSamples(std::move(s));
    return clip;
}

void OffsetCalibration::Begin() {
    auto* src = clicks.get();
    if (!src) {
        engine::log::error("Calibration has no audio source to play its clicks on");
        return;
    }
    errorsMs_.clear();
    result_.reset();
    src->setClip(MakeClickTrack(bpm));
    src->setLoop(true);
    src->setPitch(1);
    src->play();
    running_ = true;
}

void OffsetCalibration::Cancel() {
    if (auto* src = clicks.get()) src->stop();
    running_ = false;
}

void OffsetCalibration::Tap() {
    auto* src = clicks.get();
    if (!running_ || !src) return;
    // Must be clamped as in MakeClickTrack, or the errors would be measured against clicks that
    // are not played.
    const double beat = 60.0 / std::clamp(bpm, 30.0, 300.0);
    double t = src->timeAsDouble();
    // Signed, early taps negative, and at most half a beat: with a beat of 0.5, a tap at 1.47 is
    // 30 ms early. One at 1.98 counts as 20 ms early for the loop's next first click.
    double error = t - std::round(t / beat) * beat;
    errorsMs_.push_back(error * 1000);
    if (tapsTaken() >= tapsWanted) finish();
}

void OffsetCalibration::onUpdate() {
    if (running_ && engine::Input::pointerDown()) Tap();
}

void OffsetCalibration::finish() {
    running_ = false;
    if (auto* src = clicks.get()) src->stop();
    engine::AudioBackend* device = engine::audioBackend(world());
    const double applied = device ? device->offsetMs() : 0.0;
    Result r = Evaluate(errorsMs_, tapsDiscarded, applied);
    // A spread of exactly 40 ms still passes.
    if (r.spreadMs > kLargestSpreadMs) {
        engine::log::info("Calibration: the taps spread over " + std::to_string(r.spreadMs) + " ms; nothing stored");
        r.refused = true;
        r.offsetMs = applied;
        // Set before the callback, so `finished` can also read it through result().
        result_ = r;
        if (finished) finished(r);
        return;
    }
    // The setting's range: beyond half a second the taps were not on the clicks.
    if (std::abs(r.offsetMs) > kLargestOffsetMs) {
        engine::log::warning("Calibration: an offset of " + std::to_string(r.offsetMs) + " ms is out of range; kept at " +
                             std::to_string(kLargestOffsetMs) + " ms");
        r.offsetMs = std::clamp(r.offsetMs, -kLargestOffsetMs, kLargestOffsetMs);
    }
    result_ = r;
    if (device) device->setOffsetMs(r.offsetMs);
    if (storeSetting) {
        try {
            // Only the stored number is rounded to a tenth, 12.34 to 12.3; the device has the full
            // value. A failed write is logged and the offset stays applied.
            world().settings().storeNumber("audio.offsetMs", std::round(r.offsetMs * 10) / 10);
        } catch (const engine::SettingsError& e) {
            engine::log::error(std::string("Calibration: the offset could not be stored: ") + e.what());
        }
    }
    if (finished) finished(r);
}
