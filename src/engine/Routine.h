// Timed routines: C++20 coroutines owned by a behaviour and resumed by the world's frame loop.
//
//   engine::Routine blink() {
//       while (true) { toggle(); co_await engine::Wait(0.5f); }
//   }
//   startRoutine(blink());
//
// A routine runs until its first await at once. It ends silently when its owner is destroyed,
// deactivated or stops it; an exception that escapes it is logged and ends it.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "engine/Ref.h"

namespace engine {

class Behaviour;
struct RoutineTask;

class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;                  // the started routine this frame belongs to
        std::coroutine_handle<promise_type> parent;  // the routine awaiting this one, if nested
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // `co_await otherRoutine()` runs the nested routine to its end inside this one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume();

private:
    Handle h_;
};

// What a suspended routine waits for.
enum class RoutineWait { None, NextFrame, GameTime, RealTime, EndOfFrame, Until };

// Wait this many seconds of game time (stands still while the time scale is 0).
struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Wait this many seconds of real time, whatever the time scale.
struct WaitRealtime {
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume at the end of this frame, after drawing (or of the next frame when already there).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume in the first routine step in which the test holds; tested at once first.
// GCC 12 destroys a lambda written inside the co_await expression twice: a capture by copy of
// anything with a destructor (a shared_ptr, a string) is freed under the routine. Capture by
// reference, or loop on NextFrame.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// A weak handle to a started routine; stopping an ended routine does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> t) : task_(std::move(t)) {}
    bool running() const;
    explicit operator bool() const { return running(); }
    void stop();
    bool operator==(const RoutineHandle& o) const { return task_.lock() == o.task_.lock(); }

private:
    friend class Behaviour;
    friend class RoutineScheduler;
    std::weak_ptr<RoutineTask> task_;
};

// Book-keeping of one started routine (the whole chain of nested routines).
struct RoutineTask {
    AnyRef ownerRef;
    Behaviour* owner = nullptr;
    Routine::Handle root;
    Routine::Handle leaf;  // innermost routine, the one to resume
    RoutineWait wait = RoutineWait::None;
    double until = 0;           // game or real seconds
    uint64_t notBeforeFrame = 0;  // frame counter value from which it may resume
    std::function<bool()> predicate;
    bool finished = false;
    bool cancelled = false;
    bool running = false;
    ~RoutineTask();
};

}  // namespace engine
