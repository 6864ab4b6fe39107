#include "engine/Time.h"

#include <sstream>

#include <string>

#include "engine/Log.h"

namespace engine {
namespace {
// Readable before any world exists (and after the last one ends): values of a world at rest.
Time::State g_idle;
Time::State* g_current = &g_idle;

// The idle values are read by everyone while no world exists: a change made then would outlive
// the worlds it was meant for, so it is refused.
bool refusedWithoutWorld(const char* what) {
    if (g_current != &g_idle) return false;
    log::error(std::string(what) + " set with no world; ignored");
    return true;
}
}  // namespace

Time::State& Time::state() { return *g_current; }
void Time::setCurrent(State* s) { g_current = s ? s : &g_idle; }

float Time::deltaTime() { return g_current->inFixedStep ? g_current->fixedDeltaTime : g_current->deltaTime; }
float Time::unscaledDeltaTime() { return g_current->unscaledDeltaTime; }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return g_current->inFixedStep ? g_current->fixedTime : g_current->time; }
float Time::unscaledTime() { return static_cast<float>(g_current->unscaledTime); }
double Time::unscaledTimeAsDouble() { return g_current->unscaledTime; }
uint64_t Time::frameCount() { return g_current->frameCount; }
float Time::timeScale() { return g_current->timeScale; }
void Time::setTimeScale(float scale) {
    if (refusedWithoutWorld("Time scale")) return;
    if (!(scale >= 0.0f)) {
        log::error("Time scale must be 0 or more, not " + std::to_string(scale) + "; kept " +
                   std::to_string(g_current->timeScale));
        return;
    }
    g_current->timeScale = scale;
}
float Time::fixedDeltaTime() { return g_current->fixedDeltaTime; }
void Time::setFixedDeltaTime(float step) {
    if (refusedWithoutWorld("Fixed time step")) return;
    if (!(step >= static_cast<float>(kMinFixedStep) && step <= static_cast<float>(kMaxFixedStep))) {
        std::ostringstream m;
        m << "Fixed time step must be from " << kMinFixedStep << " to " << kMaxFixedStep << " seconds, not " << step;
        log::error(m.str());
        return;
    }
    g_current->fixedDeltaTime = step;
}
float Time::fixedTime() { return static_cast<float>(g_current->fixedTime); }
bool Time::inFixedStep() { return g_current->inFixedStep; }
double Time::momentTime() {
    const State& s = *g_current;
    if (s.atPhysics) return s.fixedTime;
    if (!s.inFixedStep) return s.time;
    return s.fixedTime - (1.0 - s.stepShare) * s.fixedDeltaTime;
}
double Time::unscaledNow() {
    const State& s = *g_current;
    if (!s.inFixedStep && !s.atPhysics) return s.unscaledTime;
    // Game time runs at the time scale through the frame; a moment before the frame's start (the
    // bodies of a frame that ran no step, or a contact early in a step begun in the last frame)
    // is reckoned back at the same rate.
    double span = s.time - s.prevTime;
    if (span <= 0) return s.unscaledTime;
    return s.prevUnscaledTime + (s.unscaledTime - s.prevUnscaledTime) * (momentTime() - s.prevTime) / span;
}
float Time::frameFraction() {
    const State& s = *g_current;
    if (!s.inFixedStep) return 1.0f;
    double span = s.time - s.prevTime;
    if (span <= 0) return 1.0f;
    double f = (momentTime() - s.prevTime) / span;
    return static_cast<float>(f < 0 ? 0 : (f > 1 ? 1 : f));
}
int Time::targetFrameRate() { return g_current->targetFrameRate; }
void Time::setTargetFrameRate(int fps) {
    if (refusedWithoutWorld("Target frame rate")) return;
    g_current->targetFrameRate = fps;
}

}  // namespace engine
