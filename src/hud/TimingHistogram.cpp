/*
 * Turns the run's coin errors into a bar chart with a caption. On enable it reads the errors from
 * TimingMarks, counts them with Bins, picks a colour by each bar's distance from the centre and
 * hands both to DrawBars. DrawBars knows nothing of coins or bar widths in milliseconds, which
 * lets ReleaseHistogram share it.
 */
#include "hud/TimingHistogram.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "hud/CoinTiming.h"
#include "hud/TimingMarks.h"

std::array<int, TimingHistogram::kBins> TimingHistogram::Bins(const std::vector<double>& errorsMs) {
    std::array<int, kBins> bins{};
    for (double e : errorsMs) {
        // NaN and infinity have no bar, and converting them to int would be undefined.
        if (!std::isfinite(e)) continue;
        // Adding 0.5 before the floor centres each bar on a multiple of 15 ms. An error of -20
        // gives floor(-0.83) = -1, so bar 3; 200 gives 13 + 4 = 17, which the clamp brings to bar
        // 8.
        int i = static_cast<int>(std::floor(e / kBinMs + 0.5)) + kBins / 2;
        ++bins[static_cast<size_t>(std::clamp(i, 0, kBins - 1))];
    }
    return bins;
}

void TimingHistogram::DrawBars(engine::RectTransform& box, std::span<const int> counts,
                               std::span<const engine::Color> colours, std::vector<engine::Ref<engine::GameObject>>& bars) {
    // A bar may already be gone, so each ref is checked before the destroy.
    for (auto& bar : bars)
        if (engine::GameObject* o = bar.get()) engine::destroy(*o);
    bars.clear();
    if (counts.empty()) return;
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const engine::Vector2 size = box.size();
    const float slots = static_cast<float>(counts.size());
    const float width = size.x / slots;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0) continue;
        engine::GameObject& bar = box.gameObject().world().createObject("Bar" + std::to_string(i), &box.transform());
        auto& rect = bar.addComponent<engine::RectTransform>();
        // Anchors at the middle of the bar's slot, as a share of the box's width: bar 0 of 9 sits
        // at 0.056.
        const float x = (static_cast<float>(i) + 0.5f) / slots;
        rect.anchorMin = rect.anchorMax = {x, 0};
        rect.pivot = {0.5f, 0};
        // Heights are relative to the largest count: in a box 80 high, counts of 2 and 8 give 20
        // and 80. The minimum of 6 keeps a rare count visible beside a large one.
        float h = std::max(6.0f, size.y * static_cast<float>(counts[i]) / static_cast<float>(most));
        rect.sizeDelta = {width * 0.8f, h};
        rect.setAnchoredPosition({0, 0});
        auto& image = bar.addComponent<engine::ui::Image>();
        // The bars are only for show and must not catch taps.
        image.raycastTarget = false;
        image.color = i < colours.size() ? colours[i] : engine::Color::white();
        bars.emplace_back(&bar);
    }
}

void TimingHistogram::onEnable() {
    TimingMarks* marks = source.get();
    engine::RectTransform* box = area.get();
    if (!marks || !box) return;
    const std::vector<double>& errors = marks->errorsMs();
    const auto bins = Bins(errors);
    std::array<engine::Color, kBins> colours;
    for (int i = 0; i < kBins; ++i) {
        const int fromCentre = i - kBins / 2;
        colours[static_cast<size_t>(i)] = std::abs(fromCentre) <= 1 ? onBeatColor : fromCentre < 0 ? earlyColor : lateColor;
    }
    DrawBars(*box, bins, colours, bars_);
    if (engine::ui::TextLabel* text = caption.get()) {
        CoinTiming t = coinTiming(errors);
        text->text = "coins on the beat " + std::to_string(t.within22) + " / " + std::to_string(errors.size()) + "   early " +
                     std::to_string(t.early) + "   late " + std::to_string(t.late);
    }
}
