#include "hud/RunPowerBar.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "common/DelayedActions.h"

void RunPowerBar::SetRunPowerBar(float percent) {
    moving = true;
    powerBarTarget = percent;
    float width = 0;
    if (auto* marker = car.get()) {
        if (auto* track = marker->parentRect()) width = track->rect().width;
    }
    carPosTarget = percent * width;
}

void RunPowerBar::SetStarGet(int star, float time) {
    if (star < 1 || star > static_cast<int>(stars.size())) {
        engine::log::error("RunPowerBar.SetStarGet: star " + std::to_string(star) + " outside 1.." +
                           std::to_string(stars.size()));
        return;
    }
    starGet = star;
    engine::log::info("star " + std::to_string(star));
    engine::Ref<engine::ui::Image> slot = stars[star - 1];
    auto sprite = starActive;
    DelayedActions::DependAction(*this, time, [slot, sprite] {
        if (auto* image = slot.get()) image->sprite = sprite;
    });
}

engine::Transform* RunPowerBar::GetNextStarTransform() {
    if (starGet < 0 || starGet >= static_cast<int>(stars.size())) return nullptr;
    auto* image = stars[starGet].get();
    return image ? &image->transform() : nullptr;
}

void RunPowerBar::SetStarPosition(int starIndex, float starPos) {
    if (starIndex < 0 || starIndex >= static_cast<int>(stars.size()) || !stars[starIndex]) {
        engine::log::error("RunPowerBar.SetStarPosition: no slot " + std::to_string(starIndex));
        return;
    }
    auto& slot = *stars[starIndex];
    slot.gameObject().setActive(true);
    auto p = slot.transform().localPosition();
    p.x = -kSlotsLength * (1 - starPos);
    slot.transform().setLocalPosition(p);
}

void RunPowerBar::onUpdate() {
    if (!moving) return;
    const float dt = engine::Time::deltaTime();
    if (auto* marker = car.get()) {
        auto pos = marker->anchoredPosition();
        pos.x = pos.x + (carPosTarget - pos.x) * dt * speed;
        marker->setAnchoredPosition(pos);
    }
    if (auto* fill = powerBar.get()) {
        fill->setFillAmount(fill->fillAmount() + (powerBarTarget - fill->fillAmount()) * dt * speed);
    }
}
