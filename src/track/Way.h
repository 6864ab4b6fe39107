// On every straight: the music distance at its centre, written by the builder. A revive on this
// straight resumes the song at musicCoinMark / 7.
#pragma once
#include "engine/Component.h"

class Way : public engine::Component {
public:
    float musicCoinMark = 0;
};
