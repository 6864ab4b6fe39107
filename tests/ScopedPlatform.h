// A platform of a test's own choosing (a sound device on its loopback, or none at all), installed
// for the test's scope before it makes its worlds, and the test's own put back afterwards. The
// worlds made meanwhile run on it; nothing swaps a piece of a platform a world runs on.
#pragma once
#include <memory>
#include <utility>

#include "app/HeadlessPlatform.h"
#include "engine/AudioBackend.h"
#include "engine/Platform.h"
#include "engine/ProgramServices.h"

class ScopedPlatform {
public:
    // None: worlds made meanwhile have no platform.
    explicit ScopedPlatform(std::unique_ptr<engine::Platform> platform) : platform_(std::move(platform)) {
        engine::ProgramServices services = engine::installedPieces();
        services.platform = platform_.get();
        before_ = engine::installProgram(services);
    }
    ~ScopedPlatform() { engine::installProgram(before_); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    // The headless platform with this sound backend in place of its own.
    static std::unique_ptr<engine::Platform> headlessWithSound(std::unique_ptr<engine::AudioBackend> sound) {
        auto p = app::headlessPlatform();
        p->audio = std::move(sound);
        return p;
    }

private:
    std::unique_ptr<engine::Platform> platform_;
    engine::ProgramServices before_;
};
