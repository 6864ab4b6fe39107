#include "engine/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace fs = std::filesystem;

namespace engine::paths {
namespace {

const char* kDataSetting = "data.folder";
const char* kAssetsSetting = "assets.folder";
const char* kAssetsEnv = "BEATSLING_ASSETS";

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string howToMoveData() {
    return "set \"" + std::string(kDataSetting) + "\" in the settings file or " + Settings::envName(kDataSetting) +
           " to use another folder";
}

[[noreturn]] void failData(const std::string& folder, const std::string& what) {
    throw PathError("data folder " + folder + " " + what + " (" + howToMoveData() + ")");
}

// Creating a probe file is the only honest writability test: access(W_OK) says yes to root even on
// a read-only mount. Empty when the folder takes a file, else why not.
std::string writeProblem(const std::string& folder) {
    std::string probe = folder + "/.write-probe-" + std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    bool ok = ::write(fd, "x", 1) == 1;
    int err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return ok ? std::string() : std::strerror(err);
}

std::string resolveDataFolder() {
    std::string set = Settings::get().getString(kDataSetting, "");
    if (!set.empty()) return set;
    std::string xdg = envOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg + "/beatsling";
    std::string home = envOrEmpty("HOME");
    if (home.empty()) {
        throw PathError("no data folder: neither XDG_DATA_HOME nor HOME is set (" + howToMoveData() + ")");
    }
    return home + "/.local/share/beatsling";
}

bool isFolder(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

std::string dataFolder() {
    // The checks touch the disk, so they run once per distinct folder, not on every store write.
    static std::string checked;
    std::string folder = resolveDataFolder();
    if (folder == checked) return folder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) failData(folder, "cannot be created: " + ec.message());
        if (!fs::is_directory(folder, ec)) failData(folder, "cannot be created: something else is in the way");
    }
    // A folder that exists but takes no writes (a read-only mount, a full disk) still holds the
    // player's progress: the game plays on without saving.
    if (std::string why = writeProblem(folder); !why.empty())
        log::warning("data folder " + folder + " cannot be written (" + why +
                     "): progress, the log and downloads will not be saved (" + howToMoveData() + ")");
    checked = folder;
    return folder;
}

std::string dataFile(std::string_view name) { return dataFolder() + "/" + std::string(name); }

std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

std::string shippedFolder(std::string_view name, std::vector<std::string>* looked) {
    std::string exeDir = executableFolder();
    if (exeDir.empty()) return "";
    const fs::path exe(exeDir);
    // The installed data folder relative to the programs' folder, as the install rules lay it out.
#ifdef BEATSLING_INSTALLED_DATA
    const fs::path installed = (exe / BEATSLING_INSTALLED_DATA).lexically_normal();
#else
    const fs::path installed = (exe.parent_path() / "share/beatsling").lexically_normal();
#endif
    for (const fs::path& place : {exe / name, installed / name}) {
        if (looked) looked->push_back(place.string());
        if (isFolder(place.string())) return place.string();
    }
    return "";
}

std::string assetsFolder() {
    std::string given = Settings::get().getString(kAssetsSetting, "");
    std::string givenBy = "setting \"" + std::string(kAssetsSetting) + "\" (" + Settings::envName(kAssetsSetting) + ")";
    if (given.empty()) {
        given = envOrEmpty(kAssetsEnv);
        givenBy = kAssetsEnv;
    }
    if (!given.empty()) {
        if (isFolder(given)) return given;
        throw PathError("assets folder " + given + " given by " + givenBy + " does not exist");
    }

    std::vector<std::string> places;
    if (std::string shipped = shippedFolder("assets", &places); !shipped.empty()) return shipped;
#if defined(BEATSLING_SOURCE_ASSETS) && defined(BEATSLING_BUILD_DIR)
    // A program of the build (a tool in a sub-folder of it) may read the source tree's assets; an
    // installed one reads only its own, so a broken install says so instead of using the sources.
    if (std::string exeDir = executableFolder() + "/"; exeDir.rfind(BEATSLING_BUILD_DIR "/", 0) == 0)
        places.push_back(BEATSLING_SOURCE_ASSETS);
#endif
    std::string looked;
    for (size_t i = 0; i < places.size(); ++i) {
        if (isFolder(places[i])) return places[i];
        if (std::find(places.begin(), places.begin() + i, places[i]) == places.begin() + i)
            looked += (looked.empty() ? "" : ", ") + places[i];
    }
    throw PathError("no assets folder found; looked in " + looked + " (set " + kAssetsEnv + " or \"" +
                    kAssetsSetting + "\" to name it)");
}

}  // namespace engine::paths
