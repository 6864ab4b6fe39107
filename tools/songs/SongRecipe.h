// A song written as a recipe: a small text of patterns (16 steps a bar) and a form that strings
// sections of them together. The composer turns it into a four-part MIDI song with a track of
// the beats that carry the coins.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace songs {

struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lanes of a drum pattern: name -> steps ('x' hit, 'X' accent, '.' rest); "coin" marks coin beats.
struct DrumPattern {
    std::map<std::string, std::string> lanes;
    std::string coin;
    int bars = 1;
};

// Bass: one char a step: r root, 3 third, 5 fifth, 7 seventh (2, 4, 6: major second, fourth,
// sixth), o octave, - hold, . rest.
struct BassPattern {
    std::string steps;
    int bars = 1;
};

// Chords: x strike the bar's chord, - hold, . release.
struct ChordPattern {
    std::string steps;
    int bars = 1;
};

// Lead: a rhythm (x note, - hold, . rest) sung on scale degrees taken in turn (1 = key root in the
// lead's octave, 8 the octave above, 0 and below under it).
struct LeadPattern {
    std::string rhythm;
    std::vector<int> degrees;
    int bars = 1;
};

struct Section {
    std::string name;
    int bars = 1;
    std::string drums, bass, chords, lead;  // pattern names; empty: that part rests
    std::vector<std::string> progression;   // chord symbols, one a bar, cycled
    int energy = 3;  // 1 (an intro's hush) to 5 (the peak): how loud and busy the section plays
};

struct Recipe {
    std::string title, author, fileName;
    double tempo = 120;
    int keyRoot = 57;  // MIDI note of the key's root (A3)
    std::vector<int> scale;  // semitones of the mode's seven degrees
    int coins = 0;           // the coin beats the song carries
    int bassProgram = 33, chordProgram = 0, leadProgram = 80, drumKit = 0;
    int drumVolume = 100, bassVolume = 100, chordVolume = 80, leadVolume = 100;  // channel volumes (CC 7)
    int leadOctave = 0;      // octaves above the root's octave + 1
    int swing = 0;           // ticks the off 16ths are pushed late
    std::map<std::string, DrumPattern> drums;
    std::map<std::string, BassPattern> basses;
    std::map<std::string, ChordPattern> chords;
    std::map<std::string, LeadPattern> leads;
    std::map<std::string, Section> sections;
    std::vector<std::string> form;
    int againFrom = 1;       // where the form repeats from while coins are still owed
    std::string ending;      // section played after the last coin's bar
    // A loop (menu music) carries no coins: its form is its loop, played through three times; the
    // clip keeps the second time round, which runs on into itself.
    bool loop = false;
};

// Parses a recipe; `where` names the text in errors ("file:line: what").
Recipe parseRecipe(const std::string& text, const std::string& where);

}  // namespace songs
