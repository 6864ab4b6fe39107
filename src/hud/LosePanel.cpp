/*
 * Fills and animates the panel that shows how a run ended. ShowResult writes the texts and shows
 * or hides the buttons from a RunEnd, with endless runs handled apart, while SetStars colours the
 * stars in a call of its own. Tweens reach their callbacks by name, so onCreate registers the
 * handlers first, and ScoreScaleLarger leads on to ScoreScaleSmaller through such a name.
 */
#include "hud/LosePanel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "hud/PanelAppear.h"

#include <cmath>
#include <cstdio>
#include <string>

void LosePanel::onCreate() {
    // The operations a value tween may name; "ScoreScale" and "ReTryButtonScaleSmaller" have none.
    engine::registerTweenHandler(*this, RETRY_BUTTON_SCALE,
                                 std::function<void(engine::Vector2)>([this](engine::Vector2 v) { RetryButtonScale(v); }));
    // Completion handlers take no argument, unlike the value handler above, which receives the
    // Vector2 of each tween step.
    engine::registerTweenHandler(*this, ENABLE_INTERACTABLE_BUTTON,
                                 std::function<void()>([this] { EnableInteractableButton(); }));
    engine::registerTweenHandler(*this, SCORE_SCALE_SMALLER, std::function<void()>([this] { ScoreScaleSmaller(); }));
}

void LosePanel::onStart() {
    // Runs once per panel object: a panel shown again after a revive is already full size.
    if (auto* t = pointText.get()) hud::popIn(t->transform(), 0);
    if (auto* t = resultImage.get()) hud::popIn(t->transform(), 0.1f);
    if (auto* t = homeBtn.get()) hud::popIn(t->transform(), 0.2f);
    if (auto* t = retryBtn.get()) hud::popIn(t->transform(), 0.3f);
    if (auto* t = reviveBtn.get()) hud::popIn(t->transform(), 0.4f);
    if (auto* t = nextBtn.get()) hud::popIn(t->transform(), 0.4f);
}

void LosePanel::SetStars(int number) {
    auto* content = starsContent.get();
    if (!content) return;
    // More stars than images would read past the last child: 4 stars over 3 images are logged and
    // cut to 3.
    if (number > content->childCount()) {
        engine::log::error("LosePanel.SetStars: " + std::to_string(number) + " stars but " +
                           std::to_string(content->childCount()) + " star images");
        number = content->childCount();
    }
    for (int i = 0; i < number; ++i) {
        if (auto* image = content->child(i)->gameObject().getComponent<engine::ui::Image>()) image->sprite = yellowStar;
    }
}

void LosePanel::ShowResult(const RunEnd& end) {
    // This branch returns early, so what the level part below would fill has to be set, cleared or
    // hidden here, or a text from an earlier result would stay on the panel. The revive button is
    // left as it is.
    if (end.endless) {
        // No road's share: the score, and beside it what else the run is measured by.
        if (auto* label = highScoreText.get())
            label->text = std::to_string(end.coins) + " COINS  " + std::to_string(static_cast<int>(std::lround(end.accuracy))) + "%";
        if (auto* label = pointText.get()) label->text = std::to_string(end.score);
        if (auto* label = ribbonText.get()) label->text = end.newBest ? "NEW BEST" : "SCORE";
        if (auto* next = nextBtn.get()) next->gameObject().setActive(false);
        if (auto* practice = practiceBtn.get()) practice->gameObject().setActive(false);
        if (auto* label = gradeText.get()) label->text = "";
        if (auto* label = bestText.get()) label->text = "";
        // Its stars came with coins along the run; the level's three would read as a grade.
        if (auto* stars = starsContent.get()) stars->gameObject().setActive(false);
        return;
    }
    // Despite its name, highScoreText carries a heading here: "LEVEL 4" after winning level 4,
    // "CRASHED" otherwise. The number goes to pointText, such as "62%".
    if (auto* label = highScoreText.get())
        label->text = end.won ? "LEVEL " + std::to_string(end.level) : std::string("CRASHED");
    if (auto* label = pointText.get()) label->text = std::to_string(end.percent) + "%";
    if (auto* label = ribbonText.get()) label->text = end.won ? "COMPLETE" : "OF THE ROAD";
    if (auto* next = nextBtn.get()) next->gameObject().setActive(end.won && !end.endless && end.nextLevelExists);
    if (auto* practice = practiceBtn.get()) practice->gameObject().setActive(!end.endless);
    // Brings the stars back if an endless result hid them on this same panel.
    if (auto* stars = starsContent.get()) stars->gameObject().setActive(true);
    // A won level has nothing to revive for; after a crash the button keeps its present state.
    if (end.won) HideRevive();
    // With no releases there is nothing to grade, and both lines are emptied so that no older text
    // remains.
    const bool graded = !end.endless && end.grades.releases > 0;
    if (auto* label = gradeText.get()) label->text = graded ? GradeLine(end.grades) : "";
    if (auto* label = bestText.get()) {
        label->text = graded ? BestLine(end.grades) : "";
        // The condition groups as (accuracy or combo), so one new best is enough for newBestColor.
        label->color = end.grades.newBestAccuracy || end.grades.newBestCombo ? newBestColor : bestColor;
    }
}

