#include "engine/openal/OpenALAudio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ClipReader.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SongClock.h"
#include "engine/openal/SongStretcher.h"
#include "engine/Time.h"

namespace engine::openal {
namespace {

constexpr int kQueueBuffers = 6;
constexpr int64_t kBufferFrames = 2048;       // 43 ms at 48 kHz: the queue holds a quarter second
constexpr double kReopenSeconds = 1.0;
constexpr double kFeedSeconds = 0.004;
constexpr double kLongestOneShotSeconds = 30;  // longer ones are cut rather than decoded whole
// A one-shot timed on the voice's clock starts this much silence ahead of its sound, begun at the
// offset into that silence that puts its first sample on the song's sample.
constexpr double kLeadSeconds = 0.3;

class OpenALVoice;

}  // namespace

struct OpenALCore {
    OpenALOptions options;
    mutable std::mutex m;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool hasLatency = false;
    bool hasClock = false;  // the device's mixing clock, and a source's offset read with it
    double period = 0.0234;  // the device's mixing period
    double lastLatency = -1;  // seconds, as a playing source last reported it; -1 before any
    std::vector<OpenALVoice*> voices;
    float listenerGain = 1;
    double offsetSeconds = 0;
    bool warned = false;
    int underruns = 0;

    // Clock.
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    int64_t renderedFrames = 0;
    double lastOpenTry = -1e9;

    // The frame being simulated: its key and the steady time it was first read at.
    uint64_t anchorFrame = ~0ull;
    double anchorUnscaled = -1, anchorSteady = 0;

    // Decoded one-shot clips.
    struct CachedBuffer {
        std::weak_ptr<AudioClip> clip;
        ALuint buffer = 0;
    };
    // Keyed by the clip and whether the lead of silence comes first.
    std::map<std::pair<const AudioClip*, bool>, CachedBuffer> oneShotBuffers;

    std::vector<std::string> trace;
    // `startsAt`: the device clock the sound's first sample is mixed at, when it was timed.
    void traceStart(const AudioClipPtr& clip, double at, double pitch, bool oneShot, double startsAt = -1);
    void writeTrace();

    std::thread feeder;
    bool quit = false;
    std::condition_variable wake;

    double now() const {
        // In loopback, time moves only as render() mixes: 24000 frames at 48000 Hz read as 0.5 s,
        // however long the caller took.
        if (options.loopback)
            return static_cast<double>(renderedFrames) / std::max(1, options.loopbackFrequency);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
    }

    // The steady moment that a read now stands for (see the header).
    double moment() {
        double steady = now();
        const Time::State& s = Time::state();
        // Between frames the steady clock stands for the last frame's end (a read at the bodies'
        // moment still goes back from there).
        if (!s.inFrame) return steady - (s.unscaledTime - Time::unscaledNow());
        // The first read in a frame pins the steady time and later reads reuse it, so the running
        // time of the frame's code does not shift them. With the pin at 20.000 and unscaledNow()
        // 0.010 behind unscaledTime, the result is 19.990.
        if (anchorFrame != s.frameCount || anchorUnscaled != s.unscaledTime) {
            anchorFrame = s.frameCount;
            anchorUnscaled = s.unscaledTime;
            anchorSteady = steady;
        }
        return anchorSteady - (s.unscaledTime - Time::unscaledNow());
    }

    bool open();
    void close();
    void lose();
    void releaseDevice();  // the context and device, whether closed on purpose or lost
    // `lock`: the feeder's hold on `m`, which a voice lets go of while it stretches (none on
    // loopback, where rendering and the game share one thread).
    void service(std::unique_lock<std::mutex>* lock = nullptr);
    // A voice stretching outside the lock is done.
    std::condition_variable idle;
    int stretching = 0;  // voices stretching with the lock let go
    // Waits for them (a device opened or dropped rebuilds every voice's stream).
    void waitIdle(std::unique_lock<std::mutex>& lock) {
        idle.wait(lock, [this] { return stretching == 0; });
    }
    void feederLoop();
    ALuint oneShotBuffer(const AudioClipPtr& clip, bool lead = false);
    // Nanoseconds of sound the device has mixed; -1 without the clock.
    int64_t deviceClock() const {
        if (!device || !hasClock) return -1;
        ALCint64SOFT ns = 0;
        alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
        return ns;
    }
    bool current() {
        if (!context) return false;
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
        return true;
    }
};

namespace {

ALenum formatFor(int channels) { return channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32; }

// Reads `frames` frames as mono or stereo (a clip of more channels gives its first two).
int64_t readFrames(ClipReader& reader, std::vector<float>& out, int64_t frames, std::vector<float>& wide) {
    // out is sized for the request, not for what came: only the returned number of frames holds
    // samples.
    int ch = reader.channels();
    if (ch <= 2) {
        out.resize(static_cast<size_t>(frames * ch));
        return reader.read(out.data(), frames);
    }
    wide.resize(static_cast<size_t>(frames * ch));
    int64_t got = reader.read(wide.data(), frames);
    out.resize(static_cast<size_t>(frames * 2));
    for (int64_t i = 0; i < got; ++i) {
        out[i * 2] = wide[i * ch];
        out[i * 2 + 1] = wide[i * ch + 1];
    }
    return got;
}

class OpenALVoice : public AudioVoice {
public:
    explicit OpenALVoice(std::shared_ptr<OpenALCore> core) : core_(std::move(core)) {
        std::lock_guard lock(core_->m);
        core_->voices.push_back(this);
        if (core_->current()) bind();
    }

