// The car's tether to a bend's drift anchor, part of the car controller: the anchor in reach (the
// anchor search's latest find), whether the spring ties the car to it this hold and whether the
// car has swung around it, and the anchor last released (its touch events are sent once). The
// tie and the swing outlast a crash: a car crashed while swinging is still swinging for its next
// release after a revive, and a won run's car keeps tethering as it drives on.
#pragma once
#include "engine/Ref.h"
#include "track/DriftPoint.h"

class CarTether {
public:
    // The way out of a roundabout for a release heading along `heading`: the axis less than a
    // quarter turn clockwise of the heading, else left.
    static engine::Vector2 RoundaboutExit(engine::Vector2 heading);
    // The roundabout's arm the car came in by, closed behind it (the car may not go back out).
    static void CloseRoundaboutEntry(DriftPoint& anchor);

    // The anchor in reach, or none.
    DriftPoint* anchor() const { return anchor_.get(); }
    void setAnchor(DriftPoint* anchor) { anchor_ = anchor; }
    // The search's latest find: an anchor is taken from the search once, until another is found.
    bool isNewFind(const DriftPoint* anchor) const { return anchor != found_.get(); }
    void noteFind(DriftPoint& anchor) { found_ = &anchor; }

    // The spring ties the car to `anchor` this hold.
    void Attach(DriftPoint& anchor) {
        tiedTo_ = &anchor;
        tied_ = true;
    }
    void Swing() { swinging_ = true; }
    // Let go: neither tied nor swinging.
    void Release() {
        tied_ = false;
        swinging_ = false;
    }
    // A revive unties the car (its swing stays until the next release).
    void Untie() { tied_ = false; }

    bool tied() const { return tied_; }
    bool swinging() const { return swinging_; }
    // The anchor tied to the latest hold.
    const engine::Ref<DriftPoint>& tiedTo() const { return tiedTo_; }

    // The anchor last released, whose touch events were sent.
    const engine::Ref<DriftPoint>& passed() const { return passed_; }
    bool isPassed(const DriftPoint* anchor) const { return passed_.get() == anchor; }
    void Pass(DriftPoint& anchor) { passed_ = &anchor; }
    void ForgetPassed() { passed_ = nullptr; }

private:
    engine::Ref<DriftPoint> anchor_;
    engine::Ref<DriftPoint> found_;
    engine::Ref<DriftPoint> tiedTo_;
    engine::Ref<DriftPoint> passed_;
    bool tied_ = false;
    bool swinging_ = false;
};
