// The drift anchor at a bend's pivot or a roundabout's centre. The builder writes the directions
// and the turn; the hooks let pieces react when the car is first tied to this anchor, first
// released from it, and revived before it.
#pragma once
#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Math.h"

enum class DriftType : int { normal = 0, roundAbout = 1 };

class DriftPoint : public engine::Component {
public:
    engine::Vector2 direction;      // travel direction after the bend
    engine::Vector2 directionCome;  // travel direction before the bend
    bool clockwise = false;         // a right turn: the car swings clockwise
    DriftType type = DriftType::normal;
    bool finishWay = false;         // authored; not read

    engine::Action<> firstTouchAction;
    engine::Action<> endTouchAction;
    engine::Action<> reviveAction;
};
