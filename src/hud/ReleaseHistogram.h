// The run's releases on the result panel, beside the coins' histogram: one bar per grade and side
// of the ideal moment (early, good, great before it; perfect; great, good, late after it) in the
// grade's colour, and a caption with the counts. Built each time the panel shows.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "car/ReleaseJudge.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class RectTransform;
namespace ui {
class TextLabel;
}
}  // namespace engine
class ReleaseMarks;

class ReleaseHistogram : public engine::Behaviour {
public:
    static constexpr int kBins = 7;

    engine::Ref<ReleaseMarks> source;
    engine::Ref<engine::RectTransform> area;
    engine::Ref<engine::ui::TextLabel> caption;

    // Counts per bar, earliest first.
    static std::array<int, kBins> Bins(const std::vector<ReleaseJudgement>& judged);
    // "releases  perfect 28  great 3  good 1  early 0  late 0"; empty without releases.
    static std::string Caption(const std::vector<ReleaseJudgement>& judged);

    void onEnable() override;
    int barCount() const { return static_cast<int>(bars_.size()); }

private:
    std::vector<engine::Ref<engine::GameObject>> bars_;
};
