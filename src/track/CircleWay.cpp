/*
 * Switches a crossing between two states, entry straight active or exit straight active, by
 * flipping walls, depth and the search flag. onStart sets the entry state and hooks the drift
 * point; its first touch then calls OnFirstTouch and a revive calls OnRevive, which makes the
 * entry straight active again.
 */
#include "track/CircleWay.h"

#include "engine/BoxCollider2D.h"
#include "engine/Transform.h"
#include "track/Coin.h"
#include "track/Way.h"

namespace {
void setCoinColliders(engine::GameObject& straight, bool enabled) {
    for (Coin* coin : straight.getComponentsInChildren<Coin>(true))
        if (auto* box = coin->gameObject().getComponent<engine::BoxCollider2D>()) box->enabled = enabled;
}

template <class T>
void setAll(std::vector<engine::Ref<T>>& colliders, bool enabled) {
    for (auto& c : colliders)
        if (c) c->enabled = enabled;
}

// Takes only the edges on the object itself, not those on its children; a null object gives an
// empty list.
std::vector<engine::Ref<engine::EdgeCollider2D>> wallsOf(engine::GameObject* object) {
    std::vector<engine::Ref<engine::EdgeCollider2D>> out;
    if (!object) return out;
    for (auto* edge : object->getComponents<engine::EdgeCollider2D>()) out.emplace_back(edge);
    return out;
}
}  // namespace

void CircleWay::setFirstWaySearched(bool searched) {
    if (!firstWay) return;
    if (auto* way = firstWay->getComponent<Way>()) way->inStraightSearch = searched;
}

// Changes z alone, so the straight keeps its place on the road.
void CircleWay::setEndWayDepth(float z) {
    if (!endWay) return;
    engine::Vector3 p = endWay->transform().position();
    endWay->transform().setPosition(engine::Vector3(p.x, p.y, z));
}

void CircleWay::onStart() {
    setEndWayDepth(-endWayDepth);
    if (endWay) setCoinColliders(*endWay, false);
    // The walls are collected once here, and both hooks work on these lists later.
    endWalls_ = wallsOf(endWay.get());
    firstWalls_ = wallsOf(firstWay.get());
    setAll(endWalls_, false);
    exitSide_ = false;
    if (!driftPoint) return;
    // The handlers hold a Ref and test it, so an action fired after this component is gone does
    // nothing.
    engine::Ref<CircleWay> self(this);
    driftPoint->firstTouchAction.add(this, [self] {
        if (auto* c = self.get()) c->OnFirstTouch();
    });
    driftPoint->reviveAction.add(this, [self] {
        if (auto* c = self.get()) c->OnRevive();
    });
}

void CircleWay::OnFirstTouch() {
    setAll(endWalls_, true);
    setAll(firstWalls_, false);
    // Drops the exit straight from z = -2.1, by default, to just in front of zero.
    setEndWayDepth(-0.1f);
    if (auto* end = endWay.get()) {
        engine::Transform& t = end->transform();
        for (int i = 0; i < t.childCount(); ++i)
            if (auto* box = t.child(i)->gameObject().getComponent<engine::BoxCollider2D>()) box->enabled = true;
        setCoinColliders(*end, true);
    }
    setFirstWaySearched(false);
    exitSide_ = true;
}

void CircleWay::OnRevive() {
    setAll(endWalls_, false);
    setAll(firstWalls_, true);
    setEndWayDepth(-endWayDepth);
    setFirstWaySearched(true);
    exitSide_ = false;
}
