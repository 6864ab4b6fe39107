// On every beat coin: the song time of its beat, which the coin steering paces the car to.
#pragma once
#include "engine/Component.h"

class Coin : public engine::Component {
public:
    float timeLine = 0;
};
