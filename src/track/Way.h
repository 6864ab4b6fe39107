// On every straight: the music distance at its centre, written by the builder. A revive on this
// straight resumes the song at musicCoinMark / 7.
#pragma once
#include "engine/Component.h"

class Way : public engine::Component {
public:
    float musicCoinMark = 0;
    // Whether the car's straight search may find this straight. A loop turn takes its entry
    // straight out while the car is on the exit side, where the exit straight crosses it.
    bool inStraightSearch = true;
};
