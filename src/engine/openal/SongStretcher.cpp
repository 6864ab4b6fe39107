/*
 * Plays a song faster or slower at the same pitch, using the Rubber Band library in real-time
 * mode. Each produce() call pulls song frames from the caller's source as the stretcher asks for
 * them, and also reports how much of the song its output covers. A speed change is heard only
 * after the stretcher's delay, so setSpeed() queues it by output frame and produce() applies it to
 * the count when that frame comes out. After the song's end, restart() must be called before more
 * can be produced.
 */
#include "engine/openal/SongStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace engine::openal {
namespace {

using RB = RubberBand::RubberBandStretcher;
constexpr int64_t kBlock = 1024;  // most song frames handed over at once

}  // namespace

SongStretcher::SongStretcher(int frequency, int channels)
    : frequency_(std::max(frequency, 1)), channels_(std::clamp(channels, 1, 2)) {
    // The finer engine: chords stay clean and drum hits stay within half a millisecond of their
    // place; threads never, as it runs on the feeder's own.
    rb_ = std::make_unique<RB>(static_cast<size_t>(frequency_), static_cast<size_t>(channels_),
                               RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionThreadingNever, 1.0);
    rb_->setMaxProcessSize(kBlock);
    restart();
}

SongStretcher::~SongStretcher() = default;

void SongStretcher::setSpeed(double speed) {
    speed = std::clamp(speed, kSlowest, kFastest);
    if (speed == speed_) return;
    speed_ = speed;
    // The ratio is output length over input length, so speed 2 gives 0.5.
    rb_->setTimeRatio(1.0 / speed_);
    changes_.push_back(SpeedChange{produced_ + static_cast<int64_t>(rb_->getStartDelay()), speed_});
}

void SongStretcher::restart() {
    rb_->reset();
    rb_->setTimeRatio(1.0 / speed_);
    // The queued changes are dropped, so the first frame out already has the requested speed.
    outSpeed_ = speed_;
    produced_ = 0;
    changes_.clear();
    ended_ = drained_ = false;
    // Set the ratio first: the pad and the delay depend on it.
    int64_t pad = static_cast<int64_t>(rb_->getPreferredStartPad());
    // The stretcher's first output frames are its delay, not song; produce() discards this many.
    toDrop_ = static_cast<int64_t>(rb_->getStartDelay());
    std::vector<float> silence(static_cast<size_t>(std::min(pad, kBlock) * channels_), 0.0f);
    while (pad > 0) {
        int64_t n = std::min(pad, kBlock);
        feed(silence.data(), n, false);
        pad -= n;
    }
}

void SongStretcher::feed(const float* interleaved, int64_t frames, bool last) {
    // Room for at least one sample keeps the pointers valid when the last call brings no frames.
    planes_.resize(static_cast<size_t>(std::max<int64_t>(frames, 1) * channels_));
    float* ptr[2] = {planes_.data(), planes_.data() + frames};
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels_; ++c) ptr[c][i] = interleaved[i * channels_ + c];
    rb_->process(ptr, static_cast<size_t>(frames), last);
}

SongStretcher::Output SongStretcher::produce(std::vector<float>& out, int64_t frames, const Source& source) {
    out.resize(static_cast<size_t>(frames * channels_));
    int64_t got = 0;
    while (got < frames && !drained_) {
        int available = rb_->available();
        if (available > 0) {
            bool dropping = toDrop_ > 0;
            // Dropped frames never count towards the request, so they may exceed it.
            int64_t n = std::min<int64_t>(available, dropping ? toDrop_ : frames - got);
            outPlanes_.resize(static_cast<size_t>(n * channels_));
            float* ptr[2] = {outPlanes_.data(), outPlanes_.data() + n};
            n = static_cast<int64_t>(rb_->retrieve(ptr, static_cast<size_t>(n)));
            if (dropping) {
                toDrop_ -= n;
                continue;
            }
            for (int64_t i = 0; i < n; ++i)
                for (int c = 0; c < channels_; ++c) out[static_cast<size_t>((got + i) * channels_ + c)] = ptr[c][i];
            got += n;
            continue;
        }
        if (available < 0 || ended_) {
            // Everything given has come out (or the stretcher holds back a last scrap of less than
            // a window, which it never gives without more input).
            drained_ = true;
            break;
        }
        // At least one frame is asked for, or a request of zero would loop forever.
        int64_t want = std::clamp<int64_t>(static_cast<int64_t>(rb_->getSamplesRequired()), 1, kBlock);
        in_.resize(static_cast<size_t>(want * channels_));
        int64_t n = std::max<int64_t>(0, source(in_.data(), want));
        // A short read means the end of the song, so the source must fill the request until then.
        ended_ = n < want;
        feed(in_.data(), n, ended_);
    }
    out.resize(static_cast<size_t>(got * channels_));
    Output made;
    made.frames = got;
    int64_t at = produced_;
    const int64_t end = produced_ + got;
    // Example: 1000 frames from speed 1, changing to 1.5 at frame 400, cover 400 + 600 * 1.5 =
    // 1300 song frames. Changes at or past the end wait for a later call.
    while (!changes_.empty() && changes_.front().at < end) {
        SpeedChange c = changes_.front();
        // The delay can differ between changes, so a place already passed is moved up to keep the
        // count from running backwards.
        c.at = std::max(c.at, at);
        made.songFrames += static_cast<double>(c.at - at) * outSpeed_;
        at = c.at;
        outSpeed_ = c.speed;
        made.changes.push_back(c);
        changes_.erase(changes_.begin());
    }
    made.songFrames += static_cast<double>(end - at) * outSpeed_;
    produced_ = end;
    return made;
}

}  // namespace engine::openal
