/*
 * Works straight on the disk and keeps no state between calls. A caller that writes to the path
 * from pathFor needs make to have succeeded first, since pathFor only joins strings.
 */
#include "music/SongDownloadFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/AudioClip.h"
#include "engine/Files.h"
#include "engine/Paths.h"

namespace song_download_folder {

std::string make() {
    const std::string folder = engine::paths::dataFile(kName);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw engine::FileError("the song folder " + folder + " cannot be made: " + std::strerror(errno));
    // mkdir reports EEXIST for a file or a link too. lstat does not follow links, so even a link
    // to a folder fails here.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw engine::FileError("the song folder " + folder + " is not a folder (something else is in its place)");
    return folder;
}

std::string pathFor(const std::string& fileName) { return engine::paths::dataFile(kName) + "/" + fileName; }

std::string soundProblem(const std::string& file) {
    if (engine::AudioClip::decodes(file)) return "";
    return file + " does not decode as sound (not a sound file, empty, or cut short)";
}

std::optional<std::string> playable(const std::string& fileName, std::string* why) {
    for (const std::string& path : {pathFor(fileName), engine::paths::dataFile(fileName)}) {
        if (!engine::files::exists(path)) continue;
        std::string problem = soundProblem(path);
        if (problem.empty()) return path;
        // Filled only if empty on entry, and possibly set although the second copy plays: look at
        // the return value first.
        if (why && why->empty()) *why = problem;
    }
    return std::nullopt;
}

}  // namespace song_download_folder
