// Plays an audio clip on its object. Its `time` is the clip's playback position in seconds, the
// song clock when it plays a song: play() runs from the current position (0 after stop() or the
// clip's end, the paused place after pause(), or where setTime() put it), pitch scales the rate
// (1.008 plays 0.8% faster), and the global listener volume applies on top of `volume`.
// Disabling the source stops it; autoPlay plays it whenever it is enabled.
#pragma once
#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/Behaviour.h"

namespace engine {

class World;

class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    bool autoPlay = false;

    const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr clip);  // stops what was playing

    void play();
    void pause();
    void unPause();
    void stop();
    bool isPlaying() const { return voice_ && voice_->isPlaying(); }
    bool isPaused() const { return voice_ && voice_->isPaused(); }

    float time() const { return static_cast<float>(timeAsDouble()); }
    double timeAsDouble() const { return voice_ ? voice_->time() : 0.0; }
    // The time it read (or would have, playing on at its pitch) at `unscaledMoment`, a moment of
    // this frame on the unscaled clock (an input event's, Input::pointerUpMoment).
    double timeAtMoment(double unscaledMoment) const;
    // Clamped into the clip (an error is logged outside it).
    void setTime(float seconds);

    float pitch() const { return pitch_; }
    void setPitch(float pitch);  // 0 or more; otherwise refused with an error
    // The pitch raises the tempo only (the song time-stretched), not the pitch with it.
    bool keepPitch() const { return keepPitch_; }
    void setKeepPitch(bool keep);
    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1
    bool mute() const { return mute_; }
    void setMute(bool m);
    bool loop() const { return loop_; }
    void setLoop(bool l);
    // Music or effects: the listener's volume of that group applies on top of `volume`.
    AudioGroup group() const { return group_; }
    void setGroup(AudioGroup g);
    // Every source of the world takes its group's volume again (after the listener's changed).
    static void refreshGains(World& world);

    // Plays a clip once over whatever the source plays, at volume x volumeScale.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1);
    int oneShotsPlaying() const { return voice_ ? voice_->oneShotsPlaying() : 0; }
    // Plays a clip once when this source's time reads `at` (see AudioVoice::playOneShotAt); the
    // number cancelOneShot takes, 0 when nothing was scheduled.
    int playOneShotAt(AudioClipPtr clip, double at, float volumeScale = 1);
    void cancelOneShot(int id);

    // None when the program chose no sound backend (the source is then silent).
    AudioVoice* voice() { return voice_.get(); }

    void onEnable() override;
    void onDisable() override;

protected:
    void onAttached() override;

private:
    void applyGain();
    float groupGain() const;

    std::unique_ptr<AudioVoice> voice_;
    AudioClipPtr clip_;
    float pitch_ = 1;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    bool keepPitch_ = false;
    AudioGroup group_ = AudioGroup::Effects;
};

}  // namespace engine