    ~OpenALVoice() override {
        std::unique_lock lock(core_->m);
        waitIdle(lock);
        if (core_->current()) unbind();
        std::erase(core_->voices, this);
    }

    void setClip(AudioClipPtr clip) override {
        std::unique_lock lock(core_->m);
        waitIdle(lock);
        stopLocked();
        clip_ = std::move(clip);
        reader_.reset();
        cue();
    }

    void play() override {
        std::unique_lock lock(core_->m);
        waitIdle(lock);
        if (!clip_) return;
        settleEnd(core_->now());
        if (state_ == State::Playing) return;
        double from = state_ == State::Paused ? held_ : (held_ >= length() ? 0 : held_);
        startAt(from);
    }

    void pause() override {
        std::lock_guard lock(core_->m);
        double now = core_->now();
        settleEnd(now);
        if (state_ != State::Playing) return;
        held_ = positionAt(core_->moment());
        clock_.hold(held_);
        if (source_) alSourcePause(source_);
        state_ = State::Paused;
        cancelTimed();
    }

    void stop() override {
        std::lock_guard lock(core_->m);
        stopLocked();
    }

    bool isPlaying() const override {
        std::lock_guard lock(core_->m);
        // The feeder may not have run since the clip ended, so the end is checked here too.
        const_cast<OpenALVoice*>(this)->settleEnd(core_->now());
        return state_ == State::Playing;
    }
    bool isPaused() const override {
        std::lock_guard lock(core_->m);
        return state_ == State::Paused;
    }

    double time() const override {
        std::lock_guard lock(core_->m);
        auto* self = const_cast<OpenALVoice*>(this);
        double now = core_->now();
        self->observe(now);
        self->settleEnd(now);
        double pos = state_ == State::Playing ? self->positionAt(core_->moment()) : held_;
        // The offset is real time; pitch turns it into clip seconds. The floor keeps a fresh start
        // from reading below 0: position 0.01 with a 50 ms offset gives 0, not -0.04.
        return std::max(0.0, pos - core_->offsetSeconds * pitch_);
    }

    void setTime(double seconds) override {
        std::unique_lock lock(core_->m);
        waitIdle(lock);
        settleEnd(core_->now());
        double len = length();
        double at = std::clamp(seconds + core_->offsetSeconds * pitch_, 0.0, len);
        if (state_ == State::Playing) {
            startAt(at);
        } else {
            held_ = at;
            clock_.hold(at);
            if (state_ == State::Stopped) cue();
        }
    }

    void setPitch(float pitch) override {
        std::unique_lock lock(core_->m);
        waitIdle(lock);
        double now = core_->now();
        settleEnd(now);
        pitch_ = std::max(pitch, 0.0f);
        if (stretching()) {
            // The queue ahead, and what the stretcher holds, are at the old speed: the clock
            // takes the new one when the device gets to the first frame at it (see fill()).
            stretcher_->setSpeed(pitch_);
        } else {
            clock_.setPitch(pitch_, core_->moment());
        }
        if (source_) alSourcef(source_, AL_PITCH, sourcePitch());
        for (auto& o : oneShots_)
            if (o.source) alSourcef(o.source, AL_PITCH, oneShotPitch());
    }

    void setKeepPitch(bool keep) override {
        std::unique_lock lock(core_->m);
        waitIdle(lock);
        settleEnd(core_->now());
        if (keep == keepPitch_) return;
        keepPitch_ = keep;
        // The queue ahead was made the other way: make it again from where the song is.
        if (state_ == State::Playing) {
            startAt(positionAt(core_->moment()));
        } else if (state_ == State::Paused && source_) {
            restartStream(held_);
        } else if (state_ == State::Stopped) {
            cue();
        }
    }

    void setGain(float gain) override {
        std::lock_guard lock(core_->m);
        gain_ = gain;
        if (source_) alSourcef(source_, AL_GAIN, gain_);
    }

    void setLoop(bool loop) override {
        std::unique_lock lock(core_->m);
        waitIdle(lock);
        settleEnd(core_->now());
        loop_ = loop;
    }

    void playOneShot(AudioClipPtr clip, float gain) override {
        if (!clip) return;
        std::lock_guard lock(core_->m);
        playOneShotNow(std::move(clip), gain);
    }

    int playOneShotAt(AudioClipPtr clip, float gain, double at) override {
        if (!clip) return 0;
        std::lock_guard lock(core_->m);
        settleEnd(core_->now());
        if (state_ != State::Playing || !std::isfinite(at)) {
            playOneShotNow(std::move(clip), gain);
            return 0;
        }
        OneShot shot;
        shot.id = ++nextShotId_;
        shot.at = at;
        shot.gain = gain;
        shot.placed = false;
        shot.clip = std::move(clip);
        shot.end = core_->now() + (std::max(0.0, at - clock_.read(core_->now())) / std::max(pitch_, 1e-3f)) +
                   shot.length(oneShotPitch());
        oneShots_.push_back(std::move(shot));
        place(oneShots_.back());
        return nextShotId_;
    }

