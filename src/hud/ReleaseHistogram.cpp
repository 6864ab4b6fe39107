/*
 * Sorts the run's judged releases into seven bars and draws them when the panel is enabled. The
 * judgements come from ReleaseMarks; Bins counts them by grade and side, and
 * TimingHistogram::DrawBars builds the bar objects. The refs kept in bars_ let the next showing
 * take the old bars down first.
 */
#include "hud/ReleaseHistogram.h"

#include "engine/RectTransform.h"
#include "engine/TextLabel.h"
#include "hud/ReleaseMarks.h"
#include "hud/TimingHistogram.h"

namespace {
// The bar of a grade on its side of the ideal moment.
int binOf(const ReleaseJudgement& j) {
    // An error of exactly 0 counts as after the moment. A good release at -30 ms goes to bar 1,
    // one at +30 ms to bar 5.
    const bool before = j.errorMs < 0;
    switch (j.grade) {
        case ReleaseGrade::early: return 0;
        case ReleaseGrade::good: return before ? 1 : 5;
        case ReleaseGrade::great: return before ? 2 : 4;
        case ReleaseGrade::perfect: return 3;
        case ReleaseGrade::late: return 6;
    }
    return 3;
}
// The inverse of binOf, used for the colours: a bar moved in one must move in the other.
constexpr ReleaseGrade kBarGrades[ReleaseHistogram::kBins] = {ReleaseGrade::early, ReleaseGrade::good,  ReleaseGrade::great,
                                                              ReleaseGrade::perfect, ReleaseGrade::great, ReleaseGrade::good,
                                                              ReleaseGrade::late};
}  // namespace

std::array<int, ReleaseHistogram::kBins> ReleaseHistogram::Bins(const std::vector<ReleaseJudgement>& judged) {
    std::array<int, kBins> bins{};
    for (const ReleaseJudgement& j : judged) ++bins[static_cast<size_t>(binOf(j))];
    return bins;
}

std::string ReleaseHistogram::Caption(const std::vector<ReleaseJudgement>& judged) {
    if (judged.empty()) return "";
    int count[5] = {};
    // The grade's numeric value is the index, so the enum must run perfect, great, good, early,
    // late to match the caption's words.
    for (const ReleaseJudgement& j : judged) ++count[static_cast<int>(j.grade)];
    return "releases  perfect " + std::to_string(count[0]) + "  great " + std::to_string(count[1]) + "  good " +
           std::to_string(count[2]) + "  early " + std::to_string(count[3]) + "  late " + std::to_string(count[4]);
}

void ReleaseHistogram::onEnable() {
    ReleaseMarks* marks = source.get();
    engine::RectTransform* box = area.get();
    if (!marks || !box) return;
    // A run that ended before its first release has nothing to show here.
    box->gameObject().setActive(!marks->judged().empty());
    std::array<engine::Color, kBins> colours;
    for (int i = 0; i < kBins; ++i) colours[static_cast<size_t>(i)] = ReleaseMarks::MarkColor(kBarGrades[i]);
    TimingHistogram::DrawBars(*box, Bins(marks->judged()), colours, bars_);
    if (engine::ui::TextLabel* text = caption.get()) text->text = Caption(marks->judged());
}
