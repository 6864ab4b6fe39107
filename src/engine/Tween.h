// Tweens: timed animations of a value, stepped by the world once per frame (after the routines,
// before the scheduled calls). Two faces share one service:
//
//   engine::tweens().scale(button.transform(), {1.07f, 1.07f, 1}, 0.5f).loops(-1, LoopType::PingPong);
//   engine::tweens().value(*this, Vector2{1, 1}, Vector2{0.9f, 0.9f}, 0.5f, [&](Vector2 v) { ... });
//   engine::tweens().valueByName(*this, "SettingButton", from, to, 0.5f).ease(Ease::Linear);
//   engine::tweens().sequence(*this).appendInterval(0.01f).appendCallback([&] { step(); }).loops(-1);
//
// Every tween belongs to a target object: it ends silently (no completion) once that object, the
// component it animates or its owner is destroyed. Tweens run on game time, so they stand still at
// time scale 0, unless made real-time. The start value of a fluent tween is read when it starts,
// after its delay, so a delayed fade continues from wherever the value stands by then.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/FrameService.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class World;
class TweenService;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, OutBack };
enum class LoopType { Restart, PingPong };

// The eased fraction for a time fraction t in [0, 1].
float evaluateEase(Ease e, float t);

// What a tween belongs to: a component (its object is the target) or an object.
struct TweenOwner {
    TweenOwner(const Component& c) : ref(&c), object(&c.gameObject()) {}  // NOLINT: implicit on purpose
    TweenOwner(const GameObject& o) : ref(&o), object(&o) {}            // NOLINT
    const RefTarget* ref;
    const GameObject* object;
};

// Common controls of tweens and sequences. Setters return the concrete type so calls chain.
class TweenBase : public RefTarget {
public:
    ~TweenBase() override = default;

    // Ends the tween now, without its completion.
    void kill() { killed_ = true; }
    // Not killed, not finished, and everything it belongs to still alive.
    bool isActive() const { return !killed_ && !finished_ && !expired(); }
    const GameObject* targetObject() const { return targetObject_; }
    int completedLoops() const { return completedLoops_; }

protected:
    friend class TweenService;
    TweenBase(TweenOwner owner, const RefTarget* animated);

    bool expired() const { return ownerRef_.expired() || animatedRef_.expired() || objectRef_.expired(); }
    // Advances by this frame's time; true once finished (completion already run).
    virtual bool advance(float dt) = 0;
    void runCompletion(TweenService& service);

    const GameObject* targetObject_;
    AnyRef objectRef_, ownerRef_, animatedRef_;
    const RefTarget* ownerTarget_;
    float delay_ = 0;
    int loops_ = 1;  // -1: endless
    LoopType loopType_ = LoopType::Restart;
    bool realTime_ = false;
    bool killed_ = false;
    bool finished_ = false;
    int completedLoops_ = 0;
    std::function<void()> onComplete_;
    std::string onCompleteName_;
};

// A tween of one value from its start to an end over a duration.
class Tween : public TweenBase {
public:
    // apply(k, start): with start set, read the start value; otherwise set the value at the eased
    // fraction k (0 = start, 1 = end; may leave [0, 1] for overshooting easings).
    using Apply = std::function<void(float k, bool start)>;

    Tween& delay(float seconds) { delay_ = seconds > 0 ? seconds : 0; return *this; }
    Tween& ease(Ease e) { ease_ = e; return *this; }
    // n cycles in all (-1: endless). PingPong plays every second cycle backwards.
    Tween& loops(int n, LoopType type = LoopType::Restart);
    Tween& onComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
    // Calls the owner's tween handler of that name (a no-argument one) at the end; unknown: nothing.
    Tween& onCompleteByName(std::string name) { onCompleteName_ = std::move(name); return *this; }
    Tween& realTime(bool on = true) { realTime_ = on; return *this; }

    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    Ease easing() const { return ease_; }

    Tween(TweenOwner owner, const RefTarget* animated, float duration, Apply apply);

private:
    bool advance(float dt) override;
    void applyAt(float t, int cycle);

    float duration_;
    float elapsed_ = 0;
    Ease ease_ = Ease::OutQuad;
    bool started_ = false;
    Apply apply_;
};

// A timeline of intervals and callbacks, usually looped as a repeating timer.
class Sequence : public TweenBase {
public:
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& delay(float seconds) { delay_ = seconds > 0 ? seconds : 0; return *this; }
    Sequence& loops(int n, LoopType type = LoopType::Restart);
    Sequence& onComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
    Sequence& realTime(bool on = true) { realTime_ = on; return *this; }

    explicit Sequence(TweenOwner owner) : TweenBase(owner, nullptr) {}

private:
    struct Item {
        float interval = 0;
        std::function<void()> callback;
    };
    bool advance(float dt) override;

