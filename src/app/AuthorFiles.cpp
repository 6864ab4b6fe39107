/*
 * Loads a level author's files in layers: readAuthorRoad uses readBeatTimes for the beats, and
 * both get their text from readAuthorFile. File and beat-list errors are turned into a
 * CommandFailure with status 1 that starts with the command's name.
 */
#include "app/AuthorFiles.h"

#include <filesystem>

#include "app/Command.h"
#include "autoplay/LevelRun.h"
#include "engine/Files.h"
#include "track/BeatList.h"

namespace app {

std::string readAuthorFile(const std::string& command, const std::string& path, const char* what) {
    // A folder opens like an empty file; say what it is instead.
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as no folder,
    // and the read below reports it.
    if (std::filesystem::is_directory(path, ec))
        throw CommandFailure(1, command + ": the " + what + " file " + path + " is a folder");
    // Only FileError is caught, so the "no such file" failure thrown inside passes through with
    // its own wording.
    try {
        auto text = engine::files::readWhole(path, kMaxAuthorFileBytes);
        if (!text) throw CommandFailure(1, command + ": cannot read the " + what + " file " + path + ": no such file");
        return std::move(*text);
    } catch (const engine::FileError& e) {
        throw CommandFailure(1, command + ": the " + what + " file: " + e.what());
    }
}

std::vector<float> readBeatTimes(const std::string& command, const std::string& path) {
    const std::string text = readAuthorFile(command, path, "beats");
    try {
        return readBeatList(text);
    } catch (const BeatListError& e) {
        throw CommandFailure(1, command + ": " + path + " " + e.what());
    }
}

void readAuthorRoad(const std::string& command, const std::string& layoutFile, const std::string& beatsFile,
                    LevelRunOptions& run) {
    run.layoutText = readAuthorFile(command, layoutFile, "layout");
    run.beats = readBeatTimes(command, beatsFile);
    if (run.beats.empty()) throw CommandFailure(1, command + ": " + beatsFile + " holds no beat times");
}

}  // namespace app
