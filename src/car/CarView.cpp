/*
 * Applies the car's looks to its sprite, skid marks and sling. The sprite is found on creation,
 * before the start step swaps in the chosen picture. Skid marks grow by one point per wheel on
 * each drift call, until the list is cleared and the next call begins a new pair. Missing sprites
 * or slings are skipped.
 */
#include "car/CarView.h"

#include "economy/ShopManager.h"
#include "engine/PreferenceStore.h"
#include "common/ProgressKeys.h"

#include "car/SlingDrift.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

void CarView::onCreate() { _sprite = gameObject().getComponent<engine::SpriteRenderer>(); }

void CarView::onStart() {
    const int64_t id = world().preferences().getInt(ProgressKeys::CAR_ID);
    ShopManager* shop = ShopManager::of(gameObject().world());
    if (!shop || !shop->carsSprite || !_sprite) return;
    const auto& cars = shop->carsSprite->carSprites;
    // An id beyond the catalogue (a shrunk catalogue) keeps the scene's picture.
    if (id < 0 || id >= static_cast<int64_t>(cars.size())) return;
    _sprite->sprite = engine::Sprite(cars[static_cast<size_t>(id)].name, _sprite->sprite.get().size);  // at the scene's size
}

void CarView::SetSpriteLayer(int layer) {
    if (_sprite) _sprite->sortingOrder = layer;
}

int CarView::GetSpriteLayer() const { return _sprite ? _sprite->sortingOrder : 0; }

void CarView::WheelRimWhenDrift() {
    engine::World& world = gameObject().world();
    // The list gets two entries even if a mark has no LineRenderer, so later calls extend this
    // pair instead of making more.
    if (wheelRim.size() <= 1 && wheelRim_p) {
        for (int k = 0; k < 2; ++k) {
            engine::GameObject& mark = world.instantiate(wheelRim_p, contain.get());
            auto* line = mark.getComponent<engine::LineRenderer>();
            wheelRim.emplace_back(line);
            // Drops points the template came with, so the mark begins at the wheel.
            if (line) line->setPositionCount(0);
            world.destroy(mark, wheelRimLife);
        }
    }
    for (size_t k = 0; k < 2 && k < wheelRim.size() && k < wheels.size(); ++k) {
        engine::LineRenderer* line = wheelRim[k].get();
        if (!line || !wheels[k]) continue;
        int n = line->positionCount();
        // The count must grow first: with n = 0 it becomes 1, and index 0 is then valid to set.
        line->setPositionCount(n + 1);
        line->setPosition(n, wheels[k]->position());
    }
}

// Only forgets the marks; their objects stay on the road until the timed destroy set when they
// were made.
void CarView::DeleteWheelRims() { wheelRim.clear(); }

void CarView::SetSlingDrift(engine::Vector2 position, float length, float rotate) {
    if (!slingDrift) return;
    // Undoes HideSling, which deactivates the whole object.
    slingDrift->gameObject().setActive(true);
    slingDrift->transform().setPosition({position.x, position.y, 0});
    slingDrift->SetSlingLengthAndRotate(length, rotate);
}

void CarView::HideSling() {
    if (slingDrift) slingDrift->gameObject().setActive(false);
}

void CarView::CarGotBurned() {
    if (_sprite) _sprite->color = engine::Color{0, 0, 0, 1};
}

void CarView::CarRevive() {
    if (_sprite) _sprite->color = engine::Color{1, 1, 1, 1};
}