    void cancelOneShot(int id) override {
        std::lock_guard lock(core_->m);
        std::erase_if(oneShots_, [&](OneShot& o) {
            if (o.id != id || sounding(o)) return false;
            release(o);
            return true;
        });
    }

    int oneShotsPlaying() const override {
        std::lock_guard lock(core_->m);
        auto* self = const_cast<OpenALVoice*>(this);
        self->reapOneShots();
        return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                              [self](const OneShot& o) { return o.id == 0 || self->sounding(o); }));
    }

    // --- the core's side, called with its lock held ---

    void playOneShotNow(AudioClipPtr clip, float gain) {
        OneShot shot;
        shot.end = core_->now() + clip->length() / std::max(oneShotPitch(), 1e-3f);
        if (core_->current()) {
            ALuint buffer = core_->oneShotBuffer(clip);
            if (buffer) {
                alGenSources(1, &shot.source);
                if (alGetError() != AL_NO_ERROR) shot.source = 0;
            }
            if (shot.source) {
                alSourcei(shot.source, AL_SOURCE_RELATIVE, AL_TRUE);
                alSourcei(shot.source, AL_BUFFER, static_cast<ALint>(buffer));
                alSourcef(shot.source, AL_GAIN, gain);
                alSourcef(shot.source, AL_PITCH, oneShotPitch());
                alSourcePlay(shot.source);
            }
        }
        core_->traceStart(clip, 0, pitch_, true);
        shot.clip = std::move(clip);
        oneShots_.push_back(std::move(shot));
    }

    // Makes the voice's sources on the current device and, when playing, goes on there.
    void bind() {
        alGetError();
        alGenSources(1, &source_);
        if (alGetError() != AL_NO_ERROR) {
            source_ = 0;
            return;
        }
        alGenBuffers(kQueueBuffers, buffers_);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source_);
            source_ = 0;
            return;
        }
        queued_.clear();
        cued_ = false;
        freeBuffers_.assign(buffers_, buffers_ + kQueueBuffers);
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source_, AL_GAIN, gain_);
        alSourcef(source_, AL_PITCH, sourcePitch());
        if (state_ == State::Playing) {
            double at = positionAt(core_->now());
            startAt(at);
        } else if (state_ == State::Paused) {
            restartStream(held_);  // queued and paused, ready to go on
        }
    }

    void unbind() {
        cancelTimed();
        for (auto& o : oneShots_) {
            if (o.source) {
                alSourceStop(o.source);
                alDeleteSources(1, &o.source);
                o.source = 0;
            }
        }
        if (!source_) return;
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(kQueueBuffers, buffers_);
        source_ = 0;
        queued_.clear();
        freeBuffers_.clear();
    }

    // The device is gone: the clock goes on alone.
    void forgetDevice() {
        ++stream_;
        clock_.forgetDevice();
        source_ = 0;  // the device took the sources with it
        queued_.clear();
        cued_ = false;
        freeBuffers_.clear();
        for (auto& o : oneShots_) o.source = 0;
        std::erase_if(oneShots_, [](const OneShot& o) { return o.id != 0; });
    }

    // Keeps the queue filled, notices the end and underruns, and reports the position.
    void feed(double now, std::unique_lock<std::mutex>* lock = nullptr) {
        reapOneShots();
        if (!source_ || state_ != State::Playing) return;
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queued_.empty()) {
            ALuint id = 0;
            alSourceUnqueueBuffers(source_, 1, &id);
            queued_.pop_front();
            freeBuffers_.push_back(id);
        }
        fill(kQueueBuffers, lock);
        if (!source_ || state_ != State::Playing) return;  // changed while the lock was let go
        ALint st = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &st);
        if (st != AL_PLAYING && state_ == State::Playing) {
            if (queued_.empty() && fedToEnd_) {
                stopLocked();
                return;
            }
            if (!queued_.empty()) {
                ++core_->underruns;
                alSourcePlay(source_);
            }
        }
        observe(now);
        for (auto& o : oneShots_)
            if (!o.placed) place(o);
        settleEnd(now);
    }

