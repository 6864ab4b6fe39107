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

// Throws SettingsError (malformed settings: file, line, key), PathError (data or assets folder),
// PreferenceError (a store that cannot be made).
StartupInfo startup();

}  // namespace engine
