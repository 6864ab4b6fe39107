// On every quarter bend: its pivot, where the builder puts the drift anchor.
#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

class Curve : public engine::Component {
public:
    engine::Ref<engine::Transform> driftPos;
    engine::Ref<engine::Transform> coinPlace;  // authored; not read
};
