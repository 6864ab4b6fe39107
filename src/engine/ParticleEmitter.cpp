/*
 * Ages and moves the live particles on each update, then emits new ones at a steady rate; drawing
 * copies the live ones into the draw list. playing_ and emitting_ are separate so that a one-shot
 * past its duration still counts as playing until its last particle dies. Fractions of a particle
 * are carried between frames in emitDebt_.
 */
#include "engine/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

void ParticleEmitter::play() {
    playing_ = true;
    emitting_ = true;
    // Only the emission cycle restarts; particles still alive stay.
    cycleTime_ = 0;
}

void ParticleEmitter::stop(bool clearParticles) {
    emitting_ = false;
    playing_ = false;
    // Otherwise a later play would begin with a leftover fraction.
    emitDebt_ = 0;
    if (clearParticles) clear();
}

float ParticleEmitter::draw(ParticleRange r) {
    // Own xorshift: particles must not disturb the game's seeded random source.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so u lies in [0, 1).
    float u = static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
    return r.min + (r.max - r.min) * u;
}

void ParticleEmitter::emit(int n) {
    const Vector3 origin = transform().position();
    // A full emitter drops the rest of the request; a negative maxParticles counts as 0.
    for (int i = 0; i < n && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
        lastSize_ = draw(startSize);
        float speed = draw(startSpeed);
        float life = draw(startLifetime);
        // The heading is read off the generator's state without advancing it, so the sizes and
        // lives drawn stay the sequence they were.
        float heading = static_cast<float>(rng_ & 0xffffu) / 65536.0f * 2 * kPi;
        // A life of 0 or less adds no particle, though the draws above have been used and
        // lastSize_ has changed.
        if (life > 0)
            particles_.push_back({origin, Vector2{std::cos(heading), std::sin(heading)} * speed, lastSize_, life, life});
    }
}

void ParticleEmitter::onEnable() {
    if (autoPlay && !playing_) play();
}

void ParticleEmitter::onUpdate() {
    float dt = Time::deltaTime();
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.lifeLeft -= dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
    }
    // Removed before emitting, which frees room under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.lifeLeft <= 0; });
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;  // a finished one-shot
    if (!playing_ || !emitting_) return;
    float span = dt;
    if (!looping) {
        // Counts only the part of the frame inside the cycle: with duration 5, cycleTime_ 4.9 and
        // dt 0.3, span is 0.1.
        span = std::min(dt, std::max(0.0f, duration - cycleTime_));
        cycleTime_ += dt;
        if (cycleTime_ >= duration) emitting_ = false;
    }
    emitDebt_ += std::max(0.0f, emissionRate) * span;
    // At 10 per second and frames of 0.04 s the debt runs 0.4, 0.8, 1.2, so the third frame emits
    // one particle and keeps 0.2.
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    emit(n);
}

void ParticleEmitter::addDrawItems(DrawList& list) const {
    if (particles_.empty()) return;
    const Transform::Pose pose = transform().worldPose();
    DrawDetail* d;
    DrawItem& item = list.addWithDetail(d);
    item.kind = DrawKind::Particles;
    item.object = gameObject().id();
    item.position = pose.position;
    item.rotation = pose.rotation;
    // Uses the latest size drawn; each particle also carries its own size below.
    item.size = {lastSize_ * pose.scale.x, lastSize_ * pose.scale.y};
    item.color = startColor;
    d->firstParticle = static_cast<uint32_t>(list.particles.size());
    d->particleCount = static_cast<uint32_t>(particles_.size());
    for (const Particle& p : particles_) {
        // Share of life left, from 1 at birth down to 0.
        float life = p.lifetime > 0 ? std::clamp(p.lifeLeft / p.lifetime, 0.0f, 1.0f) : 0;
        list.particles.push_back({p.position.xy(), p.size, life});
    }
}

}  // namespace engine
