// Fades an audio source out over some seconds of game time, then stops it and puts its volume
// back, so the next play of the same source starts at full volume (the crash sound uses it).
#pragma once

namespace engine {
class AudioSource;
}

void FadeOut(engine::AudioSource& source, float duration);
