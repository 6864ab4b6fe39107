#include "car/CameraFollow.h"

#include "common/ReducedMotion.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"

void CameraFollow::ShakeCameraWhenCrash() {
    if (reduced_motion::on(gameObject().world())) return;
    engine::tweens().rotationShake(transform(), 1.0f, 1.0f);
}

// Runs as a late step so the camera sees where the physics and the car's step put the car.
void CameraFollow::onLateUpdate() {
    if (!following_ || !car) return;
    engine::Vector3 c = car->position();
    if (allowMove) {
        transform().setPosition({c.x, c.y, -10});
    } else if ((transform().position().xy() - c.xy()).magnitude() < distanceAllow) {
        allowMove = true;
    }
}
