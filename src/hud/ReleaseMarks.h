// The grade of each release, shown at the car for half a second: a word (PERFECT, GREAT, GOOD,
// EARLY, LATE) in a colour of its own from a palette told apart with any colour vision, on a dark
// pill so it reads over the road. The word carries the grade; the colour only helps.
#pragma once
#include <string>
#include <vector>

#include "car/ReleaseJudge.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/World.h"

class ReleaseMarks : public engine::Behaviour {
public:
    engine::Template markTemplate;  // a text label (and its backing) with its rectangle
    engine::Ref<engine::Transform> markParent;
    float markSeconds = 0.5f;
    float aboveCarPixels = 130;

    void onCreate() override;
    void Released(const ReleaseJudgement& judgement);

    static std::string MarkText(ReleaseGrade grade);
    static engine::Color MarkColor(ReleaseGrade grade);

    // The run's releases, for the result panel (those of a won car finishing the road are not
    // the run's).
    const std::vector<ReleaseJudgement>& judged() const { return judged_; }

private:
    engine::Ref<engine::GameObject> shown_;
    std::vector<ReleaseJudgement> judged_;
};
