/*
 * Passes a crossing by the object tagged "Player" to one callback: finishedLevel if set, else
 * endTutorial, else nothing happens.
 */
#include "track/FinishLine.h"

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "track/TrackSeams.h"

void FinishLine::onTriggerEnter(engine::Collider2D& other) {
    if (!other.gameObject().compareTag("Player")) return;
    auto& seams = TrackSeams::of(gameObject().world());
    if (seams.finishedLevel)
        seams.finishedLevel();
    else if (seams.endTutorial)
        seams.endTutorial();
}
