// A playback clock smooth enough to play a rhythm game against. A sound device reports its play
// position in steps of one mixing period (23 ms here) and late by however long ago it last mixed;
// this clock runs by dead reckoning at the current pitch from a steady clock between those reports
// and is steered by them:
// - each report that shows a new device position bounds the true position on both sides: the
//   device got there at the latest when it was read, and not before the read before that still
//   showed the old position; the clock aims at the middle of what the recent reports leave open
//   (or, if they disagree, at the highest lower bound);
// - a difference is taken in gently, by running the clock at most `maxSlew` faster or slower,
//   and a difference beyond `snapSeconds` is taken at once (a seek, a stall that ended), as are
//   the better bounds that the reports of the next moments give;
// - a reading never goes below an earlier one while playing;
// - a device whose position stops moving for `stallSeconds` holds the clock where it got to.
// Without reports (no device) it is the steady clock at the current pitch. Pure: it is fed the
// device positions and the steady times, so it runs the same on a fake device.
#pragma once
#include <array>
#include <cstddef>

namespace engine {

class SongClock {
public:
    struct Tuning {
        double snapSeconds = 0.030;
        double maxSlew = 0.02;       // share of the pitch the rate may be off while pulling in
        double pullSeconds = 0.25;   // a difference is taken in over about this long
        double stallSeconds = 0.100;
        double windowSeconds = 0.5;  // how long a report counts towards the bound
    };

    SongClock() = default;
    explicit SongClock(Tuning tuning) : tuning_(tuning) {}

    // Playing from `position` seconds from steady time `now` on (play, unpause, seek while playing).
    // `awaitDevice`: the sound starts when the device gets to it, so the clock holds at `position`
    // until a report shows the device past it, and runs from that report on.
    void start(double position, double now, bool awaitDevice = false);
    // Held at `position` (pause, stop, seek while paused).
    void hold(double position);
    void setPitch(double pitch, double now);
    // The device's play position (seconds, already less its output latency) read at `now`.
    // `current`: the device is known to have just got there (one that mixes when told to).
    void observe(double devicePosition, double now, bool current = false);
    // No device reports from now on (the device is gone); the clock goes on at the pitch.
    void forgetDevice();

    // The position at steady time `now`. Reads at earlier moments than a previous read (a physics
    // step of the frame already read) are given, but never above what was read later.
    double read(double now);

    bool running() const { return running_; }
    double pitch() const { return pitch_; }

private:
    double reckoned(double now) const { return base_ + (now - baseTime_) * pitch_; }
    // Brings the correction to `now`, pulling it towards the target.
    void settle(double now);
    void clearReports();

    Tuning tuning_{};
    bool running_ = false;
    bool awaiting_ = false;
    double pitch_ = 1;
    double base_ = 0, baseTime_ = 0;  // reckoned(t) = base_ + (t - baseTime_) * pitch_
    double correction_ = 0;           // added to the reckoned position
    double correctionTime_ = 0;       // moment the correction was last brought to
    double lastRead_ = 0, lastReadTime_ = 0;
    bool haveRead_ = false;

    // The device's own steps: its last position and when it first showed it.
    bool haveDevice_ = false;
    double devicePos_ = 0, deviceChangeTime_ = 0;
    bool stalled_ = false;
    double stallValue_ = 0;

    struct Report {
        // Bounds of (true position - reckoned position) from the first read of a new position.
        double low, high;
        double time;
    };
    double lastObserveTime_ = 0;
    double settleUntil_ = -1;  // after a snap, until then the clock takes a better bound at once
    std::array<Report, 32> reports_{};
    size_t reportCount_ = 0, reportNext_ = 0;
};

}  // namespace engine
