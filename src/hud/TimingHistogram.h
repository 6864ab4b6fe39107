// A small histogram of the run's coin errors on the result panel: nine bars of 15 ms each, centred
// on the beat (errors past the outer bars count in them), the three middle ones (on the beat,
// within 22.5 ms) in their own colour, and a caption with the counts. Built each time the panel
// shows, from the run's TimingMarks.
#pragma once
#include <array>
#include <span>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class RectTransform;
namespace ui {
class TextLabel;
}
}  // namespace engine
class TimingMarks;

class TimingHistogram : public engine::Behaviour {
public:
    static constexpr int kBins = 9;
    static constexpr double kBinMs = 15;

    engine::Ref<TimingMarks> source;
    engine::Ref<engine::RectTransform> area;  // the bars stand side by side on its bottom edge
    engine::Ref<engine::ui::TextLabel> caption;
    engine::Color onBeatColor{0.2f, 0.85f, 0.55f, 1};
    engine::Color earlyColor{0.35f, 0.85f, 1.0f, 1};
    engine::Color lateColor{1.0f, 0.62f, 0.2f, 1};

    // Counts per bar, earliest first.
    static std::array<int, kBins> Bins(const std::vector<double>& errorsMs);

    void onEnable() override;
    int barCount() const { return static_cast<int>(bars_.size()); }

    // Puts up one bar per non-empty count on `box`'s bottom edge, side by side, the tallest as
    // high as the box, in `colours` (one per count); takes down the `bars` put up before.
    static void DrawBars(engine::RectTransform& box, std::span<const int> counts, std::span<const engine::Color> colours,
                         std::vector<engine::Ref<engine::GameObject>>& bars);

private:
    std::vector<engine::Ref<engine::GameObject>> bars_;
};
