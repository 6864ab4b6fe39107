// The fade runs as a routine of a behaviour on the source's own object, so it ends with that
// object and stands still while the game is paused.
#include "music/FadeOut.h"

#include "engine/AudioSource.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace {

engine::Routine fadeRoutine(engine::Ref<engine::AudioSource> ref, float duration) {
    auto* source = ref.get();
    if (!source) co_return;
    const float startVolume = source->volume();
    while (true) {
        co_await engine::EndOfFrame();
        source = ref.get();
        if (!source) co_return;
        // The source clamps its volume at 0, so the fade's end is reached exactly.
        if (source->volume() > 0) source->setVolume(source->volume() - startVolume * engine::Time::deltaTime() / duration);
        if (source->volume() <= 0) {
            source->stop();
            source->setVolume(startVolume);
            co_return;
        }
    }
}

}  // namespace

void FadeOut(engine::AudioSource& source, float duration) {
    if (duration <= 0) {
        // Nothing to fade over: the end state at once.
        source.stop();
        return;
    }
    // The source is itself a behaviour of its object: the fade is its routine.
    source.startRoutine(fadeRoutine(engine::Ref<engine::AudioSource>(&source), duration));
}
