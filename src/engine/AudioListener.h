// The ear of a world (World::listener()): one volume (0..1) over every audio source of the world;
// 0 silences everything. Each world starts at full volume and hands its volume to the platform's
// sound backend. Under it, each group of sources (music, effects) has a volume of its own that
// the sources of the group take on top of theirs (AudioSource::refreshGains after a change).
#pragma once

namespace engine {

enum class AudioGroup { Effects, Music };

class AudioBackend;

class AudioListener {
public:
    explicit AudioListener(AudioBackend* backend) : backend_(backend) {}
    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1
    // Gives the backend this listener's volume (when a world begins to sound).
    void apply() const;

    float groupVolume(AudioGroup g) const { return groupVolume_[static_cast<int>(g)]; }
    void setGroupVolume(AudioGroup g, float v);  // clamped to 0..1

private:
    AudioBackend* backend_;
    float volume_ = 1;
    float groupVolume_[2] = {1, 1};
};

}  // namespace engine