private:
    enum class State { Stopped, Playing, Paused };
    struct Queued {
        ALuint id;
        int64_t outStart;    // the source's frames queued before it since the stream's start
        double songStart;    // song frames from the start at its first frame, counting every loop
        int64_t frames;      // the source's frames in it
        double songPerFrame; // song frames each of its frames stands for (the stretcher's speed)
    };
    struct PitchChange {
        int64_t from;  // the first output frame stretched at it
        float pitch;
    };
    struct OneShot {
        ALuint source = 0;
        double end = 0;  // the steady time it is over by, without a device
        AudioClipPtr clip;
        // Timed on the clock (playOneShotAt): its number, song time and gain, and whether its
        // source is playing towards it.
        int id = 0;
        double at = 0;
        float gain = 1;
        bool placed = true;
        double length(float pitch) const { return clip->length() / std::max(pitch, 1e-3f); }
    };

    double length() const { return clip_ ? clip_->length() : 0; }
    bool stretching() const { return keepPitch_ && stretcher_ != nullptr; }
    // OpenAL takes pitches above 0 only; 0 holds the voice still. Through the stretcher the
    // source plays at the pitch only what the stretcher's range leaves over.
    float sourcePitch() const {
        double p = stretching() ? pitch_ / stretcher_->speed() : pitch_;
        return std::max(static_cast<float>(p), 1e-4f);
    }
    float oneShotPitch() const { return keepPitch_ ? 1.0f : std::max(pitch_, 1e-4f); }
    double rate() const { return clip_ ? clip_->frequency() : 44100; }

    // The clock's position at steady moment `t`, wrapped into the clip when looping.
    double positionAt(double t) {
        // The clock counts on through loops: 23 s on a looping 10 s clip is 3 s. Without a loop
        // the position is capped at the clip's length.
        double p = clock_.read(t);
        double len = length();
        if (loop_ && len > 0) return std::fmod(p, len);
        return std::min(p, len);
    }

    // Ends a voice whose clip has played to its end (its clock says so), as the headless one does.
    void settleEnd(double now) {
        if (state_ != State::Playing || loop_) return;
        // Decided by the clock, not the source, so a voice ends on time with no device too.
        if (clock_.read(now) >= length()) stopLocked();
    }

    // Stopped, by a call or at the clip's end: back to 0.
    void stopLocked() {
        ++stream_;
        cued_ = false;
        cancelTimed();
        if (source_) {
            alSourceStop(source_);
            unqueueAll();
        }
        state_ = State::Stopped;
        held_ = 0;
        clock_.hold(0);
    }

    void unqueueAll() {
        // Releases the whole queue at once. The source must be stopped first, as both callers do.
        alSourcei(source_, AL_BUFFER, 0);
        for (auto& q : queued_) freeBuffers_.push_back(q.id);
        queued_.clear();
    }

    // A stopped song that stretches is queued from where it will start, so that play() (the
    // run's first release) does not stretch its first buffers in that frame (some 10 ms on the
    // game thread, then as much again on the feeder while the frames after it wait for a core).
    void cue() {
        if (state_ == State::Stopped && source_ && cuedFor(held_)) return;  // queued from there already
        cued_ = false;
        if (state_ != State::Stopped || !source_ || !clip_ || !keepPitch_) return;
        if (!restartStream(held_) || !stretching()) return;
        fill(kQueueBuffers);  // the whole queue: the feeder then only keeps it topped up
        cued_ = true;
        cuedAt_ = held_;
        cuedPitch_ = pitch_;
    }
    bool cuedFor(double at) const {
        return cued_ && at == cuedAt_ && pitch_ == cuedPitch_ && stretching() && !queued_.empty();
    }

    void startAt(double at) {
        cancelTimed();
        state_ = State::Playing;
        held_ = at;
        double now = core_->now();
        const bool cued = source_ && cuedFor(at);
        cued_ = false;
        bool onDevice = source_ && (cued || restartStream(at));
        if (onDevice) alSourcePlay(source_);
        pitchChanges_.clear();
        core_->traceStart(clip_, at, pitch_, false);
        clock_.setPitch(pitch_, now);
        clock_.start(at, now, onDevice);
    }

    // Queues the clip from `at` seconds on; false when there is nothing to play.
    bool restartStream(double at) {
        cued_ = false;
        if (!source_ || !clip_) return false;
        ++stream_;
        alSourceStop(source_);
        unqueueAll();
        if (!reader_) reader_ = std::make_unique<ClipReader>(clip_);
        if (!reader_->ok()) return false;
        next_ = static_cast<int64_t>(std::llround(at * reader_->frequency()));
        reader_->seek(next_);
        songNext_ = static_cast<double>(next_);
        outNext_ = 0;
        fedToEnd_ = false;
        pitchChanges_.clear();
        if (!keepPitch_ || reader_->frequency() < SongStretcher::kLeastFrequency) {
            stretcher_.reset();
        } else {
            int ch = std::min(reader_->channels(), 2);
            if (!stretcher_ || stretcher_->frequency() != reader_->frequency() || stretcher_->channels() != ch)
                stretcher_ = std::make_unique<SongStretcher>(reader_->frequency(), ch);
            stretcher_->setSpeed(pitch_);
            stretcher_->restart();
        }
        alSourcef(source_, AL_PITCH, sourcePitch());
        // Stretching costs a millisecond or two a buffer: two to start with, the feeder the rest.
        fill(stretching() ? 2 : kQueueBuffers);
        return !queued_.empty();
    }

    // Reads up to `frames` frames of the clip from where the reader is, round again when looping;
    // fewer only at the end of a clip that does not loop.
    int64_t readOn(float* out, int64_t frames) {
        const int64_t clipFrames = reader_->frames();
        const int ch = std::min(reader_->channels(), 2);
        int64_t got = 0;
        while (got < frames) {
            int64_t n = readFrames(*reader_, part_, frames - got, wide_);
            std::copy(part_.begin(), part_.begin() + n * ch, out + got * ch);
            got += n;
            if (reader_->position() >= clipFrames) {
                if (!loop_ || clipFrames == 0) break;
                reader_->seek(0);
            } else if (n == 0) {
                break;
            }
        }
        return got;
    }

    // Queues up to `most` buffers.
    // With the feeder's `lock`, a stretched buffer is made with the lock let go (clock reads do
    // not wait a millisecond or two for it); the calls that touch the stream wait for it instead,
    // and a buffer whose stream was restarted meanwhile is dropped.
    void fill(int most, std::unique_lock<std::mutex>* lock = nullptr) {
        if (!reader_ || !reader_->ok()) return;
        const int ch = std::min(reader_->channels(), 2);
        for (int made = 0; made < most && !freeBuffers_.empty() && !fedToEnd_; ++made) {
            int64_t got = 0;
            double perFrame = 1;
            if (stretching()) {
                SongStretcher::Output stretched;
                auto produce = [&] {
                    stretched = stretcher_->produce(chunk_, kBufferFrames,
                                                    [this](float* out, int64_t n) { return readOn(out, n); });
                };
                if (lock) {
                    const uint64_t stream = stream_;
                    busy_ = true;
                    ++core_->stretching;
                    lock->unlock();
                    produce();
                    lock->lock();
                    busy_ = false;
                    --core_->stretching;
                    core_->idle.notify_all();
                    if (stream != stream_ || !source_ || freeBuffers_.empty()) return;
                } else {
                    produce();
                }
                got = stretched.frames;
                perFrame = got > 0 ? stretched.songFrames / static_cast<double>(got) : 1;
                // Beyond the stretcher's range the source's pitch makes up the rest, at once.
                const double beyond = pitch_ / stretcher_->speed();
                // (The stretcher counts its output from the restart, as outNext_ does.)
                for (const auto& c : stretched.changes)
                    pitchChanges_.push_back(PitchChange{c.at, static_cast<float>(c.speed * beyond)});
                fedToEnd_ = stretcher_->drained();
            } else {
                chunk_.resize(static_cast<size_t>(kBufferFrames * ch));
                got = readOn(chunk_.data(), kBufferFrames);
                fedToEnd_ = got < kBufferFrames;
            }
            if (got == 0) break;
            ALuint id = freeBuffers_.back();
            freeBuffers_.pop_back();
            alBufferData(id, formatFor(ch), chunk_.data(), static_cast<ALsizei>(got * ch * sizeof(float)),
                         static_cast<ALsizei>(reader_->frequency()));
            alSourceQueueBuffers(source_, 1, &id);
            queued_.push_back(Queued{id, outNext_, songNext_, got, perFrame});
            outNext_ += got;
            songNext_ += static_cast<double>(got) * perFrame;
        }
    }

    // Feeds the device's position (less its latency) to the clock.
    void observe(double now) {
        if (!source_ || state_ != State::Playing || queued_.empty()) return;
        double offsetFrames = 0, latency = 0;
        if (core_->hasLatency) {
            ALint64SOFT v[2] = {0, 0};
            alGetSourcei64vSOFT(source_, AL_SAMPLE_OFFSET_LATENCY_SOFT, v);
            offsetFrames = static_cast<double>(v[0]) / 4294967296.0;
            latency = static_cast<double>(v[1]) * 1e-9;
            core_->lastLatency = latency;
        } else {
            ALint off = 0;
            alGetSourcei(source_, AL_SAMPLE_OFFSET, &off);
            offsetFrames = off;
        }
        // The offset counts from the first buffer still queued.
        const Queued& last = queued_.back();
        double frame = last.songStart + static_cast<double>(last.frames) * last.songPerFrame;
        double out = static_cast<double>(last.outStart + last.frames);
        double left = offsetFrames;
        for (const auto& q : queued_) {
            if (left < static_cast<double>(q.frames)) {
                frame = q.songStart + left * q.songPerFrame;
                out = static_cast<double>(q.outStart) + left;
                break;
            }
            left -= static_cast<double>(q.frames);
        }
        // A new speed counts from when its first frame is heard.
        double heard = out - latency * rate() * sourcePitch();
        while (!pitchChanges_.empty() && heard >= static_cast<double>(pitchChanges_.front().from)) {
            clock_.setPitch(pitchChanges_.front().pitch, now);
            pitchChanges_.pop_front();
        }
        clock_.observe(frame / rate() - latency * pitch_, now, core_->options.loopback);
    }

    void reapOneShots() {
        double now = core_->now();
        std::erase_if(oneShots_, [&](OneShot& o) {
            if (o.source && o.placed) {
                ALint st = 0;
                alGetSourcei(o.source, AL_SOURCE_STATE, &st);
                if (st == AL_PLAYING || st == AL_INITIAL) return false;
                alDeleteSources(1, &o.source);
                return true;
            }
            return o.end <= now;
        });
    }

    // Whether a one-shot is making sound (a timed one once past its lead of silence).
    bool sounding(const OneShot& o) {
        if (o.id == 0) return true;
        if (!o.placed || !o.source) return clock_.read(core_->now()) >= o.at && o.end > core_->now();
        ALfloat off = 0;
        alGetSourcef(o.source, AL_SEC_OFFSET, &off);
        ALint st = 0;
        alGetSourcei(o.source, AL_SOURCE_STATE, &st);
        return st == AL_PLAYING && off >= kLeadSeconds;
    }

    void release(OneShot& o) {
        if (!o.source) return;
        alSourceStop(o.source);
        alDeleteSources(1, &o.source);
        o.source = 0;
    }

    // The timed one-shots not yet sounding are dropped (a pause, stop or seek); those sounding
    // play on as plain ones.
    void cancelTimed() {
        std::erase_if(oneShots_, [&](OneShot& o) {
            if (o.id == 0) return false;
            if (o.placed && sounding(o)) {
                o.id = 0;
                return false;
            }
            release(o);
            return true;
        });
    }

    // The source's frame (from the stream's start) that `offsetFrames` into the queue is.
    double outFrameAt(double offsetFrames) const {
        double left = offsetFrames;
        for (const auto& q : queued_) {
            if (left < static_cast<double>(q.frames)) return static_cast<double>(q.outStart) + left;
            left -= static_cast<double>(q.frames);
        }
        return static_cast<double>(outNext_);
    }

    // The source's frame that plays song frame `songFrame`: in the queue, or beyond it at the
    // speed it was last made at.
    double outFrameOf(double songFrame) const {
        for (const auto& q : queued_)
            if (songFrame < q.songStart + static_cast<double>(q.frames) * q.songPerFrame)
                return static_cast<double>(q.outStart) + (songFrame - q.songStart) / q.songPerFrame;
        double per = queued_.empty() ? 1.0 : queued_.back().songPerFrame;
        return static_cast<double>(outNext_) + (songFrame - songNext_) / per;
    }

    // Starts a timed one-shot's source so that its sound begins on the song's frame at its time,
    // once that is within the lead; false while it is further off or there is no device.
    bool place(OneShot& o) {
        if (o.placed) return true;
        if (!source_ || queued_.empty() || state_ != State::Playing || !core_->current()) return false;
        const float shotPitch = oneShotPitch();
        const double framesPerSecond = rate() * sourcePitch();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int64_t mixed = core_->deviceClock();
            double offset = 0;
            if (core_->hasClock) {
                ALint64SOFT v[2] = {0, 0};
                alGetSourcei64vSOFT(source_, AL_SAMPLE_OFFSET_CLOCK_SOFT, v);
                if (v[1] != mixed) continue;  // read across a mix
                offset = static_cast<double>(v[0]) / 4294967296.0;
            } else {
                ALint off = 0;
                alGetSourcei(source_, AL_SAMPLE_OFFSET, &off);
                offset = off;
            }
            // Device seconds from the next mix to the song's frame at the shot's time.
            double wait = (outFrameOf(o.at * rate()) - outFrameAt(offset)) / framesPerSecond;
            // (The lead passes at the shot's own pitch.)
            if (wait * shotPitch > kLeadSeconds - 0.02) return false;
            if (!o.source) {
                ALuint buffer = core_->oneShotBuffer(o.clip, true);
                if (!buffer) return false;
                alGenSources(1, &o.source);
                if (alGetError() != AL_NO_ERROR) {
                    o.source = 0;
                    return false;
                }
                alSourcei(o.source, AL_SOURCE_RELATIVE, AL_TRUE);
                alSourcei(o.source, AL_BUFFER, static_cast<ALint>(buffer));
                alSourcef(o.source, AL_GAIN, o.gain);
                alSourcef(o.source, AL_PITCH, shotPitch);
            }
            // Late (its moment passed): from its first sample at once.
            double into = kLeadSeconds - std::max(0.0, wait) * shotPitch;
            alSourcef(o.source, AL_SEC_OFFSET, static_cast<ALfloat>(std::max(0.0, into)));
            alSourcePlay(o.source);
            if (!core_->hasClock || core_->deviceClock() == mixed) {
                o.placed = true;
                o.end = core_->now() + std::max(0.0, wait) + o.length(shotPitch) + 0.1;
                core_->traceStart(o.clip, o.at, shotPitch, true,
                                  mixed >= 0 ? static_cast<double>(mixed) * 1e-9 + std::max(0.0, wait) : -1);
                return true;
            }
            alSourceStop(o.source);  // a mix came in between: again, from a fresh reading
        }
        return false;
    }

    std::shared_ptr<OpenALCore> core_;
    AudioClipPtr clip_;
    State state_ = State::Stopped;
    double held_ = 0;
    SongClock clock_;
    float pitch_ = 1, gain_ = 1;
    bool loop_ = false;
    bool keepPitch_ = false;
    bool cued_ = false;  // queued from cuedAt_ at cuedPitch_ while stopped, ready to play
    double cuedAt_ = 0;
    float cuedPitch_ = 1;
    std::unique_ptr<SongStretcher> stretcher_;
    std::deque<PitchChange> pitchChanges_;

    ALuint source_ = 0;
    ALuint buffers_[kQueueBuffers] = {};
    std::deque<Queued> queued_;
    std::vector<ALuint> freeBuffers_;
    std::unique_ptr<ClipReader> reader_;
    int64_t next_ = 0;        // the reader's frame when the stream (re)started
    int64_t outNext_ = 0;     // the source's frames queued since then
    double songNext_ = 0;     // the song frame the next queued frame stands for
    bool fedToEnd_ = false;
    std::vector<float> chunk_, part_, wide_;
    std::vector<OneShot> oneShots_;
    int nextShotId_ = 0;
    bool busy_ = false;     // stretching with the lock let go
    uint64_t stream_ = 0;   // counts the stream's restarts and stops

    void waitIdle(std::unique_lock<std::mutex>& lock) {
        core_->idle.wait(lock, [this] { return !busy_; });
    }
};

}  // namespace

