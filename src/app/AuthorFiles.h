// The files a level author hands to the commands: a layout text and a beat list (one beat time in
// seconds per line, ascending; blank lines are passed over). Errors name the command, the file
// and, for a beat, the line. Only regular files up to kMaxAuthorFileBytes are read, and no beat
// may lie past kMaxSongSeconds (track/BeatList.h).
#pragma once
#include <string>
#include <vector>

struct LevelRunOptions;

namespace app {

// A layout or beat list is text a person writes: far below this.
constexpr size_t kMaxAuthorFileBytes = 4u << 20;

std::string readAuthorFile(const std::string& command, const std::string& path, const char* what);
std::vector<float> readBeatTimes(const std::string& command, const std::string& path);
// The author's road (--layout, --beats) into the run's options; a beat list without beats is refused.
void readAuthorRoad(const std::string& command, const std::string& layoutFile, const std::string& beatsFile,
                    LevelRunOptions& run);

}  // namespace app
