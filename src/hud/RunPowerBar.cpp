/*
 * Drives the progress bar and its star slots. SetRunPowerBar only stores targets, and onUpdate
 * moves the marker and the fill toward them frame by frame. Stars are numbered from 1 and turned
 * into slot indices by slotOf, while starGet remembers the last star taken so that the next one's
 * slot can be found. Changes to slots that must wait go through DelayedActions.
 */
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
    // The share, 0 to 1, becomes a distance along the track: 0.5 on a track 600 wide gives 300.
    // Without a marker or a parent rectangle the target is 0.
    carPosTarget = percent * width;
}

int RunPowerBar::slotOf(int star) const {
    const int n = static_cast<int>(stars.size());
    if (star < 1 || n == 0 || (!reuseSlots && star > n)) return -1;
    // With three slots and reuse on, star 4 gives (4 - 1) % 3 = 0, the first slot again.
    return (star - 1) % n;
}

void RunPowerBar::SetStarGet(int star, float time) {
    if (slotOf(star) < 0) {
        engine::log::error("RunPowerBar.SetStarGet: star " + std::to_string(star) + " outside 1.." +
                           std::to_string(stars.size()));
        return;
    }
    // Set at once, not after the delay, so GetNextStarTransform already points past this star
    // while its slot is still unlit.
    starGet = star;
    engine::log::info("star " + std::to_string(star));
    engine::Ref<engine::ui::Image> slot = stars[static_cast<size_t>(slotOf(star))];
    auto sprite = starActive;
    DelayedActions::DependAction(*this, time, [slot, sprite] {
        if (auto* image = slot.get()) image->sprite = sprite;
    });
}

engine::Transform* RunPowerBar::GetNextStarTransform() {
    const int slot = slotOf(starGet + 1);
    if (slot < 0) return nullptr;
    auto* image = stars[static_cast<size_t>(slot)].get();
    return image ? &image->transform() : nullptr;
}

void RunPowerBar::ShowOnlySlot(int slot, float delay) {
    if (slot < 0 || slot >= static_cast<int>(stars.size())) {
        engine::log::error("RunPowerBar.ShowOnlySlot: no slot " + std::to_string(slot));
        return;
    }
    // The action runs later, so it holds a ref and checks that the bar still exists.
    engine::Ref<RunPowerBar> self(this);
    DelayedActions::DependAction(*this, delay, [self, slot] {
        RunPowerBar* bar = self.get();
        if (!bar) return;
        for (size_t i = 0; i < bar->stars.size(); ++i)
            if (auto* image = bar->stars[i].get()) image->gameObject().setActive(static_cast<int>(i) == slot);
        if (auto* image = bar->stars[static_cast<size_t>(slot)].get()) image->sprite = bar->starInactive;
        bar->SetStarPosition(slot, 1);
    });
}

void RunPowerBar::SetStarPosition(int starIndex, float starPos) {
    if (starIndex < 0 || starIndex >= static_cast<int>(stars.size()) || !stars[starIndex]) {
        engine::log::error("RunPowerBar.SetStarPosition: no slot " + std::to_string(starIndex));
        return;
    }
    auto& slot = *stars[starIndex];
    slot.gameObject().setActive(true);
    auto p = slot.transform().localPosition();
    // 1 is the bar's end at x 0, 0 its start at -300, and 0.5 gives -150.
    p.x = -kSlotsLength * (1 - starPos);
    slot.transform().setLocalPosition(p);
}

void RunPowerBar::onUpdate() {
    if (!moving) return;
    const float dt = engine::Time::deltaTime();
    if (auto* marker = car.get()) {
        auto pos = marker->anchoredPosition();
        // Each frame closes a fraction of the remaining gap, so the movement slows as it nears the
        // target: at 60 frames a second and speed 2.5, about 4% a frame.
        pos.x = pos.x + (carPosTarget - pos.x) * dt * speed;
        marker->setAnchoredPosition(pos);
    }
    if (auto* fill = powerBar.get()) {
        fill->setFillAmount(fill->fillAmount() + (powerBarTarget - fill->fillAmount()) * dt * speed);
    }
}
