#include "SongComposer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/MidiFileWriter.h"

namespace songs {
namespace {

using Brevik::Synth::Midi::MidiFileWriter;
using Brevik::Synth::Midi::MidiTrackWriter;


struct Chord {
    int root = 0;  // pitch class
    std::vector<int> intervals;
};

Chord parseChord(const std::string& symbol) {
    static const std::string letters = "CDEFGAB";
    static const int semis[] = {0, 2, 4, 5, 7, 9, 11};
    if (symbol.empty() || letters.find(symbol[0]) == std::string::npos)
        throw RecipeError("'" + symbol + "' is not a chord (like Am, F, C7, Dm7, Gsus4, Bdim)");
    Chord c;
    c.root = semis[letters.find(symbol[0])];
    size_t i = 1;
    if (i < symbol.size() && symbol[i] == '#') c.root++, i++;
    else if (i < symbol.size() && symbol[i] == 'b') c.root--, i++;
    c.root = (c.root + 12) % 12;
    std::string q = symbol.substr(i);
    if (q == "") c.intervals = {0, 4, 7};
    else if (q == "m") c.intervals = {0, 3, 7};
    else if (q == "7") c.intervals = {0, 4, 7, 10};
    else if (q == "m7") c.intervals = {0, 3, 7, 10};
    else if (q == "maj7") c.intervals = {0, 4, 7, 11};
    else if (q == "sus2") c.intervals = {0, 2, 7};
    else if (q == "sus4") c.intervals = {0, 5, 7};
    else if (q == "dim") c.intervals = {0, 3, 6};
    else throw RecipeError("chord '" + symbol + "' has an unknown quality '" + q + "'");
    return c;
}

int drumNote(const std::string& lane) {
    if (lane == "kick") return 36;
    if (lane == "rim") return 37;
    if (lane == "snare") return 38;
    if (lane == "clap") return 39;
    if (lane == "hat") return 42;
    if (lane == "tom") return 45;
    if (lane == "open") return 46;
    if (lane == "crash") return 49;
    if (lane == "hitom") return 50;
    if (lane == "ride") return 51;
    return 70;  // shaker (maracas)
}

char stepOf(const std::string& steps, int bar, int step) {
    size_t n = steps.size();
    return steps[(static_cast<size_t>(bar) * kStepsPerBar + static_cast<size_t>(step)) % n];
}

// Notes of a held-steps line: start at a note step, hold through '-', end at '.' or the next note.
template <class Start>
void heldNotes(const std::string& steps, int bars, const Start& start) {
    const int total = bars * kStepsPerBar;
    for (int s = 0; s < total; ++s) {
        char c = steps[static_cast<size_t>(s) % steps.size()];
        if (c == '.' || c == '-') continue;
        int len = 1;
        while (s + len < total && steps[static_cast<size_t>(s + len) % steps.size()] == '-') ++len;
        start(s, len, c);
    }
}

class Composer {
public:
    explicit Composer(const Recipe& r) : r_(r) {
        // Tracks live in a growing list: take their addresses once all are there.
        for (int i = 0; i < 6; ++i) midi_.addTrack();
        conductor_ = &midi_.track(0);
        drums_ = &midi_.track(1);
        bass_ = &midi_.track(2);
        chords_ = &midi_.track(3);
        lead_ = &midi_.track(4);
        coins_ = &midi_.track(5);
        conductor_->trackName(0, r.title);
        conductor_->tempo(0, static_cast<uint32_t>(std::lround(60e6 / r.tempo)));
        conductor_->timeSignature(0, 4, 2);
        drums_->trackName(0, "drums");
        bass_->trackName(0, "bass");
        chords_->trackName(0, "chords");
        lead_->trackName(0, "lead");
        coins_->trackName(0, kCoinTrackName);
        if (r.drumKit) drums_->programChange(0, kDrumChannel, static_cast<uint8_t>(r.drumKit));
        bass_->programChange(0, kBassChannel, static_cast<uint8_t>(r.bassProgram));
        chords_->programChange(0, kChordChannel, static_cast<uint8_t>(r.chordProgram));
        lead_->programChange(0, kLeadChannel, static_cast<uint8_t>(r.leadProgram));
        // A touch of room on the harmony, none on the drums, so the hits stay sharp.
        for (auto [t, ch, rev] : {std::tuple{bass_, kBassChannel, 10}, {chords_, kChordChannel, 50}, {lead_, kLeadChannel, 35},
                                  {drums_, kDrumChannel, 0}}) {
            t->controller(0, ch, 91, static_cast<uint8_t>(rev));
            t->controller(0, ch, 93, 0);
        }
        // Drums and bass at the synthesiser's own volume unless the recipe mixes them otherwise.
        for (auto [t, ch, vol, plain] : {std::tuple{drums_, kDrumChannel, r.drumVolume, 100}, {bass_, kBassChannel, r.bassVolume, 100},
                                         {chords_, kChordChannel, r.chordVolume, -1}, {lead_, kLeadChannel, r.leadVolume, -1}})
            if (vol != plain) t->controller(0, ch, 7, static_cast<uint8_t>(vol));
    }

