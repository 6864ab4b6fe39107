// The song clock against a fake device that, like a real one, shows its position only in steps of
// one mixing period and is read at frame times that do not line up with those steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/SongClock.h"

using engine::SongClock;

namespace {

constexpr double kPeriod = 1024.0 / 44100;  // 23.2 ms
constexpr double kFrame = 1.0 / 60;

// The sound the device plays: its true position, moved on in mixing periods; position() is what it
// reports, the true position at its latest mix.
struct FakeDevice {
    double truePos = 0, pitch = 1, rate = 1;  // rate: the device's crystal against the steady clock
    double reported = 0, nextMix = 0;
    bool stalled = false;
    double t = 0;

    void runTo(double until) {
        while (nextMix <= until) {
            if (!stalled) truePos += (nextMix - t) * pitch * rate;
            t = nextMix;
            if (!stalled) reported = truePos;
            nextMix += kPeriod;
        }
        if (!stalled) truePos += (until - t) * pitch * rate;
        t = until;
    }
};

struct Trace {
    std::vector<double> error;  // clock - true position, per frame
    std::vector<double> step;   // clock's frame-to-frame move - the true move
    std::vector<double> value;
};

// Plays `seconds` of frames; `each(frameTime)` may change the device or the clock before a frame.
Trace play(SongClock& clock, FakeDevice& dev, double seconds, const std::function<void(double)>& each = {}) {
    Trace r;
    double prevClock = 0, prevTrue = 0;
    bool first = true;
    // Frames at 60 per second with a small irregularity, as a real loop has.
    for (int i = static_cast<int>(std::floor(dev.t / kFrame)) + 1; dev.t < seconds; ++i) {
        double t = i * kFrame + 0.002 * std::sin(i * 0.7);
        if (t > seconds) break;
        if (each) each(t);
        dev.runTo(t);
        clock.observe(dev.reported, t);
        double v = clock.read(t);
        if (!first) r.step.push_back((v - prevClock) - (dev.truePos - prevTrue));
        r.error.push_back(v - dev.truePos);
        r.value.push_back(v);
        prevClock = v;
        prevTrue = dev.truePos;
        first = false;
    }
    return r;
}

double maxAbs(const std::vector<double>& v, size_t from = 0) {
    double m = 0;
    for (size_t i = from; i < v.size(); ++i) m = std::max(m, std::abs(v[i]));
    return m;
}

bool neverBackwards(const std::vector<double>& v) {
    return std::adjacent_find(v.begin(), v.end(), [](double a, double b) { return b < a; }) == v.end();
}

}  // namespace

TEST(SongClockTest, SmoothsThePeriodStepsToTheTruePosition) {
    // The raw report is up to a period (23 ms) behind; the clock is within 2 ms once it has seen
    // a few steps, and moves frame to frame with the sound to well under a millisecond.
    SongClock clock;
    FakeDevice dev;
    clock.start(0, 0);
    Trace r = play(clock, dev, 10);
    EXPECT_LT(maxAbs(r.error, 60), 0.002);
    EXPECT_LT(maxAbs(r.step, 60), 0.001);
    EXPECT_TRUE(neverBackwards(r.value));
}

