// Every setting the program reads, one row each. Declare a new key here (key, type, default,
// range or choices; secret for anything that must stay out of logs) before reading it: start-up
// checks every value given against this table and warns about keys it does not hold.
#include <array>

#include <cstdlib>
#include <string>

#include "engine/CalendarDate.h"
#include "engine/HttpClient.h"
#include "engine/SettingDefinition.h"
#include "engine/Time.h"

namespace engine {
namespace {

using T = SettingType;

const char* hexSalt(std::string_view v) {
    bool ok = !v.empty() && v.size() % 2 == 0;
    for (char c : v) ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    return ok ? nullptr : "an even number of hexadecimal digits, at least two";
}

const char* isoDate(std::string_view v) {
    return CalendarDate::parseIso(v) ? nullptr : "a date as yyyy-mm-dd";
}

const char* httpsOrLoopback(std::string_view v) {
    std::string url(v);
    return url.rfind("https://", 0) == 0 || HttpClient::isLoopbackHttp(url + "/")
               ? nullptr
               : "an https:// URL, or an http:// one on a loopback address";
}

// Empty (no position), or "latitude,longitude" in degrees.
const char* latLon(std::string_view v) {
    if (v.empty()) return nullptr;
    std::string s(v);
    const char* start = s.c_str();
    char* end = nullptr;
    double lat = std::strtod(start, &end);
    bool ok = end != start && *end == ',';
    if (ok) {
        const char* second = end + 1;
        double lon = std::strtod(second, &end);
        ok = end != second && *end == '\0' && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
    }
    return ok ? nullptr : "empty, or \"latitude,longitude\" in degrees";
}

// A folder given at all must be named: an empty value would quietly mean the default folder,
// and a copy meant to keep its data apart would share the player's.
const char* namedFolder(std::string_view v) { return v.empty() ? "a folder's path (leave it unset for the default)" : nullptr; }

const SettingDefinition kDefinitions[] = {
    // Files and folders.
    {.key = "data.folder", .type = T::String, .check = namedFolder},
    {.key = "assets.folder", .type = T::String},

    // Engine.
    {.key = "random.seed", .type = T::Int},
    {.key = "calendar.today", .type = T::String, .check = isoDate},
    {.key = "physics.step", .type = T::Number, .defaultValue = "0.02", .min = Time::kMinFixedStep,
     .max = Time::kMaxFixedStep},
    {.key = "physics.levelStep", .type = T::Number, .defaultValue = "0.004166666666666667",
     .min = Time::kMinFixedStep, .max = Time::kMaxFixedStep},
    {.key = "window.width", .type = T::Int, .defaultValue = "540", .min = 1, .max = 16384},
    {.key = "window.height", .type = T::Int, .defaultValue = "960", .min = 1, .max = 16384},
    // Pixels per window point where the platform leaves scaling to the program (X11); 0 takes the
    // desktop's (GDK_SCALE, QT_SCALE_FACTOR).
    {.key = "window.scale", .type = T::Number, .defaultValue = "0", .min = 0, .max = 8},
    // How late the player hears the sound (and sees the frame), in milliseconds, as the
    // calibration measures it; the song clock reads that much earlier.
    {.key = "audio.offsetMs", .type = T::Number, .defaultValue = "0", .min = -500, .max = 500},
    // A file that the sound device backend writes every started sound to as it closes (checking
    // a recording against what the game played).
    {.key = "audio.traceFile", .type = T::String},
    // The run's speed-up raises the song's tempo and keeps its pitch (time-stretched); off, it
    // raises both, as a faster tape would.
    {.key = "audio.keepPitch", .type = T::Bool, .defaultValue = "true"},
    // The songs and menu music, and every other sound, each as a share of full volume.
    {.key = "audio.musicVolume", .type = T::Number, .defaultValue = "1", .min = 0, .max = 1},
    {.key = "audio.effectsVolume", .type = T::Number, .defaultValue = "1", .min = 0, .max = 1},
    // Each coin eaten sounds a chime on its beat.
    {.key = "audio.coinSound", .type = T::Bool, .defaultValue = "true"},
    // The folder of the DejaVu faces the window draws its text with.
    {.key = "window.fontFolder", .type = T::String, .defaultValue = "/usr/share/fonts/truetype/dejavu"},
    // Early / late marks beside each coin eaten off its beat.
    {.key = "hud.timingMarks", .type = T::Bool, .defaultValue = "true"},
    // Comfort: no camera shake, no flashing, gentler transitions; and every text drawn larger.
    {.key = "ui.reducedMotion", .type = T::Bool, .defaultValue = "false"},
    {.key = "ui.textScale", .type = T::Number, .defaultValue = "1", .min = 1, .max = 1.5},
    {.key = "analytics.logFile", .type = T::Bool, .defaultValue = "true"},
    // A gentler game: the hold and release marks on every level, wider release grades, no bests.
    {.key = "play.assist", .type = T::Bool, .defaultValue = "false"},
    // A see-through car drives the level's best run beside the player's.
    {.key = "play.ghost", .type = T::Bool, .defaultValue = "true"},

    // Accounts and keys.
    {.key = "content.passPhrase", .type = T::String, .secret = true},
    {.key = "content.salt", .type = T::String, .secret = true, .check = hexSalt},
    {.key = "ads.gameId", .type = T::String, .secret = true},
    {.key = "ads.appId", .type = T::String, .secret = true},
    {.key = "ads.adInterstitialId", .type = T::String, .secret = true},
    {.key = "ads.adRewardId", .type = T::String, .secret = true},
    {.key = "crosspromo.iosSecretKey", .type = T::String, .secret = true},
    {.key = "crosspromo.androidSecretKey", .type = T::String, .secret = true},
    {.key = "crosspromo.isShowLog", .type = T::Bool, .defaultValue = "true"},
    {.key = "crosspromo.geocodeUrl", .type = T::String, .defaultValue = "https://maps.googleapis.com",
     .check = httpsOrLoopback},
    {.key = "app.bundleIdentifier", .type = T::String, .defaultValue = "org.beatsling.game"},
    {.key = "app.productName", .type = T::String, .defaultValue = "beatsling"},

    // Simulated platform services.
    {.key = "ads.sim.a.fill", .type = T::Bool, .defaultValue = "true"},
    {.key = "ads.sim.b.fill", .type = T::Bool, .defaultValue = "false"},
    {.key = "ads.sim.c.fill", .type = T::Bool, .defaultValue = "false"},
    {.key = "ads.sim.b.supported", .type = T::Bool, .defaultValue = "true"},
    {.key = "ads.sim.a.loadSeconds", .type = T::Number, .defaultValue = "1", .min = 0, .max = 3600},
    {.key = "ads.sim.b.loadSeconds", .type = T::Number, .defaultValue = "1", .min = 0, .max = 3600},
    {.key = "ads.sim.c.loadSeconds", .type = T::Number, .defaultValue = "1", .min = 0, .max = 3600},
    {.key = "ads.sim.a.shownSeconds", .type = T::Number, .defaultValue = "5", .min = 0, .max = 3600},
    {.key = "ads.sim.b.shownSeconds", .type = T::Number, .defaultValue = "5", .min = 0, .max = 3600},
    {.key = "ads.sim.c.shownSeconds", .type = T::Number, .defaultValue = "5", .min = 0, .max = 3600},
    {.key = "ads.sim.a.outcome", .type = T::String, .defaultValue = "finished",
     .choices = "finished|skipped|failed|closed"},
    {.key = "ads.sim.b.outcome", .type = T::String, .defaultValue = "finished",
     .choices = "finished|skipped|failed|closed"},
    {.key = "ads.sim.c.outcome", .type = T::String, .defaultValue = "finished",
     .choices = "finished|skipped|failed|closed"},
    {.key = "appEvents.sim.initSeconds", .type = T::Number, .defaultValue = "0.5", .min = 0, .max = 3600},
    {.key = "appEvents.sim.initSucceeds", .type = T::Bool, .defaultValue = "true"},
    {.key = "device.sim.advertisingId", .type = T::String},
    {.key = "location.sim.position", .type = T::String, .check = latLon},
    {.key = "location.sim.startSeconds", .type = T::Number, .defaultValue = "1", .min = 0, .max = 3600},

    // Song downloads: where the level list's links point (the local song server by default), the
    // most a song may weigh and the longest a download may take in all.
    {.key = "songs.baseUrl", .type = T::String, .defaultValue = "http://127.0.0.1:8765"},
    {.key = "songs.maxBytes", .type = T::Int, .defaultValue = "67108864", .min = 1, .max = 4294967296.0},
    {.key = "songs.timeoutSeconds", .type = T::Number, .defaultValue = "120", .min = 0.01, .max = 86400},

    // Testing aids.
    // How long the headless sound backend takes to start a sound (a real device's latency).
    {.key = "audio.sim.startLatencyMs", .type = T::Number, .defaultValue = "0", .min = 0, .max = 1000},
    {.key = "play.speedStepsBeforeStart", .type = T::Int, .defaultValue = "0", .min = 0, .max = 1000},
};

}  // namespace

std::span<const SettingDefinition> settingDefinitions() { return kDefinitions; }

}  // namespace engine
