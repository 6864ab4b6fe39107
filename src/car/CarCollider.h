// The car's contact handler: dispatches wall hits and trigger entries by the other object's tag
// to the car controller, the music player (the coin's timing) and the car's look and sound, and
// raises the car's events (CarEvents) for the run controller, the HUD and the tutorial.
#pragma once
#include "car/CarEvents.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/World.h"

class PlayerMovement;
class CarSound;
class CarView;
class CameraFollow;

class CarCollider : public engine::Behaviour {
public:
    engine::Ref<PlayerMovement> _playerMove;
    engine::Ref<CarSound> _carSound;
    engine::Ref<CarView> _carView;
    engine::Template carCrash_efx;
    engine::Ref<CameraFollow> _cameraFollow;
    engine::Template coinPickedParticles;

    void onCollisionEnter(engine::Collider2D& other) override;
    void onTriggerEnter(engine::Collider2D& other) override;
};
