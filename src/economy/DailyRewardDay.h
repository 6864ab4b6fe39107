// One day of the daily reward: coins, or on the car day a random car not owned yet. Setting
// isReceived refreshes its look: the active picture, and the tick exactly when received.
#pragma once
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class DailyRewardDay : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Image> _image;
    engine::Sprite spriteActiveReward;
    engine::Ref<engine::GameObject> receivedIcon;
    engine::Ref<engine::GameObject> todayMark;  // shown on the day a claim today gives
    int rewardValue = 0;
    bool randomCarDay = false;

    bool isReceived() const { return isReceived_; }
    void setIsReceived(bool v);
    void setIsToday(bool v);

    // Grants the day's reward once it is marked received.
    void GetReward();

private:
    bool isReceived_ = false;
};
