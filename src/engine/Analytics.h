// The local analytics layer of a world (World::analytics()): every event the game's analytics fronts send is recorded here, in
// memory (tests read it) and, while the setting `analytics.logFile` is on (default on), appended
// to events.jsonl in the data folder, one JSON object per line:
//   {"time": 12.5, "front": "MyCloudAnalytics", "name": "game_start", "params": {"score": 3}}
// "time" is the frame loop's unscaled seconds since start; "params" only when there are any.
// Nothing leaves the machine.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings;

struct AnalyticsEvent {
    double time = 0;
    std::string front;
    std::string name;
    std::map<std::string, int64_t> params;
};

class Analytics {
public:
    // `clock` gives the event times (a world's unscaled seconds); `settings` decides whether the
    // log file is kept. Both outlive the Analytics.
    Analytics(const Settings& settings, std::function<double()> clock);

    void record(std::string_view front, std::string_view name, std::map<std::string, int64_t> params = {});

    // The events kept in memory: the latest ones, at most kKeptEvents (once full, the older half
    // goes), so a long session does not grow without end. The log file keeps every one.
    static constexpr size_t kKeptEvents = 10000;
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    // The names recorded from one front, in order.
    std::vector<std::string> names(std::string_view front) const;
    void clear() { events_.clear(); }

    // Where the log file goes: events.jsonl in the data folder. It is kept under a size limit the
    // way the log is (over it, it becomes events.jsonl.1 and a fresh file starts).
    static std::string logFilePath();
    static constexpr size_t kDefaultFileLimit = 8u << 20;
    void setFileLimit(size_t bytes) { fileLimit_ = bytes; }  // tests

private:
    void append(const AnalyticsEvent& event);

    const Settings& settings_;
    std::function<double()> clock_;
    std::vector<AnalyticsEvent> events_;
    std::string failedPath_;  // warn once per path that cannot be written
    size_t fileLimit_ = kDefaultFileLimit;
};

}  // namespace engine
