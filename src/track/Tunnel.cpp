/*
 * Reacts to a trigger contact from an object tagged Player by restacking pictures and swapping
 * wall colliders. The tunnel's own layer is the base for both pictures: at layer 5 the car is sent
 * to 6 and the covered bend to 5. Without a picture of its own the base is 0.
 */
#include "track/Tunnel.h"

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "track/TrackSeams.h"

void Tunnel::onCreate() { _spriteRender = gameObject().getComponent<engine::SpriteRenderer>(); }

int Tunnel::GetLayer() const { return _spriteRender ? _spriteRender->sortingOrder : 0; }

void Tunnel::SetLayer(int layer) {
    if (_spriteRender) _spriteRender->sortingOrder = layer;
}

void Tunnel::onTriggerEnter(engine::Collider2D& other) {
    engine::GameObject& car = other.gameObject();
    if (!car.compareTag("Player")) return;
    const int layer = GetLayer();
    auto& seams = TrackSeams::of(gameObject().world());
    if (seams.setCarSpriteLayer) seams.setCarSpriteLayer(car, layer + 1);
    if (renderInFirstCurve) renderInFirstCurve->sortingOrder = layer;
    for (auto& c : headCollider)
        if (c) c->enabled = false;
    for (auto& c : tailCollider)
        if (c) c->enabled = true;
}
