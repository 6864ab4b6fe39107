/*
 * Gathers facts about the host and the application once, in the constructor, and answers requests
 * for the advertising identifier later. A request only joins waiting_; deliver answers the whole
 * queue from the setting as it stands at that moment.
 */
#include "engine/sim/SimDeviceServices.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <utility>

#include "engine/HostResolver.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine::sim {
namespace {

// A file that cannot be opened gives an empty string, as getline then leaves the line empty.
std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The first variable that is set and not empty wins, in the order POSIX gives them; an empty one
// counts as unset.
std::string localeName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "";
}

}  // namespace

std::string SimDeviceServices::languageName(const std::string& locale) {
    static const std::pair<const char*, const char*> names[] = {
        {"ar", "Arabic"},     {"zh", "Chinese"},    {"cs", "Czech"},    {"da", "Danish"},     {"nl", "Dutch"},
        {"en", "English"},    {"fi", "Finnish"},    {"fr", "French"},   {"de", "German"},     {"el", "Greek"},
        {"he", "Hebrew"},     {"hu", "Hungarian"},  {"id", "Indonesian"}, {"it", "Italian"},  {"ja", "Japanese"},
        {"ko", "Korean"},     {"nb", "Norwegian"},  {"pl", "Polish"},   {"pt", "Portuguese"}, {"ro", "Romanian"},
        {"ru", "Russian"},    {"es", "Spanish"},    {"sv", "Swedish"},  {"th", "Thai"},       {"tr", "Turkish"},
        {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
    };
    if (locale == "C" || locale == "POSIX") return "English";
    // Without a separator find_first_of gives npos and the whole string is the code, so "fr" and
    // "fr_CA.UTF-8" both find French. An empty locale matches no entry and ends as "Unknown".
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    for (auto& [c, name] : names)
        if (code == c) return name;
    return "Unknown";
}

SimDeviceServices::SimDeviceServices(const Settings& settings) : settings_(settings) {
    // Zeroed first, so the fields read below are empty strings if uname fails.
    utsname u{};
    ::uname(&u);
    info_.deviceIdentifier = firstLine("/etc/machine-id");
    info_.deviceName = SystemHostResolver().hostName();
    info_.deviceModel = u.machine;
    info_.deviceType = "Desktop";
    info_.operatingSystem = std::string(u.sysname) + " " + u.release;
    info_.systemLanguage = languageName(localeName());
    const Settings& s = settings_;
    info_.bundleIdentifier = s.getString("app.bundleIdentifier", "org.beatsling.game");
    info_.productName = s.getString("app.productName", "beatsling");
    info_.version = BEATSLING_VERSION;
    info_.isIOS = false;
}

// The answer never runs inside this call, so a caller can finish its own setup first.
bool SimDeviceServices::requestAdvertisingIdentifier(std::function<void(const AdvertisingIdAnswer&)> answer) {
    waiting_.push_back(std::move(answer));
    return true;
}

void SimDeviceServices::deliver() {
    if (waiting_.empty()) return;
    AdvertisingIdAnswer a;
    a.advertisingId = settings_.getString("device.sim.advertisingId", "");
    a.trackingEnabled = !a.advertisingId.empty();
    if (a.advertisingId.empty()) a.error = "no advertising identifier on this device";
    // Moving the queue out lets an answer ask again: the new request waits for the next deliver
    // instead of changing the list being walked.
    auto batch = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : batch) {
        if (!fn) continue;
        // One answer that throws is logged and the rest of the batch still gets theirs.
        try {
            fn(a);
        } catch (const std::exception& e) {
            log::error(std::string("advertising identifier answer: ") + e.what());
        }
    }
}

}  // namespace engine::sim
