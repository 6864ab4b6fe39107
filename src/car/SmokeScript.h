// Three presets of the car's exhaust emitter; no game code applies them yet.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class ParticleEmitter;
}

class SmokeScript : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleEmitter> exhaust;
    float d_minSizeDrift = 0.1f;
    float d_maxSizeDrift = 0.3f;
    float d_minLifeTime = 0.1f;
    float d_maxLifeTime = 0.4f;

    void SetLayer(int layer);
    int GetLayer() const;
    void SetSizeDefault();
    void SetSizeDrift();
    void SetSizeGotBurn();

private:
    void apply(float minSize, float maxSize, float minLife, float maxLife, float alpha);
};
