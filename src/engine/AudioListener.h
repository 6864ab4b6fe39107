// The ear of a world (World::listener()): one volume (0..1) over every audio source of the world;
// 0 silences everything. Each world starts at full volume and hands its volume to the platform's
// sound backend.
#pragma once

namespace engine {

class AudioBackend;

class AudioListener {
public:
    explicit AudioListener(AudioBackend* backend) : backend_(backend) {}
    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1
    // Gives the backend this listener's volume (when a world begins to sound).
    void apply() const;

private:
    AudioBackend* backend_;
    float volume_ = 1;
};

}  // namespace engine
