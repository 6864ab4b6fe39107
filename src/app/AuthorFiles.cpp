#include "app/AuthorFiles.h"

#include "autoplay/HeadlessRun.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "app/Command.h"
#include "autoplay/HeadlessRun.h"
#include "engine/Files.h"
#include "engine/QuotedText.h"

namespace app {

std::string readAuthorFile(const std::string& command, const std::string& path, const char* what) {
    // A folder opens like an empty file; say what it is instead.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw CommandFailure(1, command + ": the " + what + " file " + path + " is a folder");
    try {
        auto text = engine::files::readWhole(path, kMaxAuthorFileBytes);
        if (!text) throw CommandFailure(1, command + ": cannot read the " + what + " file " + path + ": no such file");
        return std::move(*text);
    } catch (const engine::FileError& e) {
        throw CommandFailure(1, command + ": the " + what + " file: " + e.what());
    }
}

std::vector<float> readBeatTimes(const std::string& command, const std::string& path) {
    std::istringstream lines(readAuthorFile(command, path, "beats"));
    std::vector<float> beats;
    std::string line, previous;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        size_t begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos) continue;
        size_t end = line.find_last_not_of(" \t\r") + 1;
        std::string_view word(line.data() + begin, end - begin);
        float value = 0;
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        std::string where = command + ": " + path + " line " + std::to_string(number) + ": ";
        // A beat is a moment of the song: never before its start.
        if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value) || value < 0)
            throw CommandFailure(1, where + engine::quotedExcerpt(word) + " is not a beat time in seconds");
        if (value > kMaxSongSeconds)
            throw CommandFailure(1, where + "the beat at " + engine::quotedExcerpt(word) + " s is past the longest song (" +
                                        std::to_string(static_cast<int>(kMaxSongSeconds)) + " s)");
        if (!beats.empty() && !(value > beats.back()))
            throw CommandFailure(1, where + "the beats are not ascending (" + engine::quotedExcerpt(word) +
                                        " comes after " + previous + ")");
        beats.push_back(value);
        previous = word;
    }
    return beats;
}

void readAuthorRoad(const std::string& command, const std::string& layoutFile, const std::string& beatsFile,
                    HeadlessRunOptions& run) {
    run.layoutText = readAuthorFile(command, layoutFile, "layout");
    run.beats = readBeatTimes(command, beatsFile);
    if (run.beats.empty()) throw CommandFailure(1, command + ": " + beatsFile + " holds no beat times");
}

}  // namespace app
