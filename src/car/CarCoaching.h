// What the tutorial lets the car act on while it coaches it: the tutorial sets it (calls go down),
// the car reads it. Without a coach every input counts and the car releases on its own.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class World;
}  // namespace engine

enum class InputType : int { touch = 0, drag = 1, endDrag = 2, none = 3 };

struct CarCoaching {
    CarCoaching() = default;
    explicit CarCoaching(engine::World&) {}

    // A coach leads the car.
    bool coaching() const { return static_cast<bool>(coach_); }
    // `coach` takes the car, waiting for a touch first.
    void lead(engine::Behaviour& coach) {
        coach_ = &coach;
        input = InputType::touch;
    }
    // Lets go of the car when `coach` is the one leading it (a reloaded scene's may already lead).
    void release(const engine::Behaviour& coach) {
        if (coach_.get() == &coach) coach_.reset();
    }

    // The one input the coach waits for.
    InputType input = InputType::touch;

    static CarCoaching& of(engine::World& world);

private:
    engine::Ref<engine::Behaviour> coach_;
};
