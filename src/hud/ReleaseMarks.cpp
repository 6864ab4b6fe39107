/*
 * Records how each release was judged and shows its grade above the car. Releases arrive through
 * CarEvents, subscribed to in onCreate, and Released both stores the judgement and puts up the
 * mark. The stored list feeds the result panel, which also takes its bar colours from MarkColor.
 */
#include "hud/ReleaseMarks.h"

#include "car/CarEvents.h"
#include "car/RunStatus.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/TextLabel.h"
#include "engine/Transform.h"
#include "engine/Tween.h"

void ReleaseMarks::onCreate() {
    CarEvents::of(gameObject().world()).released.add(*this, [this](const ReleaseJudgement& j) { Released(j); });
}

std::string ReleaseMarks::MarkText(ReleaseGrade grade) {
    switch (grade) {
        case ReleaseGrade::perfect: return "PERFECT";
        case ReleaseGrade::great: return "GREAT";
        case ReleaseGrade::good: return "GOOD";
        case ReleaseGrade::early: return "EARLY";
        case ReleaseGrade::late: return "LATE";
    }
    return "";
}

engine::Color ReleaseMarks::MarkColor(ReleaseGrade grade) {
    // A palette made to stay apart for red-green and blue-yellow colour blindness.
    switch (grade) {
        case ReleaseGrade::perfect: return {0.34f, 0.71f, 0.91f, 1};  // sky blue
        case ReleaseGrade::great: return {0.0f, 0.62f, 0.45f, 1};     // bluish green
        case ReleaseGrade::good: return {0.94f, 0.89f, 0.26f, 1};     // yellow
        case ReleaseGrade::early: return {0.90f, 0.62f, 0.0f, 1};     // orange
        case ReleaseGrade::late: return {0.80f, 0.47f, 0.65f, 1};     // reddish purple
    }
    return engine::Color::white();
}

void ReleaseMarks::Released(const ReleaseJudgement& j) {
    // Once the run is over a release is no longer recorded, but its mark is still shown. Recording
    // comes before the template and camera checks so that a missing one loses no data.
    if (!RunStatus::of(gameObject().world()).over()) judged_.push_back(j);
    if (!markTemplate) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // One at a time: the next release's replaces the one still showing.
    if (engine::GameObject* old = shown_.get()) engine::destroy(*old);
    engine::GameObject& mark = engine::instantiate(markTemplate, markParent.get());
    shown_ = &mark;
    const engine::Vector3 at = cam->worldToScreenPoint({j.at.x, j.at.y, 0});
    // The car's world position becomes a screen position, raised by aboveCarPixels; z stays the
    // mark's own.
    mark.transform().setPosition({at.x, at.y + aboveCarPixels, mark.transform().position().z});
    // The mark stands solid for the first half of its life and fades over the second: with
    // markSeconds 0.5, 0.25 s each. The fade thus ends as the delayed destroy falls due.
    const float fade = markSeconds * 0.5f;
    for (auto* label : mark.getComponentsInChildren<engine::ui::TextLabel>()) {
        label->text = MarkText(j.grade);
        label->color = MarkColor(j.grade);
        engine::tweens().alpha(*label, 0, fade).delay(fade);
    }
    for (auto* backing : mark.getComponentsInChildren<engine::ui::Image>()) engine::tweens().alpha(*backing, 0, fade).delay(fade);
    engine::destroy(mark, markSeconds);
}
