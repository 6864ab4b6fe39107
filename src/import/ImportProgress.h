// What an import off the game thread shares with the window: how far it is (0..1) and whether the
// player asked it to stop. Both are read and written from either thread.
#pragma once
#include <atomic>
#include <functional>

#include "import/ImportError.h"

namespace import {

class ImportProgress {
public:
    // Moves the bar; throws ImportCancelled once a stop was asked for, so every step of the import
    // stops at its next report.
    void report(double share) {
        if (cancelled_.load()) throw ImportCancelled();
        share_.store(share);
        if (listener_) listener_(share);
    }
    // Told every report, on the importing thread (set before the import starts).
    void onReport(std::function<void(double)> listener) { listener_ = std::move(listener); }
    double share() const { return share_.load(); }
    void cancel() { cancelled_.store(true); }
    bool cancelled() const { return cancelled_.load(); }
    // For the steps that take a plain stop flag (the road proposer, the autopilot's run).
    const std::atomic<bool>& stopFlag() const { return cancelled_; }

private:
    std::atomic<double> share_{0.0};
    std::atomic<bool> cancelled_{false};
    std::function<void(double)> listener_;
};

}  // namespace import