bool OpenALCore::open() {
    if (options.noDevice) return false;
    if (options.loopback) {
        device = alcLoopbackOpenDeviceSOFT(nullptr);
    } else {
        device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
    }
    if (!device) return false;
    std::vector<ALCint> attrs;
    if (options.loopback) {
        attrs = {ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                 ALC_FREQUENCY, options.loopbackFrequency};
    }
    attrs.push_back(0);
    context = alcCreateContext(device, attrs.data());
    if (!context) {
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }
    alcMakeContextCurrent(context);
    hasLatency = alIsExtensionPresent("AL_SOFT_source_latency");
    hasClock = hasLatency && alcIsExtensionPresent(device, "ALC_SOFT_device_clock");

    ALCint freq = 0, refresh = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &freq);
    alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
    if (refresh > 0) period = 1.0 / refresh;
    alListenerf(AL_GAIN, listenerGain);
    for (auto* v : voices) v->bind();
    return true;
}

void OpenALCore::close() {
    if (!context) return;
    current();
    // Voices go first: their one-shot sources may still hold the cached buffers, which OpenAL
    // would then refuse to delete.
    for (auto* v : voices) v->unbind();
    for (auto& [clip, cached] : oneShotBuffers) alDeleteBuffers(1, &cached.buffer);
    oneShotBuffers.clear();
    releaseDevice();
}

