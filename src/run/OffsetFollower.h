// An offset that follows the player: after each run whose releases lie close together (their
// interquartile range under 30 ms) the run's median release error is kept; when the median of the
// last five such runs is more than 10 ms from zero, the result panel asks to move the audio
// offset by it. The offset is kept per sound output device (by its name), so headphones and
// speakers keep their own; the level scene puts the device's own back when it opens.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace offset_follow {

constexpr double kTightSpreadMs = 30;
constexpr double kOffByMs = 10;
constexpr size_t kRunsKept = 5;
// Fewer releases than this say nothing about a player's timing.
constexpr size_t kFewestReleases = 6;

// The run's median release error when its releases' interquartile range is under kTightSpreadMs.
std::optional<double> tightRunMedian(std::vector<double> errorsMs);
// How far to move the offset: the median of the last kRunsKept runs' medians, when there are
// that many and it is more than kOffByMs from zero.
std::optional<double> suggestedShift(const std::vector<double>& runMedians);
// The kept medians as the store holds them ("3.5,-1.0,..."), oldest first; bad text reads as none.
std::vector<double> readHistory(const std::string& text);
std::string writeHistory(const std::vector<double>& medians);
// "YOUR TIMING IS 14 MS LATE: ADJUST THE OFFSET?"
std::string promptText(double shiftMs);

}  // namespace offset_follow

class OffsetFollower : public engine::Behaviour {
public:
    void onCreate() override;
    void onUpdate() override;
    // The player's yes: the offset moves by the suggestion (device, settings file, the device's own).
    void Adjust();
    void Dismiss();

    std::optional<double> suggestion() const { return suggestion_; }

private:
    std::vector<double> errorsMs_;
    std::optional<double> suggestion_;
    bool done_ = false;
};