    std::vector<uint8_t> run() {
        // With an ending, the last coin is its last bar's opening hit, alone after a bar of rest
        // from coins, so the winning star can sit between it and the others.
        formCoins_ = r_.ending.empty() ? r_.coins : r_.coins - 1;
        size_t i = 0;
        int passCoins = -1;
        while (coinsPlaced_ < formCoins_) {
            if (i == r_.form.size()) {
                if (passCoins == coinsPlaced_) throw RecipeError("the form carries no coin beats to repeat");
                passCoins = coinsPlaced_;
                i = static_cast<size_t>(r_.againFrom);
            }
            playSection(r_.sections.at(r_.form[i++]), true);
        }
        if (!r_.ending.empty()) {
            playSection(r_.sections.at(r_.ending), false);
            if (coinsPlaced_ < r_.coins)
                throw RecipeError("the ending's last bar needs a kick, snare or clap for the last coin");
        }
        return midi_.bytes();
    }

private:
    uint64_t tickOf(int64_t barStart, int step) const {
        uint64_t t = static_cast<uint64_t>(barStart) + static_cast<uint64_t>(step) * kTicksPerStep;
        return step % 2 ? t + static_cast<uint64_t>(r_.swing) : t;
    }

    void playSection(const Section& s, bool coins) {
        // Stop after the bar that holds the last coin; the ending follows it.
        for (int bar = 0; bar < s.bars && (!coins || coinsPlaced_ < formCoins_); ++bar) {
            finalBar_ = !coins && bar == s.bars - 1;
            Chord chord = parseChord(s.progression[static_cast<size_t>(bar) % s.progression.size()]);
            int barIndexInPattern = bar;
            playDrums(s, barIndexInPattern, coins);
            if (!s.bass.empty() && s.bass != "-") playBass(r_.basses.at(s.bass), bar, chord);
            if (!s.chords.empty() && s.chords != "-") playChords(r_.chords.at(s.chords), bar, chord);
            if (!s.lead.empty() && s.lead != "-") playLead(r_.leads.at(s.lead), bar, chord);
            barTick_ += kStepsPerBar * kTicksPerStep;
            ++barNumber_;
        }
    }

    void playDrums(const Section& s, int bar, bool coins) {
        if (s.drums.empty() || s.drums == "-") return;
        const DrumPattern& d = r_.drums.at(s.drums);
        for (int step = 0; step < kStepsPerBar; ++step) {
            bool coin = coins ? !d.coin.empty() && stepOf(d.coin, bar, step) == 'x' && coinsPlaced_ < formCoins_
                              : finalBar_ && coinsPlaced_ < r_.coins && bodyHitAt(d, bar, step);
            bool struck = false;
            for (const auto& [lane, steps] : d.lanes) {
                char c = stepOf(steps, bar, step);
                if (c == '.') continue;
                bool body = lane == "kick" || lane == "snare" || lane == "clap";
                struck = struck || body;
                int vel = c == 'X' ? 118 : 92;
                if (lane == "hat" || lane == "shaker" || lane == "ride") vel -= 30;
                if (coin && body) vel = 127;
                drums_->note(tickOf(barTick_, step), 60, kDrumChannel, static_cast<uint8_t>(drumNote(lane)),
                             static_cast<uint8_t>(vel));
            }
            if (!coin) continue;
            if (!struck)
                throw RecipeError("bar " + std::to_string(barNumber_ + 1) + " step " + std::to_string(step + 1) +
                                  ": a coin beat needs a kick, snare or clap under it");
            uint64_t t = tickOf(barTick_, step);
            double seconds = static_cast<double>(t) / kTicksPerQuarter * 60.0 / r_.tempo;
            if (seconds < kEarliestCoinSeconds)
                throw RecipeError("the first coin beat at " + std::to_string(seconds) + " s comes before the road");
            coins_->note(t, kTicksPerStep / 2, kCoinChannel, 60, 1);
            ++coinsPlaced_;
        }
    }