void OpenALCore::releaseDevice() {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

void OpenALCore::lose() {
    if (!context) return;
    log::warning("Sound device lost: the game goes on in time without sound until a device opens");
    // Nothing is deleted one by one here: the voices only drop their ids and carry on by their
    // clocks.
    for (auto* v : voices) v->forgetDevice();
    oneShotBuffers.clear();
    releaseDevice();
    // The first retry waits a full kReopenSeconds from the loss.
    lastOpenTry = now();
}

void OpenALCore::traceStart(const AudioClipPtr& clip, double at, double pitch, bool oneShot, double startsAt) {
    if (options.traceFile.empty() || !clip) return;
    double mixed = -1;
    if (device && alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) {
        ALCint64SOFT ns = 0;
        alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
        mixed = static_cast<double>(ns) * 1e-9;
    }
    nlohmann::json line = {{"t", now()}, {"deviceClock", mixed}, {"clip", clip->name()}, {"at", at},
                           {"pitch", pitch}, {"oneShot", oneShot}};
    if (startsAt >= 0) line["startsAt"] = startsAt;
    trace.push_back(line.dump());
}

void OpenALCore::writeTrace() {
    if (options.traceFile.empty()) return;
    std::string text;
    for (const auto& l : trace) text += l + "\n";
    // This runs in the backend's destructor, where an escaping exception would end the program, so
    // a failed write is only logged.
    try {
        files::writeWhole(options.traceFile, text);
    } catch (const FileError& e) {
        log::error(std::string("Sound trace not written: ") + e.what());
    }
}

ALuint OpenALCore::oneShotBuffer(const AudioClipPtr& clip, bool lead) {
    const auto key = std::make_pair(clip.get(), lead);
    auto it = oneShotBuffers.find(key);
    if (it != oneShotBuffers.end()) {
        if (!it->second.clip.expired()) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer);
        oneShotBuffers.erase(it);
    }
    ClipReader reader(clip);
    if (!reader.ok() || reader.frames() == 0) return 0;
    int64_t frames = std::min<int64_t>(reader.frames(), static_cast<int64_t>(kLongestOneShotSeconds * reader.frequency()));
    std::vector<float> data, wide;
    int64_t got = readFrames(reader, data, frames, wide);
    int ch = std::min(reader.channels(), 2);
    if (lead) {
        data.insert(data.begin(), static_cast<size_t>(std::llround(kLeadSeconds * reader.frequency())) * ch, 0.0f);
        got = static_cast<int64_t>(data.size()) / ch;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, formatFor(ch), data.data(), static_cast<ALsizei>(got * ch * sizeof(float)),
                 static_cast<ALsizei>(reader.frequency()));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    oneShotBuffers[key] = CachedBuffer{clip, buffer};
    return buffer;
}

