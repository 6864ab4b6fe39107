/*
 * Advances timed animations and callback timelines once per frame and hands each result to a
 * stored function. The factory methods wrap a target in an apply function, which first reads the
 * start value and then receives eased fractions. onFrame steps each active entry with game or real
 * time, runs completions and only afterwards removes the ended ones. Work created during that pass
 * waits in a second list, so the list being walked doesn't grow. Named handlers live in tables
 * keyed by owner address, with a life token telling whether the entry still belongs to a living
 * owner.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {
namespace {
// A frame that would pass more cycles than this (a tiny looped interval after a long stall) drops
// the rest of its time rather than stall the game.
constexpr int kMaxCyclesPerStep = 10000;
}  // namespace

float evaluateEase(Ease e, float t) {
    t = clamp01(t);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // The two halves meet at t = 0.5, where both formulas give 0.5. At t = 0.75 the second
        // gives -1 + 2.5 * 0.75 = 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = t - 1.0f; return u * u * u + 1.0f; }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
    }
    // Reached only for a value outside the enumerators, which then behaves as Linear.
    return t;
}

// ---------------------------------------------------------------------------------------------

TweenBase::TweenBase(TweenOwner owner, const RefTarget* animated)
    : targetObject_(owner.object),
      objectRef_(owner.object),
      ownerRef_(owner.ref),
      animatedRef_(animated),
      ownerTarget_(owner.ref) {}

// Runs the direct callback first, then the named one. onFrame sets finished_ before calling this,
// so the entry already counts as inactive while its callbacks run.
void TweenBase::runCompletion(TweenService& service) {
    if (onComplete_) {
        // Moved to a local so the callable being run stays intact even if the callback assigns a
        // new onComplete_ to this tween.
        auto fn = std::move(onComplete_);
        fn();
    }
    // Checked after the direct callback because that callback may have destroyed the owner, whose
    // address is the key for the lookup. A handler that takes a value is ignored here, since only
    // the no-argument kind can be called.
    if (!onCompleteName_.empty() && !ownerRef_.expired()) {
        auto* h = service.findHandler(ownerTarget_, onCompleteName_);
        if (h && std::holds_alternative<std::function<void()>>(*h)) {
            auto fn = std::get<std::function<void()>>(*h);  // copy: the handler may re-register
            if (fn) fn();
        }
    }
}

// ---------------------------------------------------------------------------------------------

Tween::Tween(TweenOwner owner, const RefTarget* animated, float duration, Apply apply)
    : TweenBase(owner, animated), duration_(duration > 0 ? duration : 0), apply_(std::move(apply)) {}

Tween& Tween::loops(int n, LoopType type) {
    // Any negative count becomes -1 (endless) and 0 becomes 1, so the stepping code only has to
    // tell negative from positive.
    loops_ = n < 0 ? -1 : (n == 0 ? 1 : n);
    loopType_ = type;
    return *this;
}

// Cycles count from 0, so PingPong mirrors the odd ones. Time is mirrored before easing, which
// makes the way back retrace the same curve: with InQuad, a quarter into a backward cycle gives
// 0.75 * 0.75 = 0.5625.
void Tween::applyAt(float t, int cycle) {
    bool backwards = loopType_ == LoopType::PingPong && (cycle % 2 == 1);
    float k = evaluateEase(ease_, backwards ? 1.0f - t : t);
    apply_(k, false);
}

// Steps through the delay, the reading of the start value and then the cycles. Returns true only
// when the last cycle ends; running the completion is left to onFrame.
bool Tween::advance(float dt) {
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return false;
        // Time left over from the delay goes into the animation: a delay of 0.5 and a step of 0.75
        // leave dt = 0.25.
        dt = -delay_;
        delay_ = 0;
    }
    if (!started_) {
        started_ = true;
        // The start value is read once, after the delay and before any value is written. Later
        // cycles reuse it, so Restart goes back to the same start each time.
        apply_(0, true);
    }
    if (duration_ <= 0) {
        // Nothing to animate over: jump to the end. An endless zero-length tween just holds it.
        applyAt(1.0f, loops_ < 0 ? 0 : loops_ - 1);
        // An endless tween stays active, and writes its end value again each frame, until it is
        // killed or something it belongs to is destroyed.
        if (loops_ < 0) return false;
        completedLoops_ = loops_;
        return true;
    }
    elapsed_ += dt;
    int guard = 0;
    while (elapsed_ >= duration_) {
        // The last cycle lands exactly on its end and drops surplus time. With PingPong and 2
        // loops the last cycle is number 1, a backward one, so the value finishes at its start.
        if (loops_ >= 0 && completedLoops_ + 1 >= loops_) {
            completedLoops_ = loops_;
            elapsed_ = duration_;
            applyAt(1.0f, loops_ - 1);
            return true;
        }
        ++completedLoops_;
        // Subtracting instead of resetting keeps the surplus, so loops don't drift: duration 1 and
        // elapsed 1.25 continue at 0.25 of the next cycle. Cycles passed within one step are
        // counted but not applied; only the final position is written.
        elapsed_ -= duration_;
        if (++guard >= kMaxCyclesPerStep) {
            elapsed_ = 0;
            break;
        }
    }
    applyAt(elapsed_ / duration_, completedLoops_);
    return false;
}

// ---------------------------------------------------------------------------------------------

Sequence& Sequence::appendInterval(float seconds) {
    // A zero or negative interval is stored as 0, and with no callback advance passes straight
    // over it.
    items_.push_back(Item{seconds > 0 ? seconds : 0, {}});
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    // Interval 0 is what marks an item as a callback for advance.
    items_.push_back(Item{0, std::move(fn)});
    return *this;
}

Sequence& Sequence::loops(int n, LoopType type) {
    loops_ = n < 0 ? -1 : (n == 0 ? 1 : n);
    loopType_ = type;  // a timeline of callbacks plays forwards either way
    return *this;
}

// Spends the frame's time along the items, running each callback it reaches. With a 0.25 interval,
// one callback and endless loops, a step of 0.625 runs the callback twice and leaves 0.125 in
// intervalDone_.
bool Sequence::advance(float dt) {
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return false;
        dt = -delay_;
        delay_ = 0;
    }
    if (dt <= 0) return false;  // paused: not even the callbacks at its start run
    float budget = dt;
    int cycles = 0;
    while (true) {
        if (cursor_ >= items_.size()) {
            // A cycle is done.
            ++completedLoops_;
            cursor_ = 0;
            intervalDone_ = 0;
            // The end is tested before the budget, so a sequence finishes in the frame that
            // reaches its last item even with no time left. When loops remain but the budget is
            // spent, callbacks at the head of the next cycle wait for the next frame.
            if (loops_ >= 0 && completedLoops_ >= loops_) return true;
            // A timeline with no time in it runs once per frame, not for ever.
            if (++cycles >= kMaxCyclesPerStep || budget <= 0) return false;
            bool hasTime = false;
            for (auto& it : items_) hasTime = hasTime || it.interval > 0;
            if (!hasTime) return false;
        }
        Item& item = items_[cursor_];
        if (item.interval > 0) {
            float need = item.interval - intervalDone_;
            if (budget < need) {
                intervalDone_ += budget;
                return false;
            }
            // An interval that uses up the budget exactly still counts as passed, so the callbacks
            // right after it run in this same frame.
            budget -= need;
            intervalDone_ = 0;
            ++cursor_;
        } else {
            // The cursor moves on before the call, so the callback isn't run again when stepping
            // resumes. The item reference must not be used after the call, because a callback that
            // appends items can reallocate the vector.
            ++cursor_;
            if (item.callback) {
                auto fn = item.callback;  // copy: the callback may kill or rebuild this sequence
                fn();
                // Returning false keeps the completion from running for a sequence that was killed
                // or lost its owner inside its own callback.
                if (killed_ || expired()) return false;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

TweenService::TweenService(World& world) : world_(world) { world_.addFrameService(this, FramePhase::Tweens); }

TweenService::~TweenService() { world_.removeFrameService(this); }

// The lambda holds a bare pointer, so the transform is also passed as the animated target: the
// tween becomes inactive when it is destroyed. Each step writes a world position, so the path
// holds in world space even while a parent moves.
Tween& TweenService::move(Transform& t, Vector3 to, float duration) {
    Transform* p = &t;
    return add(std::make_unique<Tween>(TweenOwner(t), &t, duration, [p, to, from = Vector3()](float k, bool start) mutable {
        if (start) from = p->position();
        else p->setPosition(Vector3::lerpUnclamped(from, to, k));
    }));
}

Tween& TweenService::moveLocal(Transform& t, Vector3 to, float duration) {
    Transform* p = &t;
    return add(std::make_unique<Tween>(TweenOwner(t), &t, duration, [p, to, from = Vector3()](float k, bool start) mutable {
        if (start) from = p->localPosition();
        else p->setLocalPosition(Vector3::lerpUnclamped(from, to, k));
    }));
}

// Reads the local position afresh on each step and replaces only y, so x and z can be changed by
// other code meanwhile. moveLocal overwrites all three.
Tween& TweenService::moveLocalY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return add(std::make_unique<Tween>(TweenOwner(t), &t, duration, [p, to, from = 0.0f](float k, bool start) mutable {
        Vector3 lp = p->localPosition();
        if (start) {
            from = lp.y;
        } else {
            lp.y = lerpUnclamped(from, to, k);
            p->setLocalPosition(lp);
        }
    }));
}

Tween& TweenService::scale(Transform& t, Vector3 to, float duration) {
    Transform* p = &t;
    return add(std::make_unique<Tween>(TweenOwner(t), &t, duration, [p, to, from = Vector3()](float k, bool start) mutable {
        if (start) from = p->localScale();
        else p->setLocalScale(Vector3::lerpUnclamped(from, to, k));
    }));
}

Tween& TweenService::rotate(Transform& t, float toDegrees, float duration) {
    Transform* p = &t;
    return add(std::make_unique<Tween>(TweenOwner(t), &t, duration,
                                       [p, toDegrees, from = 0.0f, span = 0.0f](float k, bool start) mutable {
                                           if (start) {
                                               from = p->localRotation();
                                               // Storing a signed span instead of the target angle
                                               // gives the short way round: from 350 to 10 the span
                                               // is 20, so the angle runs up to 370 instead of back
                                               // through 180.
                                               span = deltaAngle(from, toDegrees);
                                           } else {
                                               p->setLocalRotation(from + span * k);
                                           }
                                       }));
}

Tween& TweenService::rotationShake(Transform& t, float duration, float strength, int vibrato) {
    Transform* p = &t;
    float d = duration > 0 ? duration : 0;
    int v = vibrato > 0 ? vibrato : 1;
    // A damped oscillation: deterministic, never beyond `strength`, and back at the start
    // rotation when it ends.
    Tween& tw = add(std::make_unique<Tween>(TweenOwner(t), &t, d, [p, strength, v, base = 0.0f](float k, bool start) mutable {
        if (start) {
            base = p->localRotation();
            return;
        }
        // The factor (1 - k) shrinks the swing while the sine runs v full waves. With strength 10
        // and v = 1, k = 0.25 gives 10 * 0.75 * 1 = 7.5 degrees. The end is forced to exactly 0
        // because the sine of a rounded multiple of pi need not be.
        float offset = k >= 1.0f ? 0.0f : strength * (1.0f - k) * std::sin(2.0f * kPi * static_cast<float>(v) * k);
        p->setLocalRotation(base + offset);
    }));
    // Replaces the default OutQuad, which would crowd the waves into the early part of the shake.
    tw.ease(Ease::Linear);
    return tw;
}

// The start value is given, so the start call is ignored; the first real value follows within the
// same step. An empty fn still leaves a tween that runs its time and completes.
Tween& TweenService::value(TweenOwner owner, float from, float to, float duration, std::function<void(float)> fn) {
    return add(std::make_unique<Tween>(owner, nullptr, duration, [from, to, fn = std::move(fn)](float k, bool start) {
        if (!start && fn) fn(lerpUnclamped(from, to, k));
    }));
}

Tween& TweenService::value(TweenOwner owner, Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> fn) {
    return add(std::make_unique<Tween>(owner, nullptr, duration, [from, to, fn = std::move(fn)](float k, bool start) {
        if (!start && fn) fn(Vector2::lerpUnclamped(from, to, k));
    }));
}

Tween& TweenService::value(TweenOwner owner, Color from, Color to, float duration, std::function<void(Color)> fn) {
    return add(std::make_unique<Tween>(owner, nullptr, duration, [from, to, fn = std::move(fn)](float k, bool start) {
        if (!start && fn) fn(Color::lerpUnclamped(from, to, k));
    }));
}

namespace {
// These overloads give the template below one name for interpolating all three value types.
inline float lerpValue(float a, float b, float k) { return lerpUnclamped(a, b, k); }
inline Vector2 lerpValue(Vector2 a, Vector2 b, float k) { return Vector2::lerpUnclamped(a, b, k); }
inline Color lerpValue(Color a, Color b, float k) { return Color::lerpUnclamped(a, b, k); }
}  // namespace

template <class V>
Tween& TweenService::valueByNameImpl(TweenOwner owner, std::string_view name, V from, V to, float duration) {
    using Fn = std::function<void(V)>;
    // This early lookup only serves the warning. A name that isn't registered yet passes silently,
    // since the handler may be added before or during the tween.
    if (const TweenHandler* h = findHandler(owner.ref, name); h && !std::holds_alternative<Fn>(*h))
        log::warning("Tween handler \"" + std::string(name) + "\" of " + owner.object->name() +
                     " takes another kind of value; the tween changes nothing");
    const RefTarget* ownerRef = owner.ref;
    // The name is copied into a string because the view's characters may be gone by the time the
    // tween steps.
    return add(std::make_unique<Tween>(owner, nullptr, duration,
                                       [this, ownerRef, name = std::string(name), from, to](float k, bool start) {
                                           if (start) return;
                                           // Looked up on every step, so a handler registered late
                                           // or replaced midway takes effect at the next step. A
                                           // missing handler or one of another type skips the
                                           // write while time runs on.
                                           const TweenHandler* h = findHandler(ownerRef, name);
                                           if (!h) return;
                                           if (auto* fn = std::get_if<Fn>(h); fn && *fn) {
                                               Fn copy = *fn;  // the handler may re-register itself
                                               copy(lerpValue(from, to, k));
                                           }
                                       }));
}

Tween& TweenService::valueByName(TweenOwner owner, std::string_view name, float from, float to, float duration) {
    return valueByNameImpl(owner, name, from, to, duration);
}
Tween& TweenService::valueByName(TweenOwner owner, std::string_view name, Vector2 from, Vector2 to, float duration) {
    return valueByNameImpl(owner, name, from, to, duration);
}
Tween& TweenService::valueByName(TweenOwner owner, std::string_view name, Color from, Color to, float duration) {
    return valueByNameImpl(owner, name, from, to, duration);
}

// Handlers are grouped by owner address, and a dead owner is ignored. Since an address can be
// reused, the token decides whether an existing table still applies.
void TweenService::registerHandler(const RefTarget& owner, std::string name, TweenHandler handler) {
    if (!owner.alive()) return;
    HandlerTable& table = handlers_[&owner];
    // A table left by an earlier owner at the same address belongs to nobody now.
    if (table.token.expired()) {
        table.byName.clear();
        table.token = owner.lifeToken();
    }
    table.byName[std::move(name)] = std::move(handler);
}

// The result points into the table, and registering the name again overwrites what it points to.
// Callers therefore copy the function before calling it.
const TweenHandler* TweenService::findHandler(const RefTarget* owner, std::string_view name) {
    if (!owner) return nullptr;
    auto it = handlers_.find(owner);
    if (it == handlers_.end()) return nullptr;
    if (it->second.token.expired()) {
        // During a frame's stepping an expired table stays in place and is merely treated as
        // absent; a later lookup or the periodic sweep in onFrame removes it.
        if (!stepping_) handlers_.erase(it);
        return nullptr;
    }
    auto h = it->second.byName.find(std::string(name));
    return h == it->second.byName.end() ? nullptr : &h->second;
}

// Fill the sequence before the next frame steps it: an empty one with a single loop completes at
// its first step with time above zero.
Sequence& TweenService::sequence(TweenOwner owner) { return add(std::make_unique<Sequence>(owner)); }

// Covers both lists, so work created earlier in the current frame is included. Entries are only
// flagged here and onFrame erases them, which lets a callback call this while the list is being
// walked. Testing isActive first keeps an expired tween from matching a new object at its old
// address.
int TweenService::killAll(const GameObject& target) {
    int n = 0;
    for (auto* list : {&tweens_, &incoming_})
        for (auto& t : *list)
            if (t->isActive() && t->targetObject_ == &target) {
                t->kill();
                ++n;
            }
    return n;
}

int TweenService::killAll() {
    int n = 0;
    for (auto* list : {&tweens_, &incoming_})
        for (auto& t : *list)
            if (t->isActive()) {
                t->kill();
                ++n;
            }
    return n;
}

// Ended entries can remain in the lists until the next cleanup, so each is tested instead of
// adding up the list sizes.
size_t TweenService::activeCount() const {
    size_t n = 0;
    for (auto* list : {&tweens_, &incoming_})
        for (auto& t : *list) n += t->isActive() ? 1 : 0;
    return n;
}

size_t TweenService::activeCount(const GameObject& target) const {
    size_t n = 0;
    for (auto* list : {&tweens_, &incoming_})
        for (auto& t : *list) n += (t->isActive() && t->targetObject_ == &target) ? 1 : 0;
    return n;
}

// Steps what existed at the start of the frame, then cleans up, then takes in what was created
// meanwhile. An entry killed by an earlier one in the same pass is skipped when its turn comes.
void TweenService::onFrame(float unscaledDt) {
    const float gameDt = Time::deltaTime();
    stepping_ = true;
    // Index loop: a completion may start new tweens (they go to incoming_) or kill others.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        TweenBase& t = *tweens_[i];
        if (!t.isActive()) continue;
        if (t.advance(t.realTime_ ? unscaledDt : gameDt)) {
            t.finished_ = true;
            // Tested again because the final step itself may have killed the tween or destroyed
            // its owner, and then no completion may run.
            if (!t.killed_ && !t.expired()) t.runCompletion(*this);
        }
    }
    stepping_ = false;
    // Erasing waits until the loop is over, so indices stay valid and a tween isn't deleted while
    // its own callback is running. References returned by the factory methods end here once their
    // tween is inactive.
    std::erase_if(tweens_, [](const std::unique_ptr<TweenBase>& t) { return !t->isActive(); });
    // New entries join after the cleanup and get their first step next frame. One that was already
    // killed is carried over too and dropped by the next cleanup.
    for (auto& t : incoming_) tweens_.push_back(std::move(t));
    incoming_.clear();
    // Handler tables of destroyed owners are dropped now and then.
    if (++frames_ % 600 == 0)
        std::erase_if(handlers_, [](const auto& kv) { return kv.second.token.expired(); });
}

TweenService& tweens() { return World::current().service<TweenService>(); }

}  // namespace engine
