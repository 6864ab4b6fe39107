/*
 * Works out a new start from where pieces stand among the road's children: a heading or position,
 * a song time and how many pieces are passed. Both searches walk backwards by sibling index, so
 * they rely on children being laid in driving order. Neither keeps state, and an empty result
 * means no suitable piece lies behind.
 */
#include "car/CarRestart.h"

#include <string>

#include "car/RunPace.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "music/LogNumber.h"
#include "track/CheckPoint.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/LevelWays.h"
#include "track/Way.h"

using engine::Transform;

std::optional<CarRestart::FlagStart> CarRestart::StartAtFlag(Transform& flag, Transform* road) {
    DriftPoint* anchor = nullptr;
    int bendIndex = -1;
    if (Transform* parent = flag.parent()) {
        for (int i = flag.siblingIndex() - 1; i >= 0; --i) {
            Transform* piece = parent->child(i);
            if (!piece || !piece->gameObject().getComponent<Curve>()) continue;
            engine::log::info("found drift");
            // The nearest Curve ends the search even if it holds no DriftPoint; the result is then
            // empty.
            anchor = piece->gameObject().getComponentInChildren<DriftPoint>(true);
            bendIndex = i;
            break;
        }
    }
    if (!anchor) return std::nullopt;
    engine::log::info("(" + logNumber(anchor->direction.x) + ", " + logNumber(anchor->direction.y) + ")");
    FlagStart start;
    start.facing = anchor->direction;
    start.wayPass = bendIndex + 1;
    const float flagDist = flag.gameObject().getComponent<CheckPoint>()->musicDist;
    // At 7 units a second, a flag 70 units along restarts the song at 10 seconds.
    start.songTime = flagDist / RunPace::speedDefault;
    LevelWays* level = road ? road->gameObject().getComponent<LevelWays>() : nullptr;
    if (level) {
        // The last entry is never compared. With starsPos 50, 100, 150 and a flag at 120, i = 1
        // matches and gives 2; fewer than two entries leave 0.
        for (int i = static_cast<int>(level->starsPos.size()) - 2; i >= 0; --i) {
            engine::log::info("check.musicDist " + logNumber(flagDist));
            engine::log::info("level.starsPos[" + std::to_string(i) + "] " + logNumber(level->starsPos[i]));
            if (flagDist > level->starsPos[i]) {
                start.starsBefore = i + 1;
                break;
            }
        }
    }
    return start;
}

std::optional<CarRestart::Straight> CarRestart::StraightBefore(const DriftPoint& anchor, Transform& road) {
    Transform* bend = anchor.transform().parent();
    int s = bend ? bend->siblingIndex() : 0;
    // A sibling index means nothing under another parent, so zero forces the empty result.
    if (bend && bend->parent() != &road) s = 0;
    while (s > 0 && !road.child(s - 1)->gameObject().getComponent<Way>()) --s;
    if (s <= 0) return std::nullopt;
    Transform* piece = road.child(s - 1);
    engine::log::info("Revive by straight");
    Straight straight;
    straight.position = piece->position().xy();
    straight.songTime = piece->gameObject().getComponent<Way>()->musicCoinMark / RunPace::speedDefault;
    // The straight search only moves forward: from the piece the car is put back on, or it would
    // pace the car by the straights past the bend it crashed beyond.
    straight.wayPass = s - 1;
    return straight;
}