TEST(SongClockTest, FollowsPitchChangesAndADriftingDevice) {
    struct Case {
        const char* what;
        double rate;
        std::function<void(SongClock&, FakeDevice&, double)> at;
    };
    const Case cases[] = {
        {"speed ramp", 1.0,
         [](SongClock& c, FakeDevice& d, double t) {
             // Four steps of x1.008, one every 2 s.
             if (std::fmod(t, 2.0) < kFrame && t > 1) {
                 d.pitch *= 1.008;
                 c.setPitch(d.pitch, t);
             }
         }},
        {"device 0.1% fast", 1.001, {}},
        {"device 0.1% slow", 0.999, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SongClock clock;
        FakeDevice dev;
        dev.rate = k.rate;
        clock.start(0, 0);
        Trace r = play(clock, dev, 9, [&](double t) {
            if (k.at) k.at(clock, dev, t);
        });
        EXPECT_LT(maxAbs(r.error, 60), 0.003);
        EXPECT_LT(maxAbs(r.step, 60), 0.001);
        EXPECT_TRUE(neverBackwards(r.value));
    }
}

TEST(SongClockTest, PauseHoldsAndResumeAndSeekStartWhereTheyAreTold) {
    SongClock clock;
    FakeDevice dev;
    clock.start(0, 0);
    play(clock, dev, 2);
    double at = clock.read(2);
    clock.hold(at);
    EXPECT_EQ(clock.read(2.5), at);
    EXPECT_EQ(clock.read(9), at);
    EXPECT_FALSE(clock.running());

    // Resume 3 s later: the device starts again from the held place.
    dev = FakeDevice{};
    dev.truePos = dev.reported = at;
    dev.t = dev.nextMix = 5;
    clock.start(at, 5);
    EXPECT_DOUBLE_EQ(clock.read(5), at);
    Trace r = play(clock, dev, 6);
    EXPECT_TRUE(neverBackwards(r.value));
    EXPECT_LT(maxAbs(r.error, 20), 0.002);

    // A seek back while playing (a checkpoint restart) reads the new place at once, not pulled in.
    dev.truePos = dev.reported = 1.25;
    clock.start(1.25, dev.t);
    EXPECT_DOUBLE_EQ(clock.read(dev.t), 1.25);
    r = play(clock, dev, 7);
    EXPECT_LT(maxAbs(r.error, 20), 0.002);
}

TEST(SongClockTest, AStalledDeviceHoldsTheClockAndAJumpSnaps) {
    SongClock clock;
    FakeDevice dev;
    clock.start(0, 0);
    double stalledAt = -1, heldReported = 0;
    Trace r = play(clock, dev, 6, [&](double t) {
        if (t >= 2 && t < 2.6 && !dev.stalled) {
            dev.stalled = true;
            stalledAt = t;
            heldReported = dev.reported;
        }
        if (t >= 2.6) dev.stalled = false;
        // The device skips 80 ms ahead at 4 s (it lost a stretch of the queue).
        if (t >= 4 && t < 4 + kFrame) dev.truePos += 0.080;
    });
    EXPECT_TRUE(neverBackwards(r.value));
    // While stalled the clock ran on at most the stall allowance past the device's last place.
    size_t stallEnd = static_cast<size_t>(2.6 / kFrame) - 1;
    EXPECT_LE(r.value[stallEnd], heldReported + kPeriod + SongClock::Tuning{}.stallSeconds + 1e-9);
    EXPECT_GT(stalledAt, 0);
    // A second after the stall and after the jump it is back on the sound.
    EXPECT_LT(std::abs(r.error[static_cast<size_t>(3.6 / kFrame)]), 0.002);
    EXPECT_LT(std::abs(r.error[static_cast<size_t>(4.1 / kFrame)]), 0.002);
    EXPECT_LT(maxAbs(r.error, static_cast<size_t>(4.5 / kFrame)), 0.002);
}

TEST(SongClockTest, WithoutADeviceItIsTheSteadyClockAtThePitch) {
    SongClock clock;
    clock.start(10, 100);
    EXPECT_DOUBLE_EQ(clock.read(102), 12);
    clock.setPitch(1.5, 102);
    EXPECT_DOUBLE_EQ(clock.read(104), 15);
    // A device that was there and is gone: the clock goes on from where it stood.
    FakeDevice dev;
    SongClock c2;
    c2.start(0, 0);
    play(c2, dev, 3);
    double v = c2.read(3);
    c2.forgetDevice();
    EXPECT_NEAR(c2.read(4), v + 1, 1e-3);
}

TEST(SongClockTest, AStartOnADeviceHoldsUntilTheDeviceGetsGoing) {
    // The device starts the sound at its next mix, 15 ms after play: the clock reads the start
    // place until then and the sound's place after.
    SongClock clock;
    FakeDevice dev;
    dev.truePos = dev.reported = 3;
    dev.stalled = true;
    clock.start(3, 0, true);
    Trace r = play(clock, dev, 2, [&](double t) { dev.stalled = t < 0.015; });
    EXPECT_EQ(r.value[0], 3);
    EXPECT_TRUE(neverBackwards(r.value));
    EXPECT_LT(maxAbs(r.error, 30), 0.002);
}
