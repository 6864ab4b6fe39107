// Where the game keeps its own data (the data folder: store, log, downloaded songs) and where it
// finds the data it ships with (the assets folder). Both are resolved from settings on each call,
// so a test that moves them with a setting override sees the move at once.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
// exist is an error, not a reason to look elsewhere), else the shipped folder "assets" (below), else,
// for a program inside the build folder, the source tree's assets/. Throws PathError naming every place it looked when none exists.
// The setting wins over BEATSLING_ASSETS (and BEATSLING_ASSETS_FOLDER, the setting's own
// override, over both), so a test's in-memory setting beats the test runner's environment.
std::string assetsFolder();

// Where a folder the game ships with is, found from the running program so that an installed tree
// moved as a whole still finds its data: `name` beside the executable (a build), else in the
// installed data folder (<prefix>/share/beatsling/`name` for <prefix>/bin/beatsling). Every place
// looked in, in order, goes to `looked` when given; empty when none exists.
std::string shippedFolder(std::string_view name, std::vector<std::string>* looked = nullptr);

// The folder holding the running executable (from /proc/self/exe); empty if it cannot be read.
std::string executableFolder();

}  // namespace paths
}  // namespace engine
