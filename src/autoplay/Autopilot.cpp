#include "autoplay/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Button.h"
#include "engine/RectTransform.h"
#include "engine/UiPointerEvents.h"
#include "engine/UiRaycast.h"
#include "engine/World.h"
#include "engine/PointerScript.h"
#include "hud/LosePanel.h"
#include "common/TagsAndKeys.h"
#include "track/DriftPoint.h"

using engine::Vector2;

namespace {
// Signed angle from a to b in degrees, counter-clockwise positive.
float signedDegrees(Vector2 a, Vector2 b) {
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * engine::kRad2Deg;
}
// Frames the release lags behind the position the autopilot last saw: the heading it sees is the
// chord of the last frame (half a frame old) and the release acts after the next frame's physics.
constexpr float kReleaseLeadFrames = 1.5f;
constexpr int kStillFramesBeforeTap = 3;
constexpr int kTapEveryFrames = 20;
constexpr float kOnPieceDistance = 3.2f;
constexpr int kReviveSettleFrames = 10;
}  // namespace

void Autopilot::collectAnchors(engine::World& world) {
    auto roots = world.findGameObjectsWithTag(TagsAndKeys::LEVEL);
    if (roots.empty()) return;
    road_ = &roots.front()->transform();
    readAnchors();
}

void Autopilot::readAnchors() {
    // The bend it heads for, or past the last one it knew, the one it let go of: found again in
    // the road as it now stands.
    engine::Ref<DriftPoint> target = next_ < anchors_.size() ? anchors_[next_] : engine::Ref<DriftPoint>();
    anchors_.clear();
    anchorPiece_.clear();
    const auto& pieces = road_->children();
    seenPieces_ = pieces.size();
    seenFirst_ = pieces.empty() ? engine::Ref<engine::Transform>() : engine::Ref<engine::Transform>(pieces.front());
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i)
        for (DriftPoint* d : pieces[i]->gameObject().getComponentsInChildren<DriftPoint>(true)) {
            anchors_.emplace_back(d);
            anchorPiece_.push_back(i);
        }
    next_ = 0;
    for (size_t i = 0; i < anchors_.size(); ++i) {
        if (target && anchors_[i].get() == target.get()) {
            next_ = i;
            return;
        }
        if (!target && lastReleased_ && anchors_[i].get() == lastReleased_.get()) next_ = i + 1;
    }
}

void Autopilot::followRoad() {
    // A road laid as the car goes (and taken away behind it): read again when it changed, as a
    // person sees new bends come into view.
    if (!road_) return;
    const auto& pieces = road_->children();
    engine::Transform* first = pieces.empty() ? nullptr : pieces.front();
    if (pieces.size() != seenPieces_ || first != seenFirst_.get()) readAnchors();
}

Vector2 Autopilot::carScreenPoint(engine::World& world, Vector2 carPos) const {
    if (engine::Camera* cam = engine::Camera::main()) return cam->worldToScreenPoint({carPos.x, carPos.y, 0}).xy();
    return {0, 0};
}

bool Autopilot::tryRevive(engine::World& world, engine::PointerScript& pointer) {
    if (!settings_.revive || revivesPressed_ > 0) return false;
    LosePanel* panel = world.findObjectOfType<LosePanel>();
    if (!panel || !panel->reviveBtn) return false;
    engine::ui::Button* button = panel->reviveBtn.get();
    if (!button->gameObject().activeInHierarchy() || !button->canClick()) return false;
    auto* rect = button->gameObject().getComponent<engine::RectTransform>();
    if (!rect) return false;
    Vector2 at = rect->screenRect().center();
    // The panel pops its buttons in one after another: tap once the button has stood under the
    // finger for a moment, as a person waits for the panel to settle.
    if (engine::ui::PointerEvents::clickTargetAt(at) != button) {
        reviveSeenFrames_ = 0;
        return false;
    }
    if (++reviveSeenFrames_ < kReviveSettleFrames) return false;
    pointer.press(at);
    tapping_ = true;
    ++revivesPressed_;
    return true;
}

