// The count-in a paused run resumes with: three beats of the song's tempo, a click and a big
// number (3, 2, 1) on each, and the song and car held until the song can go on from exactly where
// it stood with its next beat falling on the fourth beat of the count, so the player comes back
// in the song's phase. Pure timing: the run controller steps it with real frame time (the game's
// own time stands still meanwhile) and carries out what it says.
#pragma once

class ResumeCountIn {
public:
    static constexpr int kBeats = 3;
    // A tempo outside these is folded in by octaves (a sparse beat list counts its half notes).
    static constexpr double kShortestBeat = 0.3, kLongestBeat = 1.2;

    // What the count asks of this frame.
    struct Step {
        int click = 0;        // this number (3, 2, 1) shows from now with its click
        bool resume = false;  // the song and the car go on now
        bool over = false;    // the last number goes: the count is done
    };

    // The count from now: a beat of `beatSeconds` (real seconds), `toNextBeat` from where the song
    // stands to its next beat (real seconds). The first number and click are due at once.
    Step Begin(double beatSeconds, double toNextBeat);
    // A frame of `seconds` (real time) went by.
    Step Advance(double seconds);
    void Cancel() { counting_ = false; }

    bool counting() const { return counting_; }
    double beatSeconds() const { return beat_; }
    // When the song goes on, from the count's start (real seconds).
    double resumeAt() const { return kBeats * beat_ - toNext_; }
    // The number showing (0 when none).
    int showing() const { return counting_ ? shown_ : 0; }

    // The song's beat at its place: `previous` and `next` beat times around `songTime` (song
    // seconds; a missing one as a negative), at `pitch`; gives the beat and the time to the next
    // beat in real seconds, folded into the limits above. 0.5 s a beat without beats around.
    static void BeatAt(double songTime, double previous, double next, double pitch, double& beatSeconds,
                       double& toNextBeat);

private:
    bool counting_ = false;
    bool resumed_ = false;
    double beat_ = 0.5, toNext_ = 0.5, elapsed_ = 0;
    int shown_ = 0;
};
