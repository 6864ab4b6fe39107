#include "app/SoundDevice.h"

#include <dlfcn.h>
#include <stdlib.h>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace app {

namespace {

void ignoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, every try at the device (one at the start, then one a second in case a
// device appears) has the sound library and the ALSA library print a dozen lines on the terminal.
// The game says once that it has no sound (the backend's warning); those lines are kept for
// --verbose. ALSA is the library OpenAL loads itself: loaded here first and left loaded, it is
// the same copy, with its error printer silenced.
void quietSoundLibraries() {
    if (engine::log::verbose()) return;
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);  // a level the player set is theirs
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;  // no ALSA: nothing of it to print
    auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&ignoreSoundLibraryError);
}

}  // namespace

std::unique_ptr<engine::openal::OpenALAudio> soundDevice(const engine::Settings& settings) {
    quietSoundLibraries();
    engine::openal::OpenALOptions o;
    o.offsetMs = settings.getNumber("audio.offsetMs", 0);
    o.traceFile = settings.getString("audio.traceFile", "");
    return std::make_unique<engine::openal::OpenALAudio>(o);
}

}  // namespace app