namespace {
std::string percentText(double percent) {
    char text[32];
    // One decimal, rounded: 93.46 becomes "93.5%".
    std::snprintf(text, sizeof text, "%.1f%%", percent);
    return text;
}
}  // namespace

// An accuracy of 93.46 with a combo of 12 reads "ACCURACY 93.5%   COMBO 12". The test for releases
// is repeated here and in BestLine, so both can be called without checking first.
std::string LosePanel::GradeLine(const RunEnd::Grades& g) {
    if (g.releases <= 0) return "";
    return "ACCURACY " + percentText(g.accuracy) + "   COMBO " + std::to_string(g.combo);
}

std::string LosePanel::BestLine(const RunEnd::Grades& g) {
    if (g.releases <= 0) return "";
    // The order of these tests decides the text. Assist comes first, so an assisted run is not
    // announced as a new best, and the double best has to precede the single ones, which would
    // otherwise catch it.
    if (g.assist) return "ASSIST: NO BESTS";
    if (g.newBestAccuracy && g.newBestCombo) return "NEW BEST ACCURACY AND COMBO";
    if (g.newBestAccuracy) return "NEW BEST ACCURACY";
    if (g.newBestCombo) return "NEW BEST COMBO";
    // Without earlier bests there is nothing to compare with, so the line stays empty.
    if (!g.hasBests) return "";
    return "BEST " + percentText(g.bestAccuracy) + "   COMBO " + std::to_string(g.bestCombo);
}

void LosePanel::EnableInteractableButton() {
    if (auto* b = retryBtn.get()) b->interactable = true;
}

void LosePanel::RetryButtonScale(engine::Vector2 value) {
    auto* b = retryBtn.get();
    if (!b) return;
    // The tween supplies x and y only, so z is carried over from the present scale.
    auto s = b->transform().localScale();
    b->transform().setLocalScale(engine::Vector3(value.x, value.y, s.z));
}

void LosePanel::ScaleTween(engine::Vector2 from, engine::Vector2 to, const std::string& className,
                           const std::string& classComplete) {
    // Both names are resolved through registered handlers, so a new tween needs its operation
    // added in onCreate.
    engine::tweens()
        .valueByName(*this, className, from, to, 0.2f)
        .ease(engine::Ease::Linear)
        .onCompleteByName(classComplete);
}

void LosePanel::ScoreScaleLarger() {
    auto* label = highScoreText.get();
    if (!label) return;
    auto s = label->transform().localScale();
    engine::Vector2 current(s.x, s.y);
    // For a label at scale 1 the tween's ends are 1 and 2; its completion name is the one
    // registered for ScoreScaleSmaller, which then runs after 0.2 s.
    ScaleTween(current, current * 2.0f, SCORE_SCALE, SCORE_SCALE_SMALLER);
}

void LosePanel::ScoreScaleSmaller() {
    auto* label = highScoreText.get();
    if (!label) return;
    auto s = label->transform().localScale();
    engine::Vector2 current(s.x, s.y);
    ScaleTween(current * 2.5f, current, SCORE_SCALE, RETRY_BUTTON_SCALE_SMALLER);
}

void LosePanel::HideRevive() {
    if (reviveBtn) reviveBtn->gameObject().setActive(false);
}

void LosePanel::Close() { gameObject().setActive(false); }
