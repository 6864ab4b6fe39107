/*
 * Rebuilds the chart whenever the panel is enabled: old bars are destroyed, the run's errors are
 * read from TimingMarks and sorted into bins, and one image is created for each bin that holds a
 * coin. Heights are relative to the fullest bin, so they compare coins within one run, not between
 * runs. The caption takes its counts from coinTiming, not from the bins.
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
        // Infinity and NaN have no valid conversion to int, so they are dropped before the cast.
        if (!std::isfinite(e)) continue;
        // Adding 0.5 before the floor centres the middle bin on zero, from -7.5 up to 7.5 ms. An
        // error of 20 ms gives 1 + 4 = bin 5 and -20 gives -1 + 4 = bin 3; 200 gives 17, which the
        // clamp puts in bin 8.
        int i = static_cast<int>(std::floor(e / kBinMs + 0.5)) + kBins / 2;
        ++bins[static_cast<size_t>(std::clamp(i, 0, kBins - 1))];
    }
    return bins;
}

void TimingHistogram::onEnable() {
    for (auto& bar : bars_)
        if (engine::GameObject* o = bar.get()) engine::destroy(*o);
    bars_.clear();
    TimingMarks* marks = source.get();
    engine::RectTransform* box = area.get();
    if (!marks || !box) return;
    const std::vector<double>& errors = marks->errorsMs();
    const auto bins = Bins(errors);
    // At least 1, so the height division below cannot be by zero.
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const engine::Vector2 size = box->size();
    const float width = size.x / kBins;
    for (int i = 0; i < kBins; ++i) {
        if (bins[static_cast<size_t>(i)] == 0) continue;
        engine::GameObject& bar = gameObject().world().createObject("Bar" + std::to_string(i), &box->transform());
        auto& rect = bar.addComponent<engine::RectTransform>();
        // The bin's centre as a share of the area's width; bin 4 sits at 0.5.
        const float x = (static_cast<float>(i) + 0.5f) / kBins;
        rect.anchorMin = rect.anchorMax = {x, 0};
        rect.pivot = {0.5f, 0};
        // The floor of 6 units keeps a single coin visible beside a tall bar: 1 of 50 in a 100
        // high area would be only 2.
        float h = std::max(6.0f, size.y * static_cast<float>(bins[static_cast<size_t>(i)]) / static_cast<float>(most));
        rect.sizeDelta = {width * 0.8f, h};
        rect.setAnchoredPosition({0, 0});
        auto& image = bar.addComponent<engine::ui::Image>();
        image.raycastTarget = false;
        const int fromCentre = i - kBins / 2;
        image.color = std::abs(fromCentre) <= 1 ? onBeatColor : fromCentre < 0 ? earlyColor : lateColor;
        bars_.emplace_back(&bar);
    }
    if (engine::ui::TextLabel* text = caption.get()) {
        CoinTiming t = coinTiming(errors);
        text->text = "on the beat " + std::to_string(t.within22) + " / " + std::to_string(errors.size()) + "   early " +
                     std::to_string(t.early) + "   late " + std::to_string(t.late);
    }
}
