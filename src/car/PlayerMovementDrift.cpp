// The car controller's anchor search, attach (touch step) and swing (drag step).
#include <cmath>

#include "car/CarSound.h"
#include "car/CarView.h"
#include "car/CarCoaching.h"
#include "car/PlayerMovement.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/SpringJoint2D.h"
#include "engine/World.h"
#include "music/LogNumber.h"
#include "track/DriftPoint.h"

using engine::Vector2;

// Takes the first collider in the search circle whose drift point the tether accepts as a new
// find, then stops. The pick follows the physics query's order, not distance, and one call sets at
// most one anchor.
void PlayerMovement::RaycastDriftPoint() {
    auto& physics = engine::Physics2D::of(gameObject().world());
    for (engine::Collider2D* c : physics.overlapCircleAll(carPos(), searchRadius)) {
        DriftPoint* drift = c->gameObject().getComponent<DriftPoint>();
        if (!drift || !tether_.isNewFind(drift)) continue;
        SetDriftPoint(drift);
        tether_.noteFind(*drift);
        restart_.NoteAnchorApproach(carPos(), drift->directionCome);
        engine::log::info("found drift dist " +
                          logNumber((drift->transform().position().xy() - carPos()).magnitude()));
        return;
    }
}

// A null or dead point clears the anchor and deactivates the old one's object; a live point
// replaces the old anchor but leaves its object active.
void PlayerMovement::SetDriftPoint(DriftPoint* drift) {
    if (!drift || !drift->alive()) {
        if (DriftPoint* old = tether_.anchor()) old->gameObject().setActive(false);
        tether_.setAnchor(nullptr);
        return;
    }
    tether_.setAnchor(drift);
}

void PlayerMovement::OnTouchDrift() {
    if (const CarCoaching& coach = CarCoaching::of(gameObject().world()); coach.coaching() && coach.input != InputType::touch)
        return;
    DriftPoint* anchor = tether_.anchor();
    if (!anchor) return;
    Vector2 toCar = carPos() - anchor->transform().position().xy();
    float a = Vector2::angle(toCar, anchor->directionCome);
    // Compares the car's offset from the anchor with directionCome. With directionCome (1, 0), an
    // offset of (-1, 2) gives about 117 degrees and the touch is ignored, while (1, 2) gives about
    // 63 and attaches. A roundabout takes the touch at any angle.
    if (a >= 90.0f && anchor->type != DriftType::roundAbout) return;

    tether_.Attach(*anchor);
    // The exit routine and both sequences set the velocity on their own timers, so left running
    // they would fight the swing.
    StopAfterDrift();
    if (_carSound) _carSound->PlayDriftSound();
    killSequence(searchCoinGetCoin_);
    killSequence(centerSequence_);
    float d = toCar.magnitude();
    if (driftSpring_) {
        driftSpring_->setConnectedObject(&anchor->gameObject());
        // OnEndDragDrift turns auto-configuring back on, so each attach switches it off before
        // fixing the length at the car's present distance.
        driftSpring_->setAutoConfigureDistance(false);
        driftSpring_->setDistance(d);
        driftSpring_->enabled = true;
    }
    OnCarEvent(CarEvent::attached);
    if (!tether_.isPassed(anchor)) anchor->firstTouchAction.invoke();
}

void PlayerMovement::OnDragDrift() {
    DriftPoint* anchor = tether_.anchor();
    if (!anchor) return;
    tether_.Swing();
    OnCarEvent(CarEvent::swung);
    Vector2 r = anchor->transform().position().xy() - carPos();
    Vector2 t = Vector2(-r.y, r.x).normalized();
    // Speed grows with the radius, which keeps the turn rate the same at any distance: at
    // halfCurve the car moves at 1.1 times the run speed, at half of that 0.55.
    float m = r.magnitude() / halfCurve * 1.1f;
    // For a car left of its anchor, t points up, which is the clockwise way round.
    setVelocity(anchor->clockwise ? t * pace().speed * m : t * (-pace().speed * m));
    if (_carView) _carView->WheelRimWhenDrift();
}

// Hides the line only; StopAtWall disables the spring itself.
void PlayerMovement::TurnOffString() {
    if (lineRender_) lineRender_->enabled = false;
}
