#include "engine/ParticleEmitter.h"

#include <algorithm>

#include "engine/Time.h"

namespace engine {

void ParticleEmitter::play() {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
}

void ParticleEmitter::stop(bool clearParticles) {
    emitting_ = false;
    playing_ = false;
    emitDebt_ = 0;
    if (clearParticles) clear();
}

float ParticleEmitter::draw(ParticleRange r) {
    // Own xorshift: particles must not disturb the game's seeded random source.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    float u = static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
    return r.min + (r.max - r.min) * u;
}

void ParticleEmitter::emit(int n) {
    for (int i = 0; i < n && static_cast<int>(lifeLeft_.size()) < std::max(0, maxParticles); ++i) {
        lastSize_ = draw(startSize);
        draw(startSpeed);
        float life = draw(startLifetime);
        if (life > 0) lifeLeft_.push_back(life);
    }
}

void ParticleEmitter::onEnable() {
    if (autoPlay && !playing_) play();
}

void ParticleEmitter::onUpdate() {
    float dt = Time::deltaTime();
    if (dt <= 0) return;
    for (float& l : lifeLeft_) l -= dt;
    std::erase_if(lifeLeft_, [](float l) { return l <= 0; });
    if (playing_ && !emitting_ && lifeLeft_.empty()) playing_ = false;  // a finished one-shot
    if (!playing_ || !emitting_) return;
    float span = dt;
    if (!looping) {
        span = std::min(dt, std::max(0.0f, duration - cycleTime_));
        cycleTime_ += dt;
        if (cycleTime_ >= duration) emitting_ = false;
    }
    emitDebt_ += std::max(0.0f, emissionRate) * span;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    emit(n);
}

}  // namespace engine
