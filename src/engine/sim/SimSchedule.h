// The simulated platform services' clock: callbacks due after a number of seconds of the frame
// loop's unscaled time. Anything scheduled while the clock advances waits for the next advance,
// so a callback that schedules another (a failed show that shows again) can never spin a frame.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::sim {

class SimSchedule {
public:
    using Id = uint64_t;

    Id after(double seconds, std::function<void()> fn);
    void cancel(Id id);
    void advance(double dt);

    double now() const { return now_; }
    size_t pending() const { return items_.size(); }

private:
    struct Item {
        double due;
        Id id;
        std::function<void()> fn;
    };
    std::vector<Item> items_;
    double now_ = 0;
    Id next_ = 1;
};

}  // namespace engine::sim
