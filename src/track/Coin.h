// On every beat coin: the song time of its beat, which the coin steering paces the car to.
#pragma once
#include "engine/Component.h"

class Coin : public engine::Component {
public:
    float timeLine = 0;
    // Which of the run's songs the beat is in (an endless run plays one after another; a level
    // has only song 0).
    int song = 0;
};
