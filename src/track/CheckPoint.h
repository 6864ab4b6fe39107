// On every checkpoint flag: its music distance; a restart there resumes the song at musicDist / 7.
#pragma once
#include "engine/Component.h"

class CheckPoint : public engine::Component {
public:
    float musicDist = 0;
};
