// The sling sprite drawn between the car and the anchor: stretched and turned to fit.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

class SlingDrift : public engine::Behaviour {
public:
    engine::Ref<engine::SpriteRenderer> spriteRender;

    int layer() const;
    void setLayer(int value);
    void SetSlingLengthAndRotate(float length, float rotate);

    void onCreate() override;
};