void OpenALCore::service(std::unique_lock<std::mutex>* lock) {
    if (context) {
        current();
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) {
            lose();
            return;
        }
        double t = now();
        // A voice may let the lock go while it stretches: go by a copy, skipping those gone meanwhile.
        std::vector<OpenALVoice*> list(voices);
        for (auto* v : list) {
            if (std::find(voices.begin(), voices.end(), v) == voices.end()) continue;
            if (!context) break;
            v->feed(t, lock);
        }
    } else if (!options.loopback && !options.noDevice && now() - lastOpenTry >= kReopenSeconds) {
        lastOpenTry = now();
        if (open()) log::info("Sound device open again: " + std::string(alcGetString(device, ALC_DEVICE_SPECIFIER)));
    }
}

void OpenALCore::feederLoop() {
    std::unique_lock lock(m);
    while (!quit) {
        service(&lock);
        wake.wait_for(lock, std::chrono::duration<double>(kFeedSeconds));
    }
}

OpenALAudio::OpenALAudio(OpenALOptions options) : core_(std::make_shared<OpenALCore>()) {
    core_->options = std::move(options);
    core_->offsetSeconds = std::isfinite(core_->options.offsetMs) ? core_->options.offsetMs / 1000.0 : 0;
    std::lock_guard lock(core_->m);
    if (!core_->open()) {
        core_->warned = true;
        log::warning("No sound device opened: the game runs in time without sound");
        core_->lastOpenTry = core_->now();
    }
    // Loopback has no thread, so feeding happens only in render() and does not depend on thread
    // timing. The thread borrows the core by plain pointer; the destructor joins it before the
    // backend lets go. Started under the lock, it waits until the constructor is done.
    if (!core_->options.loopback) core_->feeder = std::thread([c = core_.get()] { c->feederLoop(); });
}

