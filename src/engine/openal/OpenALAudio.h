// The sound device backend: voices on sources of the system's OpenAL device. Every voice streams
// its clip through a queue of small buffers that a feeder thread keeps filled ahead of the play
// position, decoding as it goes (ClipReader), so a long song starts at once; looping is done by
// the feeder, one-shots play on sources of their own over the voice.
//
// A voice's time is its SongClock: the queue's sample position less the device's output latency,
// smoothed between device updates, less the setting audio.offsetMs (the player's hearing and
// display delay, measured by the calibration). Inside a World frame it is read for the moment
// being simulated: each frame is pinned to the steady time of its first read, and a physics step
// (or a read at the bodies' moment, engine::AtPhysicsMoment) reads that less the frame time still
// ahead of that moment, as the headless clock does.
//
// No device, or the device gone while playing: the voices go on by the steady clock at their
// pitch (one warning) and the feeder tries to open a device every second; when one opens, the
// playing voices go on there from where their clocks stand.
#pragma once
#include <memory>
#include <string>

#include "engine/AudioBackend.h"

namespace engine::openal {

struct OpenALOptions {
    // Mix into memory on demand instead of playing to a sound card: the device runs only as far as
    // render() is called, and that is also the voices' steady clock (tests, offline recording).
    bool loopback = false;
    int loopbackFrequency = 48000;
    // Milliseconds the player hears (and sees) the sound late; subtracted from every voice's time.
    double offsetMs = 0;
    // The device to open; empty for the system's default.
    std::string deviceName;
    // Make no attempt to open a device (as if none would open).
    bool noDevice = false;
    // When set, every sound started (play from a place, one-shot) is written to this file as one
    // JSON line when the backend closes: the backend's time, the device's mixing clock then (the
    // sound's first sample is mixed in the next period from there), clip, place and pitch. For
    // checking a recording against what the game played (setting audio.traceFile).
    std::string traceFile;
};

struct OpenALCore;

class OpenALAudio : public AudioBackend {
public:
    explicit OpenALAudio(OpenALOptions options = {});
    ~OpenALAudio() override;
    OpenALAudio(const OpenALAudio&) = delete;
    OpenALAudio& operator=(const OpenALAudio&) = delete;

    std::unique_ptr<AudioVoice> createVoice() override;
    void setListenerGain(float gain) override;
    const char* name() const override { return "openal"; }

    bool hasDevice() const;
    std::string deviceName() const override;
    // The output latency a playing source last reported (ms); -1 before any did.
    double reportedLatencyMs() const;
    double mixingPeriodMs() const;
    // The seconds the voices' clocks run on (steady clock, or the frames rendered on loopback).
    double now() const;
    void setOffsetMs(double ms) override;
    double offsetMs() const override;

    // Loopback: mixes `frames` stereo frames (into `out`, 2 floats each, when given) and moves
    // the clock on by as much. Does nothing otherwise.
    void render(float* out, int frames);
    // Treats the device as gone, as a disconnect does.
    void loseDevice();
    // Tries to open the device now (the feeder retries by itself every second); true when open.
    bool reopen();
    // Times the feeder found a playing queue run dry.
    int underruns() const;

private:
    std::shared_ptr<OpenALCore> core_;
};

}  // namespace engine::openal
