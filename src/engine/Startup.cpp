#include "engine/Startup.h"

#include "engine/DataFolderLock.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace engine {

StartupInfo startup(StartupMode mode) {
    StartupInfo info;
    Settings& settings = Settings::get();
    info.settingsFile = settings.filePath();
    info.dataFolder = paths::dataFolder();
    DataFolderLock& lock = DataFolderLock::process();
    if (mode == StartupMode::Owner) {
        // Before the log: a copy turned away leaves nothing in the folder another copy holds.
        try {
            lock.acquire(info.dataFolder);
        } catch (const FileError& e) {
            // A folder that takes no lock file takes no progress either (warned about already).
            log::warning(std::string(e.what()) + ": another copy of the game on this folder is not kept out");
        }
    }
    info.logFile = info.dataFolder + "/beatsling.log";
    if (!log::setFile(info.logFile))
        log::warning("log file " + info.logFile + " cannot be opened for writing: logging to stderr only");
    if (mode == StartupMode::Owner && lock.holds(info.dataFolder)) {
        // Holding the folder, nothing else writes there now: a temporary file older than the lock
        // is what a killed run left.
        if (size_t n = files::removeStaleTemporaries(info.dataFolder, lock.since()))
            log::info("removed " + std::to_string(n) + " temporary files an earlier run left in " + info.dataFolder);
    }
    info.assetsFolder = paths::assetsFolder();
    // Opened now so a damaged store is recovered (and its warning logged) before anything reads it.
    PreferenceStore& store = PreferenceStore::get();
    if (mode == StartupMode::ReadOnly) store.openReadOnly(paths::dataFile(PreferenceStore::kFileName));
    else if (!store.isOpen()) store.open(paths::dataFile(PreferenceStore::kFileName));
    return info;
}

}  // namespace engine