OpenALAudio::~OpenALAudio() {
    {
        std::lock_guard lock(core_->m);
        core_->quit = true;
    }
    core_->wake.notify_all();
    // Joined with the mutex free, since the feeder must take it again to leave its wait.
    if (core_->feeder.joinable()) core_->feeder.join();
    std::lock_guard lock(core_->m);
    core_->close();
    core_->writeTrace();
}

std::unique_ptr<AudioVoice> OpenALAudio::createVoice() { return std::make_unique<OpenALVoice>(core_); }

void OpenALAudio::setListenerGain(float gain) {
    std::lock_guard lock(core_->m);
    core_->listenerGain = gain;
    if (core_->current()) alListenerf(AL_GAIN, gain);
}

bool OpenALAudio::hasDevice() const {
    std::lock_guard lock(core_->m);
    return core_->context != nullptr;
}

std::string OpenALAudio::deviceName() const {
    std::lock_guard lock(core_->m);
    if (!core_->device) return "";
    const ALCchar* n = alcGetString(core_->device, ALC_DEVICE_SPECIFIER);
    return n ? n : "";
}

double OpenALAudio::reportedLatencyMs() const {
    std::lock_guard lock(core_->m);
    return core_->lastLatency < 0 ? -1 : core_->lastLatency * 1000.0;
}

double OpenALAudio::mixingPeriodMs() const {
    std::lock_guard lock(core_->m);
    return core_->period * 1000.0;
}

double OpenALAudio::now() const {
    std::lock_guard lock(core_->m);
    return core_->now();
}

void OpenALAudio::setOffsetMs(double ms) {
    std::lock_guard lock(core_->m);
    // Shifts what time() reports for all voices from the next read on; sound already playing stays
    // put.
    core_->offsetSeconds = std::isfinite(ms) ? ms / 1000.0 : 0;
}

double OpenALAudio::offsetMs() const {
    std::lock_guard lock(core_->m);
    return core_->offsetSeconds * 1000.0;
}

void OpenALAudio::render(float* out, int frames) {
    std::lock_guard lock(core_->m);
    if (!core_->options.loopback || frames <= 0) return;
    // Feeds first, so the block has samples to mix. The frames are counted last, so now() moves
    // only after mixing: 800 frames at 48000 Hz advance it by 1/60 s.
    core_->service();
    if (core_->context) {
        core_->current();
        if (out) {
            alcRenderSamplesSOFT(core_->device, out, frames);
        } else {
            std::vector<float> scratch(static_cast<size_t>(frames) * 2);
            alcRenderSamplesSOFT(core_->device, scratch.data(), frames);
        }
    } else if (out) {
        std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    }
    // Counted with no device too, so voices keep time through the silence.
    core_->renderedFrames += frames;
}

void OpenALAudio::loseDevice() {
    std::unique_lock lock(core_->m);
    core_->waitIdle(lock);
    core_->lose();
}

bool OpenALAudio::reopen() {
    std::unique_lock lock(core_->m);
    core_->waitIdle(lock);
    if (core_->context) return true;
    core_->lastOpenTry = core_->now();
    return core_->open();
}

int OpenALAudio::underruns() const {
    std::lock_guard lock(core_->m);
    return core_->underruns;
}

}  // namespace engine::openal
