#include "app/SoundDevice.h"

#include <memory>

#include "engine/AudioBackend.h"
#include "engine/Settings.h"

namespace app {

engine::openal::OpenALAudio& useSoundDevice() {
    engine::openal::OpenALOptions o;
    o.offsetMs = engine::Settings::get().getNumber("audio.offsetMs", 0);
    o.traceFile = engine::Settings::get().getString("audio.traceFile", "");
    auto backend = std::make_unique<engine::openal::OpenALAudio>(o);
    auto& out = *backend;
    engine::setAudioBackend(std::move(backend));
    return out;
}

}  // namespace app
