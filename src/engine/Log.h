// Diagnostic log at three levels. Lines are plain text (no stamps, no prefixes in the game's
// words); they go to the data folder's log file once it is known, and warnings and errors also to
// stderr (info lines too when verbose: a player's terminal stays quiet). Tests capture them.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// stderr echo of warnings and errors is on by default; headless commands that print JSON keep
// stdout clean either way.
void setStderrEnabled(bool enabled);
// Info lines echoed on stderr as well (`--verbose`); off by default.
void setVerbose(bool verbose);
bool verbose();
// Appends every later line to this file (the data folder's log). Empty path turns it off.
// False when the file cannot be opened (logging to it is then off). The file is kept under a
// size limit: once it holds more (when opened, or while lines are written) it becomes
// <path>.1, replacing the one before, and a fresh file is started, so the log never takes more
// than about twice the limit on disk however long the game runs.
bool setFile(const std::string& path);
constexpr size_t kDefaultFileLimit = 8u << 20;
void setFileLimit(size_t bytes);  // kDefaultFileLimit unless changed (tests)

// Errors logged while no LogCapture was open, counted since the program started; the latest
// ones' texts are kept (tests fail on an error nobody was watching for).
size_t uncapturedErrorCount();
std::vector<std::string> uncapturedErrorsSince(size_t count);
}  // namespace log

// Collects every line written while it lives; for tests. An error logged while one is open is
// one the test looks for.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;
    void clear();

private:
    friend void log::write(LogLevel, std::string_view);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
