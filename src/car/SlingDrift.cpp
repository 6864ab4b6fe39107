/*
 * Fits the sling sprite to a given length and angle, and passes its sorting order through.
 */
#include "car/SlingDrift.h"

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"

void SlingDrift::onCreate() { spriteRender = gameObject().getComponent<engine::SpriteRenderer>(); }

int SlingDrift::layer() const { return spriteRender ? spriteRender->sortingOrder : 0; }

void SlingDrift::setLayer(int value) {
    if (spriteRender) spriteRender->sortingOrder = value;
}

void SlingDrift::SetSlingLengthAndRotate(float length, float rotate) {
    // Height becomes twice the length (3 gives 6); the width is kept.
    if (spriteRender) spriteRender->size = {spriteRender->size.get().x, 2 * length};
    transform().setRotation(rotate);
}
