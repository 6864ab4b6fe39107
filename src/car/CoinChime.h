// The chime of an eaten coin, on the coin's beat. What the player hears now was mixed a little
// ahead, so a chime started when the car touches its coin would come late: each coin's chime is
// timed on the song's clock instead, as its beat comes within reach, and taken back while it is
// still silent if the car stops short of the coin (a crash, a pause, the run's end). A coin eaten
// that was not timed (reached early, or right after a start) chimes on its beat if that is still
// ahead, else at once. Setting audio.coinSound off silences it.
#pragma once
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
}
class Coin;
class LevelWays;
class PlayerMovement;
struct CoinPickup;

class CoinChime : public engine::Behaviour {
public:
    // How far ahead of the song clock a chime is timed: more than the device mixes ahead, and
    // little enough that a crash just before a coin still takes its chime back.
    static constexpr double kAheadSeconds = 0.2;

    engine::AudioClipPtr chime;
    float volume = 0.5f;  // of the song's source: under the kick
    engine::Ref<PlayerMovement> movement;

    // Chimes timed and not yet taken back (for tests).
    int timedCount() const;
    // The setting changed during the run (the settings panel over the paused run).
    void setOn(bool on) { on_ = on; }

protected:
    void onStart() override;
    void onUpdate() override;

private:
    struct Beat {
        engine::Ref<Coin> coin;
        double time = 0;
        int id = 0;        // the song source's one-shot number
        bool timed = false;
    };
    engine::AudioSource* song() const;
    LevelWays* road() const;
    void gather();
    void takeBack(engine::AudioSource* music);
    void eaten(const CoinPickup& pickup);

    bool on_ = true;
    bool gathered_ = false;
    bool anyTimed_ = false;
    int seenRevision_ = 0, seenSong_ = 0;
    std::vector<Beat> beats_;  // by time
};
