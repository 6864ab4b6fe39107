/*
 * Switches the exhaust emitter between presets that all go through one helper, which does nothing
 * without an emitter.
 */
#include "car/SmokeScript.h"

#include "engine/GameObject.h"
#include "engine/ParticleEmitter.h"

void SmokeScript::SetLayer(int layer) {
    if (exhaust) exhaust->sortingOrder = layer;
}

int SmokeScript::GetLayer() const { return exhaust ? exhaust->sortingOrder : 0; }

void SmokeScript::apply(float minSize, float maxSize, float minLife, float maxLife, float alpha) {
    if (!exhaust) return;
    exhaust->startSize = engine::ParticleRange(minSize, maxSize);
    exhaust->startLifetime = engine::ParticleRange(minLife, maxLife);
    // Only alpha changes; the red, green and blue already set on the emitter survive a preset.
    engine::Color c = exhaust->startColor;
    exhaust->startColor = engine::Color{c.r, c.g, c.b, alpha};
}

void SmokeScript::SetSizeDefault() {
    apply(d_minSizeDrift, d_maxSizeDrift, d_minLifeTime, d_maxLifeTime, 173.0f / 255.0f);
}

// With the default fields, sizes run 0.1 to 0.6 and lifetimes 0.3 to 0.9.
void SmokeScript::SetSizeDrift() {
    apply(d_minSizeDrift, d_maxSizeDrift + 0.3f, d_minLifeTime + 0.2f, d_maxLifeTime + 0.5f, 173.0f / 255.0f);
}

void SmokeScript::SetSizeGotBurn() {
    // The other presets do not undo this move.
    if (exhaust) exhaust->transform().setLocalPosition({0, 0, 0});
    apply(d_minSizeDrift + 0.2f, d_maxSizeDrift + 0.4f, d_minLifeTime, d_maxLifeTime + 0.7f, 57.0f / 255.0f);
}
