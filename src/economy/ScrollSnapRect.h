// Scrolls the car row to a card: the content moves towards x = kFirstCardX - kCardPitch x index at up to a speed
// (canvas units a second) and stops within 0.1 of it; the player's drag stops it at once.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"

class ScrollSnapRect : public engine::Behaviour {
public:
    // Three cards and their gaps fit the 1080-unit row whole, the chosen one in the middle.
    static constexpr float kCardPitch = 360;
    static constexpr float kFirstCardX = (1080 - (kCardPitch - 20)) / 2;

    engine::Ref<engine::ui::ScrollView> _scrollRect;  // taken from the same object when created
    float scrollSpeed = 2000;

    // speed 0: scrollSpeed.
    void SetPosAt(int index, float speed);
    void OnBeginDrag();

    void onCreate() override;

private:
    engine::Routine ScrollTo(engine::Vector2 target, float speed);
};
