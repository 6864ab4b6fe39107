// Judges each release of a swing against its ideal moment: the song time at which the car's
// heading lines up with the bend's exit (what a skilled player aims for). It watches the car from
// outside: its positions after each frame's physics (the heading is the chord of two frames, true
// at their middle) and its tether; a swing's end that is not a crash is a release, whose moment is
// the song time at which the pointer went up (the device's own time of the event, between two
// frames), else the frame's. Raises CarEvents::released with the error and grade.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class PlayerMovement;
class DriftPoint;

enum class ReleaseGrade { perfect, great, good, early, late };
const char* releaseGradeName(ReleaseGrade grade);  // "perfect", "great", "good", "early", "late"

struct ReleaseWindows {
    double perfectMs = 22.5, greatMs = 45, goodMs = 90;
    ReleaseWindows widened(double factor) const { return {perfectMs * factor, greatMs * factor, goodMs * factor}; }
};
// Negative error: released before the ideal moment.
ReleaseGrade gradeRelease(double errorMs, const ReleaseWindows& windows = {});
// Credit toward a run's accuracy: perfect 100, great 70, good 40, early/late 0.
int releaseCredit(ReleaseGrade grade);

struct ReleaseJudgement {
    double errorMs = 0;
    ReleaseGrade grade = ReleaseGrade::perfect;
    double songTime = 0;   // of the release
    engine::Vector2 at;    // where the car was
};

class ReleaseJudge : public engine::Behaviour {
public:
    engine::Ref<PlayerMovement> movement;
    ReleaseWindows windows;

    void onStart() override;
    void onLateUpdate() override;

private:
    struct Sample {
        double midTime;        // song seconds at the chord's middle
        engine::Vector2 heading;
    };
    void judge(double releaseTime, engine::Vector2 at);

    bool havePos_ = false;
    engine::Vector2 lastPos_;
    double lastTime_ = 0;
    bool swinging_ = false;
    engine::Ref<DriftPoint> anchor_;
    std::vector<Sample> swing_;
};
