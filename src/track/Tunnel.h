// A tunnel over a bend (authored in templates): when the car enters, it is drawn over the tunnel,
// the covered bend's picture joins the tunnel's layer, and the walls switch from the approach
// set to the inside set. Nothing is undone when the car leaves.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/EdgeCollider2D.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class Tunnel : public engine::Behaviour {
public:
    engine::Ref<engine::SpriteRenderer> _spriteRender;  // found on its own object when created
    std::vector<engine::Ref<engine::EdgeCollider2D>> headCollider;  // active while the car approaches
    std::vector<engine::Ref<engine::EdgeCollider2D>> tailCollider;  // active once the car is inside
    engine::Ref<engine::SpriteRenderer> renderInFirstCurve;
    int depthValue = 0;  // not read

    void onCreate() override;
    void onTriggerEnter(engine::Collider2D& other) override;

    int GetLayer() const;
    void SetLayer(int layer);
};
