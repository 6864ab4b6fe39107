// Where and when the car sets off again, part of the car controller: from a checkpoint flag (the
// song restarts at the flag's time), after a revive (the song restarts at the coin mark of the
// straight the car is put back on), else from the road's start. The anchor search notes where the
// car came to each anchor: a revive puts the car back there, facing the way it came.
#pragma once
#include <optional>

#include "car/CarEvents.h"
#include "engine/Math.h"

namespace engine {
class Transform;
}  // namespace engine
class DriftPoint;

class CarRestart {
public:
    // A checkpoint start at a flag: the bend before the flag (whose exit the car faces), the
    // straights already passed, the flag's song time and the stars the road gave before it.
    struct FlagStart {
        engine::Vector2 facing;
        int wayPass = 0;
        float songTime = 0;
        int starsBefore = 0;  // 0: none
    };
    // The start at `flag` of the road `road` (its root; none without one); none when no bend
    // lies before the flag.
    static std::optional<FlagStart> StartAtFlag(engine::Transform& flag, engine::Transform* road);

    // Where a revive puts the car: the straight before the bend of `anchor` on `road`, its song
    // time the straight's coin mark, the straights passed before it.
    struct Straight {
        engine::Vector2 position;
        float songTime = 0;
        int wayPass = 0;
    };
    static std::optional<Straight> StraightBefore(const DriftPoint& anchor, engine::Transform& road);

    // The anchor search met a new anchor with the car at `carPos`, coming along `direction`.
    void NoteAnchorApproach(engine::Vector2 carPos, engine::Vector2 direction) {
        approachPos_ = carPos;
        approachDir_ = direction;
    }
    engine::Vector2 revivePosition() const { return approachPos_; }
    engine::Vector2 reviveDirection() const { return approachDir_; }

    // The road laid this run's checkpoint start: the next start is at a flag.
    void CheckPointLaid() { atCheckPoint_ = true; }
    // The flag's song time, where the song restarts (kept when the flag has no bend before it).
    void setCheckPointTime(float songTime) { checkPointTimeLine_ = songTime; }
    // Revived and put back: the next start is a revive's, its song at `songTime` (kept when the
    // car is not put on a straight).
    void Revived() { reviving_ = true; }
    void setReviveTime(float songTime) { reviveTimeLine_ = songTime; }

    // Revived, waiting for the press that sets it off.
    bool reviving() const { return reviving_; }
    bool atCheckPoint() const { return atCheckPoint_; }
    float reviveTimeLine() const { return reviveTimeLine_; }
    float checkPointTimeLine() const { return checkPointTimeLine_; }

    // The kind of the start a press makes now; a revive's or a checkpoint's is used up by it.
    CarStart TakeStart() {
        if (reviving_) {
            reviving_ = false;
            return CarStart::afterRevive;
        }
        if (atCheckPoint_) {
            atCheckPoint_ = false;
            return CarStart::atCheckPoint;
        }
        return CarStart::fresh;
    }

private:
    engine::Vector2 approachPos_;
    engine::Vector2 approachDir_;
    bool reviving_ = false;
    bool atCheckPoint_ = false;
    float reviveTimeLine_ = 0;
    float checkPointTimeLine_ = 0;
};
