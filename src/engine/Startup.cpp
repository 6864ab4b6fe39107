#include "engine/Startup.h"

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace engine {

StartupInfo startup() {
    StartupInfo info;
    Settings& settings = Settings::get();
    info.settingsFile = settings.filePath();
    info.dataFolder = paths::dataFolder();
    info.logFile = info.dataFolder + "/beatsling.log";
    if (!log::setFile(info.logFile))
        log::warning("log file " + info.logFile + " cannot be opened for writing: logging to stderr only");
    info.assetsFolder = paths::assetsFolder();
    // Opened now so a damaged store is recovered (and its warning logged) before anything reads it.
    PreferenceStore& store = PreferenceStore::get();
    if (!store.isOpen()) store.open(paths::dataFile(PreferenceStore::kFileName));
    return info;
}

}  // namespace engine
