// Where the game keeps its own data (the data folder: store, log, downloaded songs) and where it
// finds the data it ships with (the assets folder). Both are resolved from settings on each call,
// so a test that moves them with a setting override sees the move at once.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A folder the game needs is missing or unusable; the message names the folder and how to move it.
class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace paths {

// The data folder: setting `data.folder` (env BEATSLING_DATA_FOLDER), else $XDG_DATA_HOME/beatsling,
// else ~/.local/share/beatsling. Created on first use (throws PathError when it cannot be); one that
// exists but cannot be written gets a warning, and the game plays on without saving.
std::string dataFolder();

// dataFolder() + "/" + name.
std::string dataFile(std::string_view name);

// The assets folder: setting `assets.folder` or env BEATSLING_ASSETS (a given folder that does not
// exist is an error, not a reason to look elsewhere), else assets/ beside the executable, else
// <install prefix>/share/beatsling/assets (the prefix being the folder above the executable's bin/),
// else the source tree's assets/. Throws PathError naming every place it looked when none exists.
// The setting wins over BEATSLING_ASSETS (and BEATSLING_ASSETS_FOLDER, the setting's own
// override, over both), so a test's in-memory setting beats the test runner's environment.
std::string assetsFolder();

// The folder holding the running executable (from /proc/self/exe); empty if it cannot be read.
std::string executableFolder();

}  // namespace paths
}  // namespace engine
