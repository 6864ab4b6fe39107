// What a listener checks in a song, read from its MIDI: whether bass, chords and lead agree bar by
// bar, how much the lead repeats itself, and how many pitches it uses. Bars are 4/4 at the song's
// opening tempo, as the composer writes them.
#pragma once
#include <vector>

#include "SongMidi.h"

namespace songs {

struct SongNote {
    double start, end;
    int pitch, velocity;
};

// The notes of one channel, by start time.
std::vector<SongNote> notesOf(const SongMidi& song, int channel);

struct HarmonyFigures {
    int bars = 0;                // bars where the bass starts a note and the chords sound
    std::vector<int> clashBars;  // of those, the bars (from 1) whose bass root is no chord tone
    int strongLeadNotes = 0;     // lead notes starting on beat 1 or 3 of a bar with chords
    int strongLeadChordTones = 0;
    double leadShare() const { return strongLeadNotes ? double(strongLeadChordTones) / strongLeadNotes : 0.0; }
};
HarmonyFigures harmonyOf(const SongMidi& song);

struct LeadFigures {
    int bars = 0;          // bars where the lead starts a note
    int distinctBars = 0;  // different bars among them (rhythm and pitches)
    int pitchClasses = 0;
    bool fullScale = false;  // its pitch classes hold a whole diatonic scale
    double distinctShare() const { return bars ? double(distinctBars) / bars : 0.0; }
};
LeadFigures leadOf(const SongMidi& song);

}  // namespace songs
