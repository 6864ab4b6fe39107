#include "car/ReleaseJudge.h"

#include <algorithm>
#include <cmath>

#include "car/CarEvents.h"
#include "car/CarTether.h"
#include "car/PlayerMovement.h"
#include "common/PlayAssist.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "music/SoundManager.h"
#include "track/DriftPoint.h"

using engine::Vector2;

namespace {
engine::AudioSource* songOf(engine::World& world) {
    SoundManager* sound = SoundManager::of(world);
    return sound ? sound->GetMusic() : nullptr;
}
double songNow(engine::World& world) {
    engine::AudioSource* music = songOf(world);
    return music ? music->timeAsDouble() : 0.0;
}
// The song time the pointer went up at this frame: the hand's moment, not the frame's (the car
// lets go at the frame, up to one later; the grade is the player's timing).
double releaseMoment(engine::World& world, double now) {
    engine::AudioSource* music = songOf(world);
    if (!music || !engine::Input::pointerUp()) return now;
    // To the microsecond, as an input file holds it: a recorded run replays to the same grades.
    const double at = std::round(music->timeAtMoment(engine::Input::pointerUpMoment()) * 1e6) / 1e6;
    return std::min(now, at);
}
// Counter-clockwise positive, degrees.
double signedDegrees(Vector2 a, Vector2 b) {
    return std::atan2(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x,
                      static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y) * 180.0 / 3.14159265358979;
}
}  // namespace

const char* releaseGradeName(ReleaseGrade grade) {
    switch (grade) {
        case ReleaseGrade::perfect: return "perfect";
        case ReleaseGrade::great: return "great";
        case ReleaseGrade::good: return "good";
        case ReleaseGrade::early: return "early";
        case ReleaseGrade::late: return "late";
    }
    return "late";
}

ReleaseGrade gradeRelease(double errorMs, const ReleaseWindows& w) {
    const double a = std::fabs(errorMs);
    if (a <= w.perfectMs) return ReleaseGrade::perfect;
    if (a <= w.greatMs) return ReleaseGrade::great;
    if (a <= w.goodMs) return ReleaseGrade::good;
    return errorMs < 0 ? ReleaseGrade::early : ReleaseGrade::late;
}

int releaseCredit(ReleaseGrade grade) {
    switch (grade) {
        case ReleaseGrade::perfect: return 100;
        case ReleaseGrade::great: return 70;
        case ReleaseGrade::good: return 40;
        default: return 0;
    }
}

void ReleaseJudge::onStart() {
    if (play_assist::on(gameObject().world())) windows = windows.widened(play_assist::kWindowFactor);
}

void ReleaseJudge::onLateUpdate() {
    PlayerMovement* car = movement.get();
    if (!car) return;
    engine::World& world = gameObject().world();
    const Vector2 pos = car->transform().position().xy();
    const double now = songNow(world);
    const bool swinging = car->tether().swinging() && !car->endGame();
    // The frame that lets go moved the car on its tether still (the release comes after the
    // frame's physics): its chord belongs to the swing.
    const bool lettingGo = !swinging && swinging_ && !car->endGame() && car->phase() != CarPhase::crashed;
    if ((swinging || lettingGo) && havePos_ && now > lastTime_) {
        Vector2 step = pos - lastPos_;
        if (step.magnitude() > 1e-5f) swing_.push_back({(now + lastTime_) / 2, step});
    }
    if (swinging && !swinging_) anchor_ = car->tether().anchor();
    // A swing that ends without a crash is a release (a crash ends the car's swing with it).
    if (lettingGo) judge(releaseMoment(world, now), pos);
    if (!swinging) swing_.clear();
    swinging_ = swinging;
    lastPos_ = pos;
    lastTime_ = now;
    havePos_ = true;
}

void ReleaseJudge::judge(double releaseTime, Vector2 at) {
    DriftPoint* anchor = anchor_.get();
    if (!anchor || swing_.size() < 2) return;
    // The exit the release takes: the bend's way out, or for a roundabout the arm the heading
    // at the release picks.
    Vector2 exit = anchor->type == DriftType::roundAbout ? CarTether::RoundaboutExit(swing_.back().heading.normalized())
                                                         : anchor->direction;
    // The heading's angle to the exit through the swing; the ideal moment is where it crosses 0.
    double ideal = 0;
    bool found = false;
    for (size_t i = swing_.size() - 1; i > 0 && !found; --i) {
        double a0 = signedDegrees(swing_[i - 1].heading, exit), a1 = signedDegrees(swing_[i].heading, exit);
        if (a1 == 0 || (a0 > 0) != (a1 > 0)) {
            if (std::fabs(a1 - a0) > 90) continue;  // the far side of the circle
            double t = a1 == a0 ? 1.0 : a0 / (a0 - a1);
            ideal = swing_[i - 1].midTime + t * (swing_[i].midTime - swing_[i - 1].midTime);
            found = true;
        }
    }
    if (!found) {
        // Let go before the heading came round: where it would have, at the swing's last turn rate.
        const Sample& a = swing_[swing_.size() - 2];
        const Sample& b = swing_.back();
        double turn = signedDegrees(a.heading, b.heading) / (b.midTime - a.midTime);  // deg/s
        double left = signedDegrees(b.heading, exit);
        if (std::fabs(turn) < 1e-6 || (left > 0) != (turn > 0)) return;  // turning away: no moment to judge by
        ideal = b.midTime + left / turn;
    }
    ReleaseJudgement j;
    j.errorMs = (releaseTime - ideal) * 1e3;
    j.grade = gradeRelease(j.errorMs, windows);
    j.songTime = releaseTime;
    j.at = at;
    CarEvents::of(gameObject().world()).released.invoke(j);
}
