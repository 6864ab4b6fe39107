// The car's contact handler: dispatches wall hits and trigger entries by the other object's tag
// to the car controller, the run controller, the HUD, the music player and the car's look and sound.
#pragma once
#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/World.h"

class PlayerMovement;
class CarSound;
class CarView;
class CameraFollow;

// What a coin pickup looked like, for whoever measures the run (the headless run summary).
struct CoinPickup {
    float timeLine = 0;   // the coin's beat
    float songTime = 0;   // the song clock when the car reached it
    int onTime = 0;       // the music player's verdict; 0 without a music player
};

class CarCollider : public engine::Behaviour {
public:
    engine::Ref<PlayerMovement> _playerMove;
    engine::Ref<CarSound> _carSound;
    engine::Ref<CarView> _carView;
    engine::Template carCrash_efx;
    engine::Ref<CameraFollow> _cameraFollow;
    engine::Template coinPickedParticles;

    // Told of every coin the car eats, after the pickup's own effects.
    engine::Action<const CoinPickup&> coinEaten;

    void onCollisionEnter(engine::Collider2D& other) override;
    void onTriggerEnter(engine::Collider2D& other) override;
};
