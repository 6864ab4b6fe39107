// What every command that plays or inspects the game's data does first: settings, data folder,
// log file, assets folder, preference store. Each step that fails throws an exception whose
// message is the whole story for the player (main prints it and exits with status 1). The tools
// that only transform files (midi, encrypt...) skip this.
#pragma once
#include <string>

namespace engine {

struct StartupInfo {
    std::string settingsFile;  // may name a file that does not exist (it is optional)
    std::string dataFolder;
    std::string logFile;
    std::string assetsFolder;
};

enum class StartupMode {
    // The game and every command that may write: holds the data folder (DataFolderLock) and
    // clears the temporary files a killed run left there, then opens the store to write.
    Owner,
    // A command that only reads (progress): no lock, so it runs beside a game, and nothing in
    // the data folder is changed; a damaged store is reported, not moved aside.
    ReadOnly,
};

// Throws SettingsError (malformed settings: file, line, key), PathError (a data folder that cannot
// be made, no assets folder), DataFolderBusy (another copy holds the data folder: Owner only),
// PreferenceError (a store that cannot be read: ReadOnly only). A data folder that takes no
// writes is only warned about.
StartupInfo startup(StartupMode mode = StartupMode::Owner);

}  // namespace engine
