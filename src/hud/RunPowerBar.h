// The run's progress bar: a fill and a car marker that ease toward the song's played share, and
// star slots that light up as stars are collected.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"

namespace engine {
class Transform;
}

class RunPowerBar : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> car;      // marker; its parent rectangle is the track
    engine::Ref<engine::ui::Image> powerBar;         // fill
    std::vector<engine::Ref<engine::ui::Image>> stars;
    engine::Sprite starActive;
    engine::Sprite starInactive;  // a slot waiting for its star (an endless run uses its slots again)
    float powerBarTarget = 0;
    float carPosTarget = 0;
    bool moving = false;
    float speed = 2.5f;
    int starGet = 0;
    // Stars beyond the last slot take the slots again in turn (an endless run's stars keep
    // coming); otherwise such a star is refused.
    bool reuseSlots = false;

    // Slots stand on a bar this long, ending at local x 0 of their parent.
    static constexpr float kSlotsLength = 300;

    void SetRunPowerBar(float percent);
    void SetStarGet(int star, float time);
    engine::Transform* GetNextStarTransform();
    void SetStarPosition(int starIndex, float starPos);
    // The slot of star number `star` (from 1); -1 when it has none.
    int slotOf(int star) const;
    // After `delay` seconds: every slot hidden but `slot`, which waits, unlit, at the bar's end.
    void ShowOnlySlot(int slot, float delay);

protected:
    void onUpdate() override;
};
