// The ear of the game: one global volume (0..1) over every audio source; 0 silences everything.
#pragma once

namespace engine {

class AudioListener {
public:
    static float volume();
    static void setVolume(float v);  // clamped to 0..1
};

}  // namespace engine
