/*
 * Sends each log line to stderr, an open file and every live capture, as the settings allow. All
 * of this hangs on one shared state behind one mutex; the level helpers and write meet there, and
 * the setters change it under the same lock. Errors written while no capture is registered are
 * counted, and the newest texts kept for later questions.
 */
#include "engine/Log.h"

#include "engine/Files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace engine {
namespace {
struct LogState {
    // Not recursive: code that holds it must not call the log functions, which would lock it
    // again.
    std::mutex mutex;
    bool toStderr = true;
    bool verbose = false;
    std::ofstream file;
    std::string path;
    size_t fileBytes = 0;  // what the open file holds
    size_t fileLimit = log::kDefaultFileLimit;
    std::vector<LogCapture*> captures;
    size_t uncaptured = 0;
    std::vector<std::string> latestUncaptured;  // at most kKeptUncaptured
};
constexpr size_t kKeptUncaptured = 16;

// Opens s.path for appending, first moving a file over the limit to <path>.1. Caller holds the lock.
bool openFile(LogState& s) {
    if (s.file.is_open()) s.file.close();
    s.file.clear();
    s.fileBytes = static_cast<size_t>(files::rotateWhenOver(s.path, s.fileLimit));
    s.file.open(s.path, std::ios::app);
    return s.file.is_open();
}
LogState& state() {
    // Built on first use, so logging works even from another file's static initialiser.
    static LogState s;
    return s;
}
const char* levelWord(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStderr && (level != LogLevel::Info || s.verbose)) {
        std::cerr << text << '\n';
    }
    if (s.file.is_open()) {
        s.file << levelWord(level) << ": " << text << '\n';
        s.file.flush();
        // The 3 covers the colon, the space and the newline: "warning: low" counts 7 + 3 + 3 = 13
        // bytes.
        s.fileBytes += std::char_traits<char>::length(levelWord(level)) + 3 + text.size();
        if (s.fileBytes > s.fileLimit) openFile(s);
    }
    for (LogCapture* c : s.captures) {
        // Lock order is the shared state first, then the capture; the capture's readers take only
        // their own mutex, so the two cannot deadlock.
        std::lock_guard inner(c->mutex_);
        c->lines_.push_back({level, std::string(text)});
    }
    if (level == LogLevel::Error && s.captures.empty()) {
        ++s.uncaptured;
        if (s.latestUncaptured.size() == kKeptUncaptured) s.latestUncaptured.erase(s.latestUncaptured.begin());
        s.latestUncaptured.emplace_back(text);
    }
}
size_t uncapturedErrorCount() {
    std::lock_guard lock(state().mutex);
    return state().uncaptured;
}
std::vector<std::string> uncapturedErrorsSince(size_t count) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // The inner min keeps the unsigned subtraction from wrapping when count is too large. With 20
    // errors so far, count 17 gives the last 3, while count 0 gives 16, as older texts are
    // dropped.
    const size_t n = std::min(s.uncaptured - std::min(count, s.uncaptured), s.latestUncaptured.size());
    return {s.latestUncaptured.end() - static_cast<std::ptrdiff_t>(n), s.latestUncaptured.end()};
}
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

void setStderrEnabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().toStderr = enabled;
}
void setVerbose(bool verbose) {
    std::lock_guard lock(state().mutex);
    state().verbose = verbose;
}
bool verbose() {
    std::lock_guard lock(state().mutex);
    return state().verbose;
}
bool setFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    // Drops error flags left by an earlier failed open or write.
    s.file.clear();
    s.path = path;
    if (path.empty()) return true;
    return openFile(s);
}
void setFileLimit(size_t bytes) {
    std::lock_guard lock(state().mutex);
    // An open file is measured against the new limit after the next line is written.
    state().fileLimit = bytes;
}
}  // namespace log

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}
LogCapture::~LogCapture() {
    // Waits for a write in progress, so that none is still adding to this capture when its members
    // go.
    std::lock_guard lock(state().mutex);
    auto& v = state().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
std::vector<std::string> LogCapture::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
size_t LogCapture::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    // Matches the whole text of a line at any level, not a part of it.
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const LogLine& l) { return l.text == text; }));
}
void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
