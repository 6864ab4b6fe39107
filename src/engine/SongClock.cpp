/*
 * Turns steady time into a playback position as reckoned(now) plus correction_. observe() turns
 * each new device position into bounds on that correction and stores them in the reports_ ring;
 * settle() moves the correction towards what the recent bounds allow, and read() adds it and keeps
 * forward reads from falling. start() or hold() sets the state afresh, and observe() does nothing
 * until start() has run.
 */
#include "engine/SongClock.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SongClock::clearReports() {
    reportCount_ = 0;
    reportNext_ = 0;
}

void SongClock::start(double position, double now, bool awaitDevice) {
    running_ = true;
    awaiting_ = awaitDevice;
    base_ = position;
    baseTime_ = now;
    correction_ = 0;
    correctionTime_ = now;
    lastRead_ = position;
    lastReadTime_ = now;
    haveRead_ = true;
    haveDevice_ = false;
    devicePos_ = position;
    deviceChangeTime_ = now;
    lastObserveTime_ = now;
    stalled_ = false;
    clearReports();
}

void SongClock::hold(double position) {
    running_ = false;
    base_ = position;
    correction_ = 0;
    haveRead_ = false;
    haveDevice_ = false;
    stalled_ = false;
    clearReports();
}

// Restarts the reckoning at `now`, so the new pitch applies from here on. With base 10 at time 0
// and pitch 1, a change to 2 at time 3 makes the base 13, and time 4 reads 15.
void SongClock::setPitch(double pitch, double now) {
    if (running_ && !awaiting_) {
        settle(now);
        base_ = reckoned(now);
        baseTime_ = now;
        if (stalled_) stallValue_ = std::min(stallValue_, base_ + correction_);
    }
    pitch_ = pitch;
}

void SongClock::forgetDevice() {
    if (stalled_) {
        // Go on from where the held reading stood, not from where reckoning got meanwhile.
        correction_ = stallValue_ - reckoned(correctionTime_);
        stalled_ = false;
    }
    haveDevice_ = false;
    clearReports();
}

void SongClock::settle(double now) {
    double dt = now - correctionTime_;
    if (!(dt > 0)) return;
    correctionTime_ = now;
    double low = 0, high = 0;
    bool any = false;
    for (size_t i = 0; i < reportCount_; ++i) {
        const Report& r = reports_[i];
        if (r.time < now - tuning_.windowSeconds) continue;
        // Narrows to the overlap: bounds 0.00 to 0.02 and 0.01 to 0.03 leave 0.01 to 0.02, so the
        // target is 0.015.
        low = any ? std::max(low, r.low) : r.low;
        high = any ? std::min(high, r.high) : r.high;
        any = true;
    }
    if (!any) return;
    double target = low <= high ? (low + high) / 2 : low;
    double diff = target - correction_;
    if (now <= settleUntil_ && diff > 0) {
        correction_ = target;
        return;
    }
    // The floor on the pitch keeps the limit positive, as std::clamp needs. At pitch 1 and the
    // default tuning, 0.016 s allows a step of at most 0.00032 s.
    double limit = dt * tuning_.maxSlew * std::max(pitch_, 1e-3);
    double step = diff * std::min(1.0, dt / tuning_.pullSeconds);
    correction_ += std::clamp(step, -limit, limit);
}

void SongClock::observe(double devicePosition, double now, bool current) {
    if (!running_ || !std::isfinite(devicePosition)) return;
    if (now < lastObserveTime_) return;
    double previousObserve = lastObserveTime_;
    lastObserveTime_ = now;
    if (awaiting_) {
        if (devicePosition <= base_) return;
        // The device got going: run from its report, taken at the middle of when it may have got there.
        double unseen = current ? 0.0 : std::max(0.0, now - previousObserve) * pitch_;
        awaiting_ = false;
        base_ = devicePosition + unseen / 2;
        baseTime_ = now;
        correction_ = 0;
        correctionTime_ = now;
        haveDevice_ = true;
        devicePos_ = devicePosition;
        deviceChangeTime_ = now;
        return;
    }
    bool changed = !haveDevice_ || devicePosition != devicePos_;
    if (!changed) {
        if (!stalled_ && now - deviceChangeTime_ > tuning_.stallSeconds) {
            // The hold is dated to when the stall time ran out, not to this call: a last change at
            // 5.0 seen at 5.13 freezes the reading of 5.1.
            double at = deviceChangeTime_ + tuning_.stallSeconds;
            settle(at);
            stalled_ = true;
            stallValue_ = reckoned(at) + correction_;
        }
        return;
    }
    haveDevice_ = true;
    settle(now);
    double offset = devicePosition - reckoned(now);
    if (stalled_) {
        // The reckoning ran on while the reading was held: start the pull from the held reading.
        correction_ = stallValue_ - reckoned(now);
        stalled_ = false;
    }
    double unseen = current ? 0.0 : std::max(0.0, now - previousObserve) * pitch_;
    if (std::abs(offset - correction_) > tuning_.snapSeconds) {
        // Older reports are dropped because their bounds would pull the clock back to where it was
        // before the jump.
        correction_ = offset + unseen / 2;
        settleUntil_ = now + tuning_.windowSeconds;
        clearReports();
    }
    reports_[reportNext_] = Report{offset, offset + unseen, now};
    reportNext_ = (reportNext_ + 1) % reports_.size();
    reportCount_ = std::min(reportCount_ + 1, reports_.size());
    devicePos_ = devicePosition;
    deviceChangeTime_ = now;
}

double SongClock::read(double now) {
    if (!running_ || awaiting_) return base_;
    settle(now);
    double v = reckoned(now) + correction_;
    if (stalled_) v = std::min(v, stallValue_);
    if (!haveRead_) {
        haveRead_ = true;
        lastRead_ = v;
        lastReadTime_ = now;
        return v;
    }
    // After a snap backwards the reading stays at lastRead_ until the clock catches up. A read at
    // an earlier time is capped and leaves lastRead_ alone.
    if (now >= lastReadTime_) {
        v = std::max(v, lastRead_);
        lastRead_ = v;
        lastReadTime_ = now;
    } else {
        v = std::min(v, lastRead_);
    }
    return v;
}

}  // namespace engine
