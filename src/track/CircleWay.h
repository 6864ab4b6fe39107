// The crossing of a loop turn: its exit straight runs over its entry straight. Until the car is
// tied to the loop's last anchor only the entry straight may act on it (the exit straight is held
// in front of the road with its walls and coins off); from then on only the exit straight may:
// the entry straight's walls go off and the car's straight search no longer finds it.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/EdgeCollider2D.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "track/DriftPoint.h"

class CircleWay : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> firstWay;  // the loop's entry straight
    engine::Ref<engine::GameObject> endWay;    // the exit straight, crossing over firstWay
    engine::Ref<DriftPoint> driftPoint;        // the third bend's anchor
    float endWayDepth = 2.1f;

    void onStart() override;

    // The hooks on driftPoint: the first tie to it, and a revive before it.
    void OnFirstTouch();
    void OnRevive();

    // True once the exit straight is the one that acts on the car.
    bool onExitSide() const { return exitSide_; }

private:
    void setEndWayDepth(float z);
    void setFirstWaySearched(bool searched);
    std::vector<engine::Ref<engine::EdgeCollider2D>> endWalls_;
    std::vector<engine::Ref<engine::EdgeCollider2D>> firstWalls_;
    bool exitSide_ = false;
};
