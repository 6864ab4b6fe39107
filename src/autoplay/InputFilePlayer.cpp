#include "autoplay/InputFilePlayer.h"

#include <algorithm>

#include "car/PlayerMovement.h"
#include "common/TagsAndKeys.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PointerScript.h"
#include "engine/UiRaycast.h"
#include "engine/World.h"
#include "music/SoundManager.h"
#include "track/RoadStream.h"

namespace {
// The file holds microseconds; a move is due when the clock is within half of one past it.
constexpr double kDueSlack = 1e-6;
// The start tap waits for the road to show and for the car to stand clear of the HUD, tried on
// the autopilot's rhythm, so that its recorded runs start on the same frame again.
constexpr int kCarFramesBeforeTap = 3;
constexpr int kTapEveryFrames = 20;
constexpr size_t kStartTapMoves = 2;

engine::Vector2 carScreenPoint(engine::World& world) {
    auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
    engine::Camera* cam = engine::Camera::main();
    if (cars.empty() || !cam) return {0, 0};
    engine::Vector3 at = cars.front()->transform().position();
    return cam->worldToScreenPoint({at.x, at.y, 0}).xy();
}
}  // namespace

namespace {
// An endless run's songs follow one another: its moves are timed on the run's song time.
double ofRun(engine::World& world, double songTime) {
    const RoadStream* stream = RoadStream::of(world);
    return stream ? stream->runSeconds(songTime) : songTime;
}
}  // namespace

double runSongTime(engine::World& world) {
    SoundManager* sound = SoundManager::of(world);
    engine::AudioSource* music = sound ? sound->GetMusic() : nullptr;
    return music ? ofRun(world, music->timeAsDouble()) : 0.0;
}

double runSongTimeAt(engine::World& world, double unscaledMoment) {
    SoundManager* sound = SoundManager::of(world);
    engine::AudioSource* music = sound ? sound->GetMusic() : nullptr;
    return music ? ofRun(world, music->timeAtMoment(unscaledMoment)) : 0.0;
}

bool runSongPlaying(engine::World& world) {
    SoundManager* sound = SoundManager::of(world);
    engine::AudioSource* music = sound ? sound->GetMusic() : nullptr;
    return music && music->isPlaying();
}

namespace {
// The song's pace now: 0 while it stands.
double runSongPace(engine::World& world) {
    SoundManager* sound = SoundManager::of(world);
    engine::AudioSource* music = sound ? sound->GetMusic() : nullptr;
    return music && music->isPlaying() ? std::max(1e-3, static_cast<double>(music->pitch())) : 0.0;
}
}  // namespace

void InputFilePlayer::beforeFrame(engine::World& world, engine::PointerScript& pointer, double frameSeconds) {
    if (!world.findGameObjectsWithTag(TagsAndKeys::PLAYER).empty()) ++carFrames_;
    const bool playing = runSongPlaying(world);
    const double pitch = runSongPace(world);
    // The song time at the coming frame's end; a move before it happened in that frame's span.
    const double frameEnd = runSongTime(world) + frameSeconds * pitch;
    // The file's first press and its release are the start tap whatever their times say: the
    // song stands until that tap, so no time before it can be meant as written (a file shifted
    // late, or with noise on every move, would otherwise never start the car).
    auto due = [&](const InputMove& m) {
        return (!playing && next_ < kStartTapMoves) || m.songTime <= frameEnd + kDueSlack;
    };
    while (next_ < moves_.size() && due(moves_[next_])) {
        const InputMove& m = moves_[next_];
        const engine::Vector2 at = carScreenPoint(world);
        if (!playing && m.kind == InputMove::Kind::Press &&
            (carFrames_ < kCarFramesBeforeTap || (carFrames_ - kCarFramesBeforeTap) % kTapEveryFrames != 0 ||
             engine::ui::isPointerOverUi(at)))
            return;
        ++next_;
        const double age = playing ? std::max(0.0, (frameEnd - m.songTime) / pitch) : 0.0;
        if (m.kind == InputMove::Kind::Press)
            pointer.press(at, age);
        else
            pointer.release(age);
        if (!playing) return;
    }
}

void InputRecorder::beforeFrame(engine::World& world, double frameSeconds) {
    spanStart_ = runSongTime(world);
    spanEnd_ = spanStart_ + frameSeconds * runSongPace(world);
}

void InputRecorder::afterFrame(engine::World& world) {
    const engine::Input& input = world.input();
    if (!input.wentDown() && !input.wentUp()) return;
    const PlayerMovement* car = PlayerMovement::of(world);
    if (car != car_) carTouches_ = 0;
    const bool carTookPress = !car || car->touchesStarted() != carTouches_;
    car_ = car;
    carTouches_ = car ? car->touchesStarted() : 0;
    // A move is stamped within the frame's span as a replay sees it (its start and the pace read
    // before the frame): the song's clock may have been set again inside the frame (a speed
    // step, the next song), and a move mapped through that to the span's start would be played
    // back a frame early.
    auto inSpan = [&](double t) { return spanEnd_ > spanStart_ ? std::clamp(t, spanStart_ + 2 * kDueSlack, spanEnd_) : t; };
    const double downAt = inSpan(runSongTimeAt(world, input.downMoment()));
    const double upAt = inSpan(runSongTimeAt(world, input.upMoment()));
    // A frame may latch both ends of a quick tap; a release without its press (one held since
    // before the recording began) is not the run's. The song that follows a finished level starts
    // again at 0: what is pressed to it is no longer the run's.
    const double first = input.wentDown() ? downAt : upAt;
    if (!moves.empty() && first < moves.back().songTime) return;
    // A press on a button (pause, resume, a panel's) works the menus, not the car: played back
    // from the file it would press at the car. Its release goes with it. The car says which
    // presses it took: it read them before the buttons acted (a click within one frame has
    // hidden its panel by now).
    if (input.wentDown() && !held_ && !carTookPress) return;
    if (input.wentDown() && !held_) {
        moves.push_back({InputMove::Kind::Press, downAt});
        held_ = true;
    }
    if (input.wentUp() && held_) {
        moves.push_back({InputMove::Kind::Release, std::max(upAt, moves.back().songTime)});
        held_ = false;
    }
}
