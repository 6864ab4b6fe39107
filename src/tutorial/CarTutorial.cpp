/*
 * Polls the car's position and heading each frame and reports to the tutorial. An anchor sighting
 * switches detectDrift off, so the search rests until it is switched on again. Each heading action
 * is cleared after it runs, so a window stays quiet until the action is filled anew.
 */
#include "tutorial/CarTutorial.h"

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "track/DriftPoint.h"
#include "tutorial/TutorialManager.h"

bool CarTutorial::Detected(const DriftPoint* point) const {
    for (const auto& seen : driftsDetected)
        if (seen.get() == point) return true;
    return false;
}

void CarTutorial::onUpdate() {
    const engine::Vector2 at = transform().position().xy();
    if (detectDrift) {
        auto& physics = engine::Physics2D::of(gameObject().world());
        for (engine::Collider2D* c : physics.overlapCircleAll(at, kSearchRadius)) {
            DriftPoint* point = c->gameObject().getComponent<DriftPoint>();
            if (!point || Detected(point)) continue;
            // The circle finds colliders that reach into it, while this measures to the anchor's
            // own position: one 3.5 away is refused at a distance of 3 and accepted at 4.
            if ((point->transform().position().xy() - at).magnitude() >= driftDetectDistance) continue;
            driftsDetected.emplace_back(point);
            if (TutorialManager* t = TutorialManager::of(gameObject().world())) t->DetectDriftPoint();
            detectDrift = false;
            break;
        }
    }
    const float heading = transform().rotation();
    if (heading > 210 && heading < 300 && !finishStepOneAction.empty()) {
        engine::log::info("first step action");
        finishStepOneAction.invoke();
        finishStepOneAction.clear();
    }
    if (heading > 0 && heading < 30 && !finishStepFiveAction.empty()) {
        engine::log::info("finishStepFiveAction");
        finishStepFiveAction.invoke();
        finishStepFiveAction.clear();
    }
}