void Autopilot::beforeFrame(engine::World& world, engine::PointerScript& pointer) {
    if (tapping_) {
        pointer.release();
        tapping_ = false;
        return;
    }
    if (!car_) {
        auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
        if (cars.empty()) return;
        car_ = &cars.front()->transform();
        haveLast_ = false;
    }
    // The road is laid in the scene's first frame, after the car exists.
    if (!road_) collectAnchors(world);
    followRoad();
    if (tryRevive(world, pointer)) return;

    Vector2 pos = car_->position().xy();
    Vector2 step = haveLast_ ? pos - lastPos_ : Vector2{};
    Vector2 prevStep = lastStep_;
    bool moving = haveLast_ && step.magnitude() > 1e-4f;
    lastPos_ = pos;
    haveLast_ = true;
    lastStep_ = step;

    if (!moving) {
        ++stillFrames_;
        if (holding_) {
            pointer.release();
            holding_ = false;
            return;
        }
        // A still car waits for a tap: at the start, and after a revive. Tap the road, never a widget.
        if (stillFrames_ >= kStillFramesBeforeTap && (stillFrames_ - kStillFramesBeforeTap) % kTapEveryFrames == 0) {
            Vector2 at = carScreenPoint(world, pos);
            if (!engine::ui::isPointerOverUi(at)) {
                pointer.press(at);
                tapping_ = true;
                ++presses_;
                placed_ = false;
            }
        }
        return;
    }
    stillFrames_ = 0;
    if (!placed_) {
        // Bends behind the car (a start at a checkpoint, a revive) are not the next one.
        placed_ = true;
        next_ = 0;
        int here = nearestPiece(pos);
        while (next_ < anchors_.size() && anchorPiece_[next_] < here) ++next_;
    }
    while (next_ < anchors_.size() && !anchors_[next_]) ++next_;
    if (next_ >= anchors_.size()) return;

    DriftPoint& target = *anchors_[next_];
    Vector2 pivot = target.transform().position().xy();
    float reach = target.type == DriftType::roundAbout ? 2.4f : 4.0f;
    float dist = (pos - pivot).magnitude();
    if (!holding_) {
        if (dist <= reach - 0.05f) {
            pointer.press(carScreenPoint(world, pos));
            holding_ = true;
            swung_ = 0;
            ++presses_;
        }
        return;
    }
    // Holding: let go when the heading, carried forward to the moment the release acts, meets
    // the bend's exit direction.
    float turnPerFrame = prevStep.magnitude() > 1e-4f ? signedDegrees(prevStep, step) : 0.0f;
    swung_ += std::fabs(turnPerFrame);
    float headingErr = signedDegrees(step, target.direction) - turnPerFrame * kReleaseLeadFrames;
    bool turningToward = turnPerFrame == 0 || (headingErr * turnPerFrame) >= 0;
    // A hand lets go when the heading meets the exit, between two frames: the first frame whose
    // span holds that moment takes the release, stamped with it (how long before the frame's end
    // the heading got there, at this turn rate).
    const float framesPast = turnPerFrame != 0 ? -headingErr / turnPerFrame : 0.0f;
    bool aligned = std::fabs(headingErr) <= settings_.releaseWithinDegrees && framesPast >= 0;
    bool lost = dist > reach + 1.0f;
    if ((aligned && swung_ > 10.0f) || (!turningToward && swung_ > 10.0f && std::fabs(headingErr) < 30.0f) || lost) {
        const double frame = world.timeState().unscaledDeltaTime;
        pointer.release(aligned ? std::min(framesPast, 1.0f) * frame : 0.0);
        holding_ = false;
        lastReleased_ = anchors_[next_];
        ++next_;
    }
}

int Autopilot::nearestPiece(Vector2 carPos) const {
    // The road piece the car stands on: the first in road order whose centre is within reach of
    // a piece's half length. At a loop's crossing two pieces qualify and the earlier one is the
    // one driven first. Flags and the finish stand among the pieces but are not road. A car on
    // the opening stretch stands on no piece yet.
    if (!road_) return 0;
    const auto& pieces = road_->children();
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        const engine::GameObject& o = pieces[i]->gameObject();
        if (!o.compareTag(TagsAndKeys::WALL) && !o.compareTag(TagsAndKeys::CURVEWALL) &&
            !o.compareTag(TagsAndKeys::END_SECTION) && !o.compareTag(TagsAndKeys::BEGIN_SECTION))
            continue;
        if ((pieces[i]->position().xy() - carPos).magnitude() <= kOnPieceDistance) return i;
    }
    return 0;
}
