// The sound device behind audio sources. Each source owns one voice; the voice is the source's
// clock: time() is the playback position in seconds of its clip at the moment being simulated
// (Time::unscaledNow(), so a read inside a physics step gives that step's time). The headless
// backend runs that clock on the frame time; a device backend plays the samples and reads its
// clock from the device. The program picks one as part of its platform (engine/Platform.h).
#pragma once
#include <string>
#include <memory>

#include "engine/AudioClip.h"

namespace engine {

class AudioVoice {
public:
    virtual ~AudioVoice() = default;
    virtual void setClip(AudioClipPtr clip) = 0;  // stops
    // Plays from the current position (0 after a stop or the clip's end; where it was after a
    // pause or a set time). Playing while playing changes nothing.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;  // position back to 0
    virtual bool isPlaying() const = 0;
    virtual bool isPaused() const = 0;
    virtual double time() const = 0;
    virtual void setTime(double seconds) = 0;  // within the clip
    virtual void setPitch(float pitch) = 0;
    // Whether a pitch other than 1 changes only the tempo (the sound time-stretched, at its own
    // pitch) rather than tempo and pitch together. The clock is the same either way. Off unless
    // set; a backend without a stretcher changes both (so does the device backend for a clip
    // below 32 kHz).
    virtual void setKeepPitch(bool keep) {}
    virtual void setGain(float gain) = 0;  // volume, 0 when muted; the listener's volume applies on top
    virtual void setLoop(bool loop) = 0;
    virtual void playOneShot(AudioClipPtr clip, float gain) = 0;
    // Plays a clip once over the voice when the voice's clock reads `at` (seconds into its clip),
    // on that very sample as far as the device allows; at once if that moment has passed. Returns
    // the number cancelOneShot takes. A pause, stop or seek of the voice cancels those not yet
    // sounding.
    virtual int playOneShotAt(AudioClipPtr clip, float gain, double at) = 0;
    // Cancels a one-shot of playOneShotAt that has not begun to sound (one sounding plays on).
    virtual void cancelOneShot(int id) = 0;
    // One-shot clips still sounding.
    virtual int oneShotsPlaying() const = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::unique_ptr<AudioVoice> createVoice() = 0;
    virtual void setListenerGain(float gain) = 0;
    virtual const char* name() const = 0;
    // The player's own delay (setting audio.offsetMs) that a device's clocks read less; a backend
    // without a device keeps exact time and ignores it.
    virtual void setOffsetMs(double ms) {}
    virtual double offsetMs() const { return 0; }
    // The sound output device's name; empty without a device.
    virtual std::string deviceName() const { return {}; }
};

class World;

// The sound backend of the world's platform; none (with an error) when its platform has none.
AudioBackend* audioBackend(const World& world);

}  // namespace engine
