// How far off its beat each coin was eaten, for the player: a small "early" / "late" mark with the
// error in milliseconds pops up under the progress bar for every coin off by more than 22.5 ms
// (setting `hud.timingMarks`, on by default), and the run's errors are kept for the result
// panel's histogram. Rhythm players read these to learn whether they hold or let go too soon.
#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/World.h"

class TimingMarks : public engine::Behaviour {
public:
    engine::Template markTemplate;  // a text label with its rectangle
    engine::Ref<engine::Transform> markParent;
    engine::Color earlyColor{0.35f, 0.85f, 1.0f, 1};
    engine::Color lateColor{1.0f, 0.62f, 0.2f, 1};
    float markRise = 70;      // canvas units over its life
    float markSeconds = 0.7f;
    bool showMarks = true;    // the setting, read when the scene starts

    // Listens to the car's coins (CarEvents).
    void onCreate() override;
    void onStart() override;
    // A coin eaten `errorMs` after its beat (negative: before). Coins eaten after the run ended
    // (a won car drives on) are not the run's.
    void CoinEaten(double errorMs);
    const std::vector<double>& errorsMs() const { return errors_; }

    // "early 31 ms", "late 27 ms"; empty on the beat (within 22.5 ms).
    static std::string MarkText(double errorMs);

private:
    std::vector<double> errors_;
    engine::Ref<engine::GameObject> shown_;
};
