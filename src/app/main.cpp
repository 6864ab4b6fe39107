// beatsling-game: the game by default, and every command that shares its code.
#include <memory>

#include "app/CommandLine.h"
#include "app/HeadlessPlatform.h"
#include "engine/PreferenceStore.h"
#include "engine/ProgramServices.h"
#include "engine/Settings.h"

int main(int argc, char** argv) {
    // The program's engine services, made once and handed to every World its commands make: the
    // settings (read on first use), the preference store (opened by the start-up) and the platform
    // every command runs on unless it opens a window and makes that window's platform.
    engine::Settings settings;
    engine::PreferenceStore preferences;
    std::unique_ptr<engine::Platform> platform = app::headlessPlatform();
    engine::installProgram({platform.get(), &settings, &preferences});
    const int status = app::runCommandLine(argc, argv);
    engine::installProgram({});
    return status;
}
