// Plays a song faster or slower at its own pitch: a real-time time-stretcher (Rubber Band's finer
// engine, which keeps chords clean and a drum hit within half a millisecond of its place, for
// about four percent of a core) between the clip's reader and the device's queue.
//
// Its output is aligned with its input: each restart pads the input with the silence the
// stretcher asks for and drops the output it delays by, so output frame 0 is the song frame the
// restart was at, and every later output frame stands for the song frames the speeds of the
// frames before it add up to. That sum is what the voice's clock reads the device's position
// through. A new speed comes out only after the stretcher's delay (what it holds was taken in at
// the old one), so it is counted from there.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace engine::openal {

class SongStretcher {
public:
    // Fewer than these song seconds a second, or more, and the voice's pitch makes up the rest.
    static constexpr double kSlowest = 0.25, kFastest = 4.0;
    // Below this rate the stretcher's output drifts off its ratio (3 ms in 12 s at 11 kHz,
    // against 0.5 ms in 3 minutes at 44.1 and 48 kHz): such clips play pitched instead.
    static constexpr int kLeastFrequency = 32000;

    SongStretcher(int frequency, int channels);
    ~SongStretcher();
    SongStretcher(const SongStretcher&) = delete;
    SongStretcher& operator=(const SongStretcher&) = delete;

    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Song seconds per second of output from the next output frame on (clamped to the range above).
    double speed() const { return speed_; }
    void setSpeed(double speed);

    // Starts over (a seek, a new clip, a restart after a pause-less stop).
    void restart();

    // Reads up to `frames` song frames (interleaved) into the buffer; fewer at the song's end.
    using Source = std::function<int64_t(float* out, int64_t frames)>;
    struct SpeedChange {
        int64_t at;  // the output frame (since the restart) it comes out from
        double speed;
    };
    struct Output {
        int64_t frames = 0;      // output frames made
        double songFrames = 0;   // song frames they stand for
        std::vector<SpeedChange> changes;  // the speeds that came out in them
    };
    // Fills `out` with up to `frames` output frames (interleaved), reading the song as it needs;
    // fewer only once the song has ended and all it gave has come out.
    Output produce(std::vector<float>& out, int64_t frames, const Source& source);

    bool drained() const { return drained_; }

private:
    void feed(const float* interleaved, int64_t frames, bool last);

    int frequency_, channels_;
    double speed_ = 1;
    double outSpeed_ = 1;          // the speed the output comes at now
    int64_t produced_ = 0;         // output frames made since the restart
    std::vector<SpeedChange> changes_;  // set, not yet come out
    std::unique_ptr<RubberBand::RubberBandStretcher> rb_;
    int64_t toDrop_ = 0;  // output frames the stretcher delays by, still to be dropped
    bool ended_ = false, drained_ = false;
    std::vector<float> in_, planes_, outPlanes_;
};

}  // namespace engine::openal
