/*
 * Stamps each event with the clock, writes it to the log file as one JSON line if the setting
 * allows, then keeps it in memory. Failure to write is only warned about, so the in-memory list
 * still gets the event.
 */
#include "engine/Analytics.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"

namespace engine {

Analytics::Analytics(const Settings& settings, std::function<double()> clock)
    : settings_(settings), clock_(std::move(clock)) {}

std::string Analytics::logFilePath() { return paths::dataFile("events.jsonl"); }

void Analytics::record(std::string_view front, std::string_view name, std::map<std::string, int64_t> params) {
    AnalyticsEvent event{clock_ ? clock_() : 0.0, std::string(front), std::string(name), std::move(params)};
    // Must come before the push_back below, which moves the event's strings and parameters away.
    if (settings_.getBool("analytics.logFile", true)) append(event);
    // With 10000 events held, the oldest 5000 go first, so the new one makes 5001; erasing in bulk
    // avoids shifting the vector on each call.
    if (events_.size() >= kKeptEvents) events_.erase(events_.begin(), events_.begin() + kKeptEvents / 2);
    events_.push_back(std::move(event));
}

std::vector<std::string> Analytics::names(std::string_view front) const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.front == front) out.push_back(e.name);
    return out;
}

void Analytics::append(const AnalyticsEvent& event) {
    nlohmann::json line = {{"time", event.time}, {"front", event.front}, {"name", event.name}};
    if (!event.params.empty()) line["params"] = event.params;
    // Event names come from the game, but a stray byte must not cost the whole line.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::string path;
    try {
        path = logFilePath();
    } catch (const PathError& e) {
        // failedPath_ holds the last failure, either this error text or an unwritable path, so a
        // repeat stays silent.
        if (failedPath_ != e.what()) {
            failedPath_ = e.what();
            log::warning(std::string("analytics: no log file: ") + e.what());
        }
        return;
    }
    files::rotateWhenOver(path, fileLimit_);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) out << text << '\n';
    // Flushing pushes buffered text out now, so a failed write shows in the check below.
    out.flush();
    if (!out) {
        if (failedPath_ != path) {
            failedPath_ = path;
            log::warning("analytics: cannot append to " + path + ": " + std::strerror(errno));
        }
        return;
    }
    // A success re-arms the warning.
    failedPath_.clear();
}

}  // namespace engine
