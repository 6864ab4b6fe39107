// What the car is doing, as one value, and every way it changes, in one table. The car
// controller's run-over flag (endGame: crashed, or revived less than half a second ago) is read
// from the phase; its tether flags (canDraft, isDrafting) keep their own value, because they
// outlast a crash and a won run (a car crashed while swinging is still "swinging" for its next
// release after the revive), which the phase does not remember.
#pragma once

enum class CarPhase {
    driving,   // on the road, not tied (also waiting to start or restart)
    attached,  // tied to an anchor by the spring this hold, not yet swung
    swinging,  // swung around the anchor
    exiting,   // released onto the bend's exit: the exit routine or its centring steers the car
    crashed,     // stopped by a wall (or off the road); only a revive leaves it
    recovering,  // revived and put back, not yet taking input (half a second); a crash ends it
    finished,    // the run is won; the car drives on with the run over
};

enum class CarEvent {
    attached,          // the spring ties the car to the anchor
    swung,             // a swing step
    releasedOntoExit,  // a release within the exit gate: the exit routine starts
    releasedFree,      // a release outside the gate: nothing steers the car
    exitEnded,         // the exit routine or the centring stopped
    crashed,
    revived,
    recovered,  // the revive's half second is over
    runWon,
};

const char* carPhaseName(CarPhase phase);

// The phase after `event` in `phase`.
constexpr CarPhase nextCarPhase(CarPhase phase, CarEvent event) {
    if (event == CarEvent::crashed) return CarPhase::crashed;
    if (phase == CarPhase::crashed) return event == CarEvent::revived ? CarPhase::recovering : phase;
    if (phase == CarPhase::recovering) return event == CarEvent::recovered ? CarPhase::driving : phase;
    if (phase == CarPhase::finished) return phase;
    switch (event) {
        case CarEvent::attached: return CarPhase::attached;
        case CarEvent::swung: return CarPhase::swinging;
        case CarEvent::releasedOntoExit: return CarPhase::exiting;
        case CarEvent::releasedFree: return CarPhase::driving;
        case CarEvent::exitEnded: return phase == CarPhase::exiting ? CarPhase::driving : phase;
        case CarEvent::revived: return CarPhase::driving;
        case CarEvent::recovered: return phase;
        case CarEvent::runWon: return CarPhase::finished;
        case CarEvent::crashed: break;
    }
    return phase;
}
