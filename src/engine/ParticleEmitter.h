// A particle emitter: emits particles at `emissionRate` per second of game time while playing,
// each with a start size, lifetime and speed drawn from its range and the start colour. Particles
// live in world space: born at the emitter's position, they drift in a random direction at their
// speed and fade out over their life. A non-looping emitter stops emitting after `duration` seconds.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Drawn.h"
#include "engine/Math.h"

namespace engine {

// A value drawn uniformly between min and max for each particle (min == max: a constant).
struct ParticleRange {
    float min = 0, max = 0;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads as one
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    bool operator==(const ParticleRange& o) const { return min == o.min && max == o.max; }
};

struct Particle {
    Vector3 position;
    Vector2 velocity;  // world units per second
    float size = 0;
    float lifetime = 0;
    float lifeLeft = 0;
};

class ParticleEmitter : public Behaviour, public Drawn {
public:
    ParticleRange startSize{1};
    ParticleRange startLifetime{5};
    ParticleRange startSpeed{5};
    Color startColor = Color::white();
    // sortingOrder: from Drawn.
    float emissionRate = 10;  // particles per second
    float duration = 5;       // seconds of one emission cycle
    bool looping = true;
    bool autoPlay = true;
    int maxParticles = 1000;

    void play();
    // Stops emitting; with clear the live particles go too.
    void stop(bool clear = false);
    void clear() { particles_.clear(); }
    // Emits n particles at once (also while stopped).
    void emit(int n);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // The start size the latest particle was given.
    float lastStartSize() const { return lastSize_; }

    void addDrawItems(DrawList& list) const override;

    void onEnable() override;
    void onUpdate() override;

private:
    float draw(ParticleRange r);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    float lastSize_ = 0;
    uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace engine
