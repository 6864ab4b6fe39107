// A behaviour: a component with the engine's hooks, timed routines and named calls.
//
// Hook order: onCreate when the behaviour comes to life (added to a live object, instantiated, or
// its scene loaded — a whole scene's onCreate hooks run before any of its onStart hooks); onEnable
// after it and on every re-activation; onStart once, before its first step; then each frame
// onFixedUpdate (before each physics step), onUpdate, onLateUpdate; onDisable when it or its
// object goes inactive; onDestroy last. An inactive object's behaviours get no steps.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/TimedCalls.h"

namespace engine {

class Collider2D;

class Behaviour : public Component {
public:
    ~Behaviour() override;

    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // The step hooks a behaviour leaves alone mark themselves when first called, and the world
    // stops calling them: a road of thousands of pieces costs a frame nothing. An override does
    // not call these.
    virtual void onUpdate() { skipsHooks_ |= kSkipsUpdate; }
    virtual void onFixedUpdate() { skipsHooks_ |= kSkipsFixedUpdate; }
    virtual void onLateUpdate() { skipsHooks_ |= kSkipsLateUpdate; }
    virtual void onDestroy() {}
    // Physics contacts, delivered after the physics step that produced them.
    virtual void onTriggerEnter(Collider2D& other) {}
    virtual void onTriggerExit(Collider2D& other) {}
    virtual void onCollisionEnter(Collider2D& other) {}
    virtual void onCollisionExit(Collider2D& other) {}

    // Timed routines owned by this behaviour. Starting one on an inactive object logs a warning
    // and starts nothing (the routine could never run).
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(const RoutineHandle& h);
    void stopAllRoutines();

    // Scheduled named calls. Names are registered once (usually in onCreate); invoking an
    // unregistered name logs a warning and schedules nothing.
    void registerCall(std::string name, std::function<void()> fn);
    void invoke(std::string_view name, float delaySeconds);
    void invokeRepeating(std::string_view name, float delay, float interval);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;
    bool isInvoking() const;

    bool started() const { return started_; }
    bool created() const { return created_; }

protected:
    void onEnabledChanged(bool now) override;

private:
    void scheduleCall(std::string_view name, float delay, float interval, bool repeating);

    friend class World;
    friend class GameObject;
    friend class RoutineScheduler;

    std::map<std::string, std::function<void()>, std::less<>> calls_;
    size_t slot_ = static_cast<size_t>(-1);  // index in the world's stepping list
    int routineCount_ = 0;
    bool created_ = false;     // onCreate ran
    bool enableCalled_ = false;  // onEnable ran and onDisable not since
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    static constexpr uint8_t kSkipsFixedUpdate = 1, kSkipsUpdate = 2, kSkipsLateUpdate = 4;
    uint8_t skipsHooks_ = 0;
};

}  // namespace engine
