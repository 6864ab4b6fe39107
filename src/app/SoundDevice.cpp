#include "app/SoundDevice.h"

#include "engine/Settings.h"

namespace app {

std::unique_ptr<engine::openal::OpenALAudio> soundDevice(const engine::Settings& settings) {
    engine::openal::OpenALOptions o;
    o.offsetMs = settings.getNumber("audio.offsetMs", 0);
    o.traceFile = settings.getString("audio.traceFile", "");
    return std::make_unique<engine::openal::OpenALAudio>(o);
}

}  // namespace app
