// The scene's run as the car and the HUD see it: whether a run controller leads it and whether
// its run is over (won or lost; a revive opens it again). The run controller sets it (calls go
// down); the others only read it. A service of the World; a reloaded scene's controller leads
// afresh.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class World;
}  // namespace engine

class RunStatus {
public:
    explicit RunStatus(engine::World&) {}

    // A run controller lives in the scene.
    bool led() const { return static_cast<bool>(leader_); }
    // The led run is over.
    bool over() const { return led() && over_; }

    // `leader` takes the run, which is not over.
    void lead(engine::Behaviour& leader) {
        leader_ = &leader;
        over_ = false;
    }
    void setOver(bool over) { over_ = over; }

    static RunStatus& of(engine::World& world);

private:
    engine::Ref<engine::Behaviour> leader_;
    bool over_ = false;
};
