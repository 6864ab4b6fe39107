// `beatsling sync-report [--seconds S]`: what a bug report about timing needs, as `key: value`
// lines: the sound device and its reported latency, how steady the song clock runs over a click
// track (S seconds, default 10, in real time), the offsets, and the last tight runs' median
// release errors. Reads the store and the settings only; writes nothing.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Command.h"
#include "app/HeadlessPlatform.h"
#include "app/SoundDevice.h"
#include "autoplay/LevelRun.h"
#include "common/ProgressKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/PreferenceStore.h"
#include "engine/ProgramServices.h"
#include "engine/Settings.h"
#include "engine/Startup.h"
#include "engine/World.h"
#include "music/ClockSteadiness.h"
#include "run/OffsetFollower.h"

namespace {

std::string ms(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v + 0.0);  // never "-0.00"
    return buf;
}

// Plays a click track through the real device in a world of its own, pairs wall time with song
// time on each frame, and prints the report once that world is gone. The run takes about half a
// second longer than asked.
int runSyncReport(double seconds) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!(seconds >= 1 && seconds <= 600)) throw app::CommandFailure(2, "beatsling sync-report: --seconds must be 1 to 600");
    engine::startup(engine::StartupMode::ReadOnly);
    engine::Settings& settings = engine::Settings::get();
    std::unique_ptr<engine::Platform> platform = app::headlessPlatform();
    std::unique_ptr<engine::openal::OpenALAudio> device = app::soundDevice(settings);
    // The platform takes ownership of the device on the next line, so this plain pointer is what
    // remains for asking about name and latency. It stays valid while the platform lives, which is
    // to the end of the function.
    engine::openal::OpenALAudio* sound = device.get();
    platform->audio = std::move(device);
    engine::ProgramServices program = engine::installedProgram();
    // A borrowed pointer: the platform is declared before the world, so it outlives everything
    // that reaches it through the program.
    program.platform = platform.get();
    std::vector<ClockRead> reads;
    std::string name;
    // A negative latency means "not reported" further down. It keeps this value when there is no
    // device.
    double latencyMs = -1, periodMs = 0;
    {
        // The block ends the world before the figures are worked out, so whatever is wanted from
        // the device is copied out inside it.
        engine::World world(program);
        // Clicks at 120 a minute for the whole time, and a little more.
        std::vector<float> beats;
        // With 10 seconds the clicks fall at 0.5, 1.0 and so on to 10.5, which is when the loop
        // below stops. Half seconds are exact in binary, so the running sum gathers no rounding
        // error.
        for (double t = 0.5; t < seconds + 1; t += 0.5) beats.push_back(static_cast<float>(t));
        auto& clicks = world.createObject("SyncClicks").addComponent<engine::AudioSource>();
        clicks.setClip(makeClickTrack("sync-clicks", beats));
        clicks.play();
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        while (true) {
            // About 60 frames a second. The next wake-up counts from the last real one, so a late
            // frame moves the following ones back instead of causing a burst to catch up.
            std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
            const auto now = Clock::now();
            world.step(std::chrono::duration<float>(now - last).count());
            last = now;
            // The clock is read again after the step, right beside the song time. Using the time
            // from before the step would count the step's own duration as an error of the song
            // clock.
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            // The first half second: the device fills its queue and the clock settles.
            if (wall >= 0.5) reads.push_back({wall, clicks.timeAsDouble()});
            // Reads start at 0.5, so stopping at seconds + 0.5 leaves the full length asked for:
            // 0.5 to 10.5 for the default.
            if (wall >= seconds + 0.5) break;
        }
        clicks.stop();
        if (sound && sound->hasDevice()) {
            name = sound->deviceName();
            latencyMs = sound->reportedLatencyMs();
            periodMs = sound->mixingPeriodMs();
        }
    }
    const ClockSteadiness steady = clockSteadiness(reads);
    auto& store = engine::PreferenceStore::get();
    const std::vector<double> medians = offset_follow::readHistory(store.getString(ProgressKeys::RELEASE_MEDIANS));
    std::string mediansText;
    for (double m : medians) mediansText += (mediansText.empty() ? "" : ", ") + ms(m);
    // Without a device the key stays empty, and the report then prints "none" rather than looking
    // up the bare prefix.
    const std::string deviceKey = name.empty() ? std::string() : ProgressKeys::OFFSET_FOR_DEVICE + name;

    std::cout << "device: " << (name.empty() ? "none (the game runs in time without sound)" : name) << '\n'
              << "latencyMs: " << (latencyMs < 0 ? std::string("not reported") : ms(latencyMs)) << '\n'
              << "mixingPeriodMs: " << (name.empty() ? std::string("none") : ms(periodMs)) << '\n'
              << "clockSeconds: " << ms(steady.seconds) << '\n'
              << "jitterP99Ms: " << ms(steady.jitterP99Ms) << '\n'
              << "driftMs: " << ms(steady.driftMs) << '\n'
              << "audio.offsetMs: " << ms(settings.getNumber("audio.offsetMs")) << '\n'
              << "deviceOffsetMs: "
              << (!deviceKey.empty() && store.hasKey(deviceKey) ? store.getString(deviceKey) : std::string("none")) << '\n'
              << "video.offsetMs: not in this build\n"
              << "releaseMediansMs: " << (mediansText.empty() ? std::string("none yet") : mediansText) << '\n';
    std::cout.flush();
    return 0;
}

app::CommandRegistration registration([](CLI::App& root) {
    // Shared with the callback, because this function returns before the command line is parsed
    // and the value is filled in.
    auto seconds = std::make_shared<double>(10);
    CLI::App* cmd = root.add_subcommand("sync-report", "Print the sound device, clock steadiness and offsets for a bug report");
    cmd->add_option("--seconds", *seconds, "how long to play the click track (default 10)");
    cmd->callback([seconds] { app::commandStatus() = runSyncReport(*seconds); });
});

}  // namespace