    static bool bodyHitAt(const DrumPattern& d, int bar, int step) {
        for (const char* lane : {"kick", "snare", "clap"})
            if (auto it = d.lanes.find(lane); it != d.lanes.end() && stepOf(it->second, bar, step) != '.') return true;
        return false;
    }

    void playBass(const BassPattern& p, int bar, const Chord& chord) {
        std::string barSteps;
        for (int s = 0; s < kStepsPerBar; ++s) barSteps += stepOf(p.steps, bar, s);
        int root = 36 + chord.root;
        if (root > 43) root -= 12;  // keep the bass between E1 and G2
        heldNotes(barSteps, 1, [&](int step, int len, char c) {
            int n = root;
            if (c == '3') n += chord.intervals[1];
            else if (c == '5') n += chord.intervals[2];
            else if (c == '7') n += chord.intervals.size() > 3 ? chord.intervals[3] : 10;
            else if (c == 'o') n += 12;
            else if (c == '2') n += 2;
            else if (c == '4') n += 5;
            else if (c == '6') n += 9;
            bass_->note(tickOf(barTick_, step), static_cast<uint64_t>(len * kTicksPerStep - 12), kBassChannel,
                        static_cast<uint8_t>(n), 100);
        });
    }

    void playChords(const ChordPattern& p, int bar, const Chord& chord) {
        std::string barSteps;
        for (int s = 0; s < kStepsPerBar; ++s) barSteps += stepOf(p.steps, bar, s);
        // The bar's root pitch class, voiced from D3 to C#4 above the bass.
        int root = 50 + (chord.root - 2 + 12) % 12;
        heldNotes(barSteps, 1, [&](int step, int len, char) {
            for (int iv : chord.intervals)
                chords_->note(tickOf(barTick_, step), static_cast<uint64_t>(len * kTicksPerStep - 8), kChordChannel,
                              static_cast<uint8_t>(root + iv), 70);
        });
    }

    // On beats 1 and 3 the melody lands on the chord: a scale note outside it moves to the nearest
    // chord note (down on a tie, so a line falls into its cadence).
    static int onChord(int note, const Chord& chord) {
        auto inChord = [&](int n) {
            for (int iv : chord.intervals)
                if ((n - chord.root - iv) % 12 == 0) return true;
            return false;
        };
        for (int d = 0; d < 6; ++d) {
            if (inChord(note - d)) return note - d;
            if (inChord(note + d)) return note + d;
        }
        return note;
    }

    void playLead(const LeadPattern& p, int bar, const Chord& chord) {
        int patternBar = bar % p.bars;
        std::string barSteps = p.rhythm.substr(static_cast<size_t>(patternBar) * kStepsPerBar, kStepsPerBar);
        // Degrees are taken in turn across the whole pattern, so count the notes of earlier bars.
        size_t index = 0;
        for (int b = 0; b < patternBar; ++b)
            for (int s = 0; s < kStepsPerBar; ++s) index += p.rhythm[static_cast<size_t>(b * kStepsPerBar + s)] == 'x';
        heldNotes(barSteps, 1, [&](int step, int len, char) {
            int d = p.degrees[index++ % p.degrees.size()] - 1;
            int octave = d >= 0 ? d / 7 : -((-d + 6) / 7);
            int n = r_.keyRoot + 12 * (1 + r_.leadOctave) + r_.scale[static_cast<size_t>(d - octave * 7)] + 12 * octave;
            if (step % (kStepsPerBar / 2) == 0) n = onChord(n, chord);
            lead_->note(tickOf(barTick_, step), static_cast<uint64_t>(len * kTicksPerStep - 10), kLeadChannel,
                        static_cast<uint8_t>(std::clamp(n, 0, 127)), 96);
        });
    }

    const Recipe& r_;
    MidiFileWriter midi_{1, kTicksPerQuarter};
    MidiTrackWriter *conductor_, *drums_, *bass_, *chords_, *lead_, *coins_;
    int64_t barTick_ = 0;
    int barNumber_ = 0;
    int coinsPlaced_ = 0;
    int formCoins_ = 0;      // coins the form carries; the ending may carry the last one
    bool finalBar_ = false;  // playing the ending's last bar
};

}  // namespace

std::vector<uint8_t> composeSong(const Recipe& recipe) { return Composer(recipe).run(); }

}  // namespace songs
