// The daily reward panel: once per calendar day, after the level scene has been opened once, the
// menu offers the next of five day rewards; a claim grants it, ticks it and closes the panel.
// Missed days neither reset nor skip the cycle; after the fifth day it starts again.
#pragma once
#include <optional>
#include <vector>

#include "economy/DailyRewardDay.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/CalendarDate.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

// The day the player put the daily reward off (LATER): kept by the world for the session, so the
// menu opened again (the levels button, the way home from a run) does not bring it back that day.
struct DailyRewardPutOff {
    explicit DailyRewardPutOff(engine::World&) {}
    static DailyRewardPutOff& of(engine::World& world);
    std::optional<engine::CalendarDate> day;
};

class DailyRewardManager : public engine::Behaviour {
public:
    static constexpr int kCycleDays = 5;

    engine::Ref<engine::GameObject> rewardPanel;
    engine::Ref<engine::Transform> rewardContain;
    engine::Ref<engine::ui::Button> buttonGetReward;

    std::vector<engine::Ref<DailyRewardDay>> rewards;

    // The claim: bound to buttonGetReward.
    void GetReward();
    // LATER: the panel closes, not to open again today.
    void PutOff();
    // The stored date of the last claim; the earliest date when none is stored or it cannot be read.
    engine::CalendarDate LastClaim() const;

    void onStart() override;

private:
    engine::Routine HidePanel();
};
