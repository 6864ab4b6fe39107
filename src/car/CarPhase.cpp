/*
 * Gives a car phase its enumerator's name as a string literal, which the caller need not free; a
 * value outside the enum yields "?".
 */
#include "car/CarPhase.h"

const char* carPhaseName(CarPhase phase) {
    switch (phase) {
        case CarPhase::driving: return "driving";
        case CarPhase::attached: return "attached";
        case CarPhase::swinging: return "swinging";
        case CarPhase::exiting: return "exiting";
        case CarPhase::crashed: return "crashed";
        case CarPhase::recovering: return "recovering";
        case CarPhase::finished: return "finished";
    }
    return "?";
}
