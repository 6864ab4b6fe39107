/*
 * Measures how far each eaten coin was from its beat, keeps the error for the result panel and may
 * show a brief mark. CarEvents brings the pickups, and CoinEaten first stores the error, then
 * decides on the mark, so the histogram is complete even with marks turned off.
 */
#include "hud/TimingMarks.h"

#include <cmath>

#include "car/CarEvents.h"
#include "car/RunStatus.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Settings.h"
#include "engine/TextLabel.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "hud/CoinTiming.h"

void TimingMarks::onCreate() {
    CarEvents::of(gameObject().world()).coinEaten.add(*this, [this](const CoinPickup& pickup) {
        // Song time minus the coin's own time, in milliseconds: 12.031 against 12.000 is 31, late.
        CoinEaten((static_cast<double>(pickup.songTime) - pickup.timeLine) * 1e3);
    });
}

void TimingMarks::onStart() { showMarks = world().settings().getBool("hud.timingMarks"); }

std::string TimingMarks::MarkText(double errorMs) {
    // Written as a negated comparison so that NaN also gives no text.
    if (!(std::fabs(errorMs) > kOnBeatMs)) return "";
    return std::string(errorMs < 0 ? "early " : "late ") + std::to_string(std::lround(std::fabs(errorMs))) + " ms";
}

void TimingMarks::CoinEaten(double errorMs) {
    if (RunStatus::of(gameObject().world()).over()) return;
    errors_.push_back(errorMs);
    std::string text = MarkText(errorMs);
    if (!showMarks || text.empty() || !markTemplate) return;
    // One mark at a time: a newer coin's replaces the one still fading.
    if (engine::GameObject* old = shown_.get()) engine::destroy(*old);
    engine::GameObject& mark = engine::instantiate(markTemplate, markParent.get());
    shown_ = &mark;
    // The first half of the mark's life is solid and the second fades, while the rise lasts
    // through both.
    const float fade = markSeconds * 0.5f;
    for (auto* label : mark.getComponentsInChildren<engine::ui::TextLabel>()) {
        label->text = text;
        label->color = errorMs < 0 ? earlyColor : lateColor;
        engine::tweens().alpha(*label, 0, fade).delay(fade);
    }
    for (auto* backing : mark.getComponentsInChildren<engine::ui::Image>())
        engine::tweens().alpha(*backing, 0, fade).delay(fade);
    engine::Transform& t = mark.transform();
    engine::tweens().moveLocalY(t, t.localPosition().y + markRise, markSeconds);
    engine::destroy(mark, markSeconds);
}