    std::vector<Item> items_;
    size_t cursor_ = 0;       // next item to reach
    float intervalDone_ = 0;  // time spent in the current interval item
};

// The handlers a value tween can call by name.
using TweenHandler = std::variant<std::function<void(float)>, std::function<void(Vector2)>,
                                  std::function<void(Color)>, std::function<void()>>;

class TweenService : public FrameService {
public:
    explicit TweenService(World& world);
    ~TweenService() override;
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    // Fluent tweens of a transform.
    Tween& move(Transform& t, Vector3 to, float duration);  // world position
    Tween& moveLocal(Transform& t, Vector3 to, float duration);
    Tween& moveLocalY(Transform& t, float to, float duration);
    Tween& scale(Transform& t, Vector3 to, float duration);  // local scale
    Tween& scale(Transform& t, float uniform, float duration) { return scale(t, {uniform, uniform, uniform}, duration); }
    Tween& rotate(Transform& t, float toDegrees, float duration);  // local rotation, shortest way
    // Shakes the rotation about z by up to `strength` degrees, settling back where it started.
    Tween& rotationShake(Transform& t, float duration, float strength = 1.0f, int vibrato = 10);

    // Fluent tweens of anything with a public `Color color` (sprite renderers, images, labels).
    template <class T>
    Tween& alpha(T& target, float to, float duration) {
        T* p = &target;
        return add(std::make_unique<Tween>(TweenOwner(target), &target, duration,
                                           [p, to, from = 0.0f](float k, bool start) mutable {
                                               Color c = p->color;
                                               if (start) {
                                                   from = c.a;
                                                   return;
                                               }
                                               c.a = lerpUnclamped(from, to, k);
                                               p->color = c;  // whole: a kept drawing hears of it
                                           }));
    }
    template <class T>
    Tween& color(T& target, Color to, float duration) {
        T* p = &target;
        return add(std::make_unique<Tween>(TweenOwner(target), &target, duration,
                                           [p, to, from = Color()](float k, bool start) mutable {
                                               if (start) from = p->color;
                                               else p->color = Color::lerpUnclamped(from, to, k);
                                           }));
    }

    // Value tweens: each step's value goes to fn.
    Tween& value(TweenOwner owner, float from, float to, float duration, std::function<void(float)> fn);
    Tween& value(TweenOwner owner, Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> fn);
    Tween& value(TweenOwner owner, Color from, Color to, float duration, std::function<void(Color)> fn);
    // Value tweens whose steps go to the owner's handler registered under `name`. An unknown name
    // makes a tween that changes nothing (its completion still runs); a handler of another value
    // type is a fault and is logged.
    Tween& valueByName(TweenOwner owner, std::string_view name, float from, float to, float duration);
    Tween& valueByName(TweenOwner owner, std::string_view name, Vector2 from, Vector2 to, float duration);
    Tween& valueByName(TweenOwner owner, std::string_view name, Color from, Color to, float duration);

    // Named handlers of an owner, for valueByName and onCompleteByName. Registering a name again
    // replaces its handler.
    void registerHandler(const RefTarget& owner, std::string name, TweenHandler handler);
    const TweenHandler* findHandler(const RefTarget* owner, std::string_view name);

    Sequence& sequence(TweenOwner owner);

    // Kills every tween and sequence whose target is this object (a component stands for its object).
    int killAll(const GameObject& target);
    int killAll(const Component& target) { return killAll(target.gameObject()); }
    int killAll();  // everything
    // Running tweens and sequences (those of target).
    size_t activeCount() const;
    size_t activeCount(const GameObject& target) const;

    void onFrame(float unscaledDt) override;

private:
    template <class T>
    T& add(std::unique_ptr<T> t) {
        T& ref = *t;
        (stepping_ ? incoming_ : tweens_).push_back(std::move(t));
        return ref;
    }
    template <class V>
    Tween& valueByNameImpl(TweenOwner owner, std::string_view name, V from, V to, float duration);

    struct HandlerTable {
        std::weak_ptr<LifeToken> token;
        std::unordered_map<std::string, TweenHandler> byName;
    };

    World& world_;
    std::vector<std::unique_ptr<TweenBase>> tweens_;
    std::vector<std::unique_ptr<TweenBase>> incoming_;  // made while stepping: step from next frame
    bool stepping_ = false;
    std::unordered_map<const RefTarget*, HandlerTable> handlers_;
    uint64_t frames_ = 0;
};

// The current world's tween service.
TweenService& tweens();

// Shorthand for tweens().registerHandler, usually called in a behaviour's onCreate.
template <class Fn>
void registerTweenHandler(const RefTarget& owner, std::string name, Fn&& fn) {
    tweens().registerHandler(owner, std::move(name), TweenHandler(std::forward<Fn>(fn)));
}

}  // namespace engine
