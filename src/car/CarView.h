// The car's look: its picture, the skid marks laid behind the wheels while it swings, black when
// crashed and white when revived, and the sling sprite.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/World.h"

namespace engine {
class LineRenderer;
class SpriteRenderer;
class Transform;
}  // namespace engine
class SlingDrift;

class CarView : public engine::Behaviour {
public:
    // Seconds a skid mark lives after it was started.
    static constexpr float wheelRimLife = 4.0f;

    engine::Ref<engine::SpriteRenderer> _sprite;
    std::vector<engine::Ref<engine::Transform>> wheels;
    engine::Template wheelRim_p;
    std::vector<engine::Ref<engine::LineRenderer>> wheelRim;
    engine::Ref<engine::Transform> contain;
    engine::Ref<SlingDrift> slingDrift;

    void SetSpriteLayer(int layer);
    int GetSpriteLayer() const;
    void WheelRimWhenDrift();
    void DeleteWheelRims();
    void SetSlingDrift(engine::Vector2 position, float length, float rotate);
    void HideSling();
    void CarGotBurned();
    void CarRevive();

    void onCreate() override;
    // Draws the car in use ("CarId") from the shop's catalogue; a scene without a shop keeps the
    // picture it gives the car.
    void onStart() override;
};
