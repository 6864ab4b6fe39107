/*
 * Keeps started coroutines in a list and resumes each one when what it waits for has come. An
 * await writes its condition and earliest frame into the shared RoutineTask and suspends; run()
 * later tests those fields and resumes the task's leaf, the innermost routine. Nested routines
 * hand control to each other directly, so the scheduler sees one task per chain. A task whose root
 * handle is null is dead but stays listed until compact(), which works only at depth 0, because
 * routines can start and stop others while the list is being walked.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {
namespace {
// Comparisons of accumulated float frame times tolerate this much.
constexpr double kTimeEpsilon = 1e-6;

RoutineTask& taskOf(Routine::Handle h) {
    assert(h.promise().task && "a routine awaits only when started through startRoutine");
    return *h.promise().task;
}

// A NaN wait would never end: it is reported and waits one frame instead.
double checkedSeconds(float seconds, const char* what) {
    if (std::isnan(seconds)) {
        log::error(std::string(what) + " of NaN seconds; waiting one frame instead");
        return 0;
    }
    return seconds;
}

// The first frame in which a wait begun now may end: never the frame it began in.
uint64_t nextFrame() { return Time::frameCount() + (Time::state().inFrame ? 1 : 0); }
}  // namespace

// Runs when a routine's body has ended, normally or by an exception. Returning the parent's handle
// continues it at once, without a trip through the scheduler; the no-op handle returns control to
// RoutineScheduler::resume() instead.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // The parent is innermost again. Without this its next await would leave the task resuming
        // the finished child.
        if (p.task) p.task->leaf = p.parent;
        return p.parent;
    }
    // Only marked here: the frame is destroyed by finish(), after resume() has read the root's
    // error.
    if (p.task) p.task->finished = true;
    return std::noop_coroutine();
}

// Links the child into the awaiting routine's task and starts it by returning its handle, as a
// routine is created suspended. Since the task pointer is copied at each level, awaits work at any
// depth.
std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    promise_type& child = h_.promise();
    child.parent = awaiting;
    child.task = awaiting.promise().task;
    if (child.task) child.task->leaf = h_;
    return h_;
}

// Rethrows the child's exception inside the awaiting routine, which may catch it. If it does not,
// the error is stored in its own promise and climbs one level, up to the root. The handle is null
// when an empty routine was awaited.
void Routine::await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

void Wait::await_suspend(Routine::Handle h) const {
    RoutineTask& t = taskOf(h);
    t.wait = RoutineWait::GameTime;
    // A fixed deadline on the game clock: 0.5 s begun at 12.0 gives 12.5. A zero or negative wait
    // is already due, so only notBeforeFrame holds it back.
    t.until = Time::timeAsDouble() + checkedSeconds(seconds, "Wait");
    t.notBeforeFrame = nextFrame();
}

void WaitRealtime::await_suspend(Routine::Handle h) const {
    RoutineTask& t = taskOf(h);
    t.wait = RoutineWait::RealTime;
    // Same field as for Wait, but on the unscaled clock; the wait kind tells run() which clock to
    // compare it with.
    t.until = Time::unscaledTimeAsDouble() + checkedSeconds(seconds, "WaitRealtime");
    t.notBeforeFrame = nextFrame();
}

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineTask& t = taskOf(h);
    t.wait = RoutineWait::NextFrame;
    t.notBeforeFrame = nextFrame();
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineTask& t = taskOf(h);
    t.wait = RoutineWait::EndOfFrame;
    // Already in (or past) this frame's end-of-frame step: wait for the next one.
    t.notBeforeFrame = Time::state().inEndOfFrame ? nextFrame() : Time::frameCount();
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineTask& t = taskOf(h);
    t.wait = RoutineWait::Until;
    // await_ready() has already found the test false or missing, so it moves into the task, where
    // run() can repeat it.
    t.predicate = std::move(predicate);
    t.notBeforeFrame = nextFrame();
}

// An owner that is gone counts as ended even before run() has swept the task away.
bool RoutineHandle::running() const {
    auto t = task_.lock();
    return t && !t->finished && !t->cancelled && !t->ownerRef.expired();
}

void RoutineHandle::stop() {
    if (auto* w = World::currentOrNull()) w->routines().stop(*this);
}

// Frees the frames of a task that still has its root; finish() and clear() null the handle first,
// so nothing is destroyed twice.
RoutineTask::~RoutineTask() {
    if (root) root.destroy();
}

// ---------------------------------------------------------------------------------------------

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine r) {
    if (!r.valid()) return {};
    auto task = std::make_shared<RoutineTask>();
    task->ownerRef = AnyRef(&owner);
    task->owner = &owner;
    // The task now owns the coroutine frame, and the Routine object is left empty.
    task->root = r.release();
    task->leaf = task->root;
    // Must be set before the first resume, as awaits find their task through the promise.
    task->root.promise().task = task.get();
    tasks_.push_back(task);
    owner.routineCount_++;
    // The local shared pointer keeps the task alive through the resume below, even if the routine
    // ends at once and is compacted away. The returned handle then reports not running.
    RoutineHandle h{std::weak_ptr<RoutineTask>(task)};
    resume(*task);  // runs to its first await now
    return h;
}

void RoutineScheduler::resume(RoutineTask& t) {
    // Cleared before resuming, not after: the routine's next await fills these fields in again.
    t.wait = RoutineWait::None;
    t.predicate = nullptr;
    // While this is set, finish() only marks the task, because a coroutine frame must not be
    // destroyed while it is executing.
    t.running = true;
    ++depth_;
    t.leaf.resume();
    --depth_;
    t.running = false;
    // Only the root's error matters here; a nested one has been rethrown into its parent.
    if (t.finished && t.root.promise().error) {
        try {
            std::rethrow_exception(t.root.promise().error);
        } catch (const std::exception& e) {
            log::error(std::string("A routine of '") + (t.ownerRef.expired() ? std::string("?") : t.owner->name()) +
                       "' ended with an error: " + e.what());
        } catch (...) {
            log::error("A routine ended with an unknown error");
        }
    }
    // Also carries out a stop requested while the routine ran, now that running is false.
    if (t.finished || t.cancelled || t.ownerRef.expired()) finish(t);
}

void RoutineScheduler::finish(RoutineTask& t) {
    if (t.running) {  // stopped from inside itself: ends when it next suspends
        t.cancelled = true;
        return;
    }
    if (!t.root) return;
    t.cancelled = true;
    Routine::Handle root = t.root;
    // Cleared before the destroy below, so a destructor in the frame that stops this same routine
    // finds nothing left to do.
    t.root = {};
    if (!t.ownerRef.expired() && t.owner->routineCount_ > 0) t.owner->routineCount_--;
    root.destroy();  // destroys the whole nested chain with its locals
    ++dead_;
    if (depth_ == 0) compact();
}

// The locked pointer keeps the task valid until finish() returns, even if compaction drops it from
// the list.
void RoutineScheduler::stop(const RoutineHandle& h) {
    if (auto t = h.task_.lock()) finish(*t);
}

void RoutineScheduler::stopAll(Behaviour& owner) {
    if (owner.routineCount_ == 0) return;
    ++depth_;  // no compaction while walking the list
    // Destroying a frame runs destructors that may start routines, so the walk covers just the
    // tasks listed now.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        auto t = tasks_[i];
        if (t->owner == &owner && t->root) finish(*t);
    }
    --depth_;
    owner.routineCount_ = 0;
    compact();
}

// One pass over the tasks: endOfFrame selects the EndOfFrame waits, otherwise the other kinds are
// tested. The clocks are read once, so all tasks in a pass are judged by the same time.
void RoutineScheduler::run(bool endOfFrame) {
    const uint64_t frame = Time::frameCount();
    const double gameNow = Time::timeAsDouble();
    const double realNow = Time::unscaledTimeAsDouble();
    ++depth_;
    const size_t n = tasks_.size();
    // Goes by index, since a resumed routine may start another and make the vector reallocate.
    // Tasks added during the pass lie beyond n and are left for a later one.
    for (size_t i = 0; i < n; ++i) {
        RoutineTask* t = tasks_[i].get();
        if (!t->root) continue;
        if (t->ownerRef.expired()) {
            finish(*t);
            continue;
        }
        if (frame < t->notBeforeFrame) continue;
        bool ready = false;
        switch (t->wait) {
            case RoutineWait::EndOfFrame: ready = endOfFrame; break;
            case RoutineWait::NextFrame: ready = !endOfFrame; break;
            // With a deadline of 12.5, a clock at 12.4999995 is close enough, which avoids losing
            // a frame to rounding.
            case RoutineWait::GameTime: ready = !endOfFrame && gameNow + kTimeEpsilon >= t->until; break;
            case RoutineWait::RealTime: ready = !endOfFrame && realNow + kTimeEpsilon >= t->until; break;
            case RoutineWait::Until:
                if (!endOfFrame) {
                    try {
                        // A missing test counts as met.
                        ready = !t->predicate || t->predicate();
                    } catch (const std::exception& e) {
                        log::error(std::string("A routine's wait test failed: ") + e.what());
                        finish(*t);
                        continue;
                    }
                }
                break;
            case RoutineWait::None: break;
        }
        if (ready) resume(*tasks_[i]);
    }
    --depth_;
    compact();
}

// Drops the rootless tasks, but only when no resume or walk is in progress, as erasing shifts the
// indexes those rely on.
void RoutineScheduler::compact() {
    if (depth_ != 0 || dead_ == 0) return;
    std::erase_if(tasks_, [](const std::shared_ptr<RoutineTask>& t) { return !t->root; });
    dead_ = 0;
}

// Leaves out tasks whose owner is gone but which have not been swept yet.
size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& t : tasks_)
        if (t->root && !t->ownerRef.expired()) ++n;
    return n;
}

void RoutineScheduler::clear() {
    ++depth_;
    // The size is read anew each time, so routines started by destructors during the walk are
    // destroyed too.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        auto t = tasks_[i];
        // A running routine is passed over, since its frame is still on the call stack.
        if (t->root && !t->running) {
            Routine::Handle root = t->root;
            t->root = {};
            root.destroy();
        }
    }
    --depth_;
    if (depth_ == 0) tasks_.clear();
}

}  // namespace engine
