#include "SongComposer.h"

#include <algorithm>
#include <cmath>
#include <map>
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
    // An accidental can step outside the octave: Cb gives -1 and wraps to 11, B# gives 12 and
    // wraps to 0.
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

// Lines repeat for as long as the section lasts: with 32 steps, bar 3 step 2 is index 50, which
// wraps to 18. The line must not be empty, as its size is the divisor.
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
        // "x--." reports one note at step 0 of length 3. Holding stops at total, so no note is
        // held past the last bar asked for.
        int len = 1;
        while (s + len < total && steps[static_cast<size_t>(s + len) % steps.size()] == '-') ++len;
        start(s, len, c);
    }
}

class Composer {
public:
    explicit Composer(const Recipe& r) : r_(r) {
        // Tracks live in a growing list: take their addresses once all are there.
        for (int i = 0; i < (r.loop ? 7 : 6); ++i) midi_.addTrack();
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
        if (r_.loop) return runLoop();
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
            const Section& s = r_.sections.at(r_.form[i++]);
            const size_t next = i == r_.form.size() ? static_cast<size_t>(r_.againFrom) : i;
            playSection(s, true, &r_.sections.at(r_.form[next]));
        }
        if (!r_.ending.empty()) {
            playingEnding_ = true;
            playSection(r_.sections.at(r_.ending), false, nullptr);
            if (coinsPlaced_ < r_.coins)
                throw RecipeError("the ending's last bar needs a kick, snare or clap for the last coin");
        }
        return midi_.bytes();
    }

private:
    // The form three times, the same each time but for the first one's fade-in; the loop track
    // marks where the second begins and ends. The clip is the second: it starts with the tails of
    // the first and ends with the very start of the third, which is how it runs on into itself.
    std::vector<uint8_t> runLoop() {
        MidiTrackWriter& marks = midi_.track(6);
        marks.trackName(0, kLoopTrackName);
        for (int time = 0; time < 3; ++time) {
            if (time > 0) marks.note(static_cast<uint64_t>(barTick_), kTicksPerStep, kCoinChannel, 60, 1);
            timeRoundFrom_ = barNumber_;
            for (size_t i = 0; i < r_.form.size(); ++i)
                playSection(r_.sections.at(r_.form[i]), false, &r_.sections.at(r_.form[(i + 1) % r_.form.size()]));
            passes_.clear();
        }
        return midi_.bytes();
    }

    // The bar within this time round of a loop (within the song for a song), so each time round
    // plays alike.
    int barOfTimeRound() const { return barNumber_ - timeRoundFrom_; }

    // Swing delays the odd steps only: with a swing of 20, step 3 falls 3 * 120 + 20 = 380 ticks
    // into the bar and step 4 stays at 480.
    uint64_t tickOf(int64_t barStart, int step) const {
        uint64_t t = static_cast<uint64_t>(barStart) + static_cast<uint64_t>(step) * kTicksPerStep;
        return step % 2 ? t + static_cast<uint64_t>(r_.swing) : t;
    }

    // How loud a section plays: channel expression (CC 11) by its energy, about 12 dB from hush to peak.
    static int expressionOf(int energy) {
        static const int levels[] = {64, 84, 100, 114, 127};
        return levels[std::clamp(energy, 1, 5) - 1];
    }

    void express(uint64_t tick, int value) {
        if (value == expression_) return;
        expression_ = value;
        for (auto [t, ch] : {std::pair{drums_, kDrumChannel}, {bass_, kBassChannel}, {chords_, kChordChannel}, {lead_, kLeadChannel}})
            t->controller(tick, ch, 11, static_cast<uint8_t>(value));
    }

    // `next`: the section that follows in the form (none for the ending). The section's last bar
    // leads into it: a drum fill, and a swell when the next one plays louder.
    void playSection(const Section& s, bool coins, const Section* next) {
        const int pass = passes_[s.name]++;
        const bool opening = barNumber_ == 0;
        // Stop after the bar that holds the last coin; the ending follows it.
        for (int bar = 0; bar < s.bars && (!coins || coinsPlaced_ < formCoins_); ++bar) {
            finalBar_ = playingEnding_ && bar == s.bars - 1;
            Chord chord = parseChord(s.progression[static_cast<size_t>(bar) % s.progression.size()]);
            const Section* into = bar + 1 < s.bars ? &s : next;
            Chord nextChord = into ? parseChord(into->progression[static_cast<size_t>(bar + 1 < s.bars ? bar + 1 : 0) %
                                                                   into->progression.size()])
                                   : chord;
            // The song fades in over its opening section and out over the ending's last bar.
            const int level = expressionOf(s.energy);
            if (opening) {
                express(static_cast<uint64_t>(barTick_), level - (s.bars - bar) * 12 / s.bars);
            } else {
                // A quieter section settles in just after its one, which (often a coin) still lands.
                express(level < expression_ ? tickOf(barTick_, 2) : static_cast<uint64_t>(barTick_), level);
            }
            playDrums(s, bar, coins, pass);
            const bool lastCoinBar = coins && coinsPlaced_ >= formCoins_;
            const bool sectionEnd = bar == s.bars - 1 || lastCoinBar;
            if (sectionEnd && !finalBar_) {
                const int towards = lastCoinBar ? r_.sections.at(r_.ending.empty() ? s.name : r_.ending).energy
                                                : (next ? next->energy : s.energy);
                playFill(s, towards > s.energy);
                if (towards > s.energy) swell(level, expressionOf(towards));
            }
            if (finalBar_) fadeOut(level);
            if (!s.bass.empty() && s.bass != "-") playBass(r_.basses.at(s.bass), bar, chord, nextChord, pass);
            if (!s.chords.empty() && s.chords != "-") playChords(r_.chords.at(s.chords), bar, chord);
            if (!s.lead.empty() && s.lead != "-") playLead(r_.leads.at(s.lead), s.name, bar, chord, pass);
            barTick_ += kStepsPerBar * kTicksPerStep;
            ++barNumber_;
        }
    }

    // Accents: the one loudest, then the backbeats, the other beats, the off eighths, the 16ths.
    static int accentOf(int step) {
        if (step == 0) return 118;
        if (step == 4 || step == 12) return 110;
        if (step % 4 == 0) return 100;
        return step % 2 == 0 ? 88 : 76;
    }

    void playDrums(const Section& s, int bar, bool coins, int pass) {
        coinSteps_.assign(kStepsPerBar, false);
        if (s.drums.empty() || s.drums == "-") return;
        const DrumPattern& d = r_.drums.at(s.drums);
        auto& coinSteps = coinSteps_;
        coinSteps.assign(kStepsPerBar, false);
        for (int step = 0; step < kStepsPerBar; ++step) {
            bool coin = coins ? !d.coin.empty() && stepOf(d.coin, bar, step) == 'x' && coinsPlaced_ < formCoins_
                              : finalBar_ && coinsPlaced_ < r_.coins && bodyHitAt(d, bar, step);
            coinSteps[static_cast<size_t>(step)] = coin;
            bool struck = false;
            for (const auto& [lane, steps] : d.lanes) {
                char c = stepOf(steps, bar, step);
                if (c == '.') continue;
                bool body = lane == "kick" || lane == "snare" || lane == "clap";
                struck = struck || body;
                int vel = accentOf(step) + (c == 'X' ? 9 : 0);
                // Cymbals ride under the hits, and a little unevenly, as a hand plays them.
                if (lane == "hat" || lane == "shaker" || lane == "ride")
                    vel = 40 + vel / 5 + static_cast<int>((static_cast<unsigned>(barOfTimeRound() * 7 + step * 13 + pass * 5)) % 7);
                if (coin && body) vel = 127;
                drums_->note(tickOf(barTick_, step), 60, kDrumChannel, static_cast<uint8_t>(drumNote(lane)),
                             static_cast<uint8_t>(std::clamp(vel, 1, 127)));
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
        // Ghost notes on the snare in the busier sections: soft 16ths between the hits, never just
        // before a coin, whose attack must stand out from what precedes it.
        auto snare = d.lanes.find("snare");
        if (s.energy < 3 || snare == d.lanes.end()) return;
        for (int step : {3, 7, 10, 15}) {
            const bool beforeCoin = coinSteps[static_cast<size_t>((step + 1) % kStepsPerBar)] ||
                                    (step + 2 < kStepsPerBar && coinSteps[static_cast<size_t>(step + 2)]);
            if (beforeCoin || step == 15 || stepOf(snare->second, bar, step) != '.' || bodyHitAt(d, bar, step)) continue;
            if ((step + pass + barOfTimeRound()) % 3 == 0) continue;
            drums_->note(tickOf(barTick_, step), 40, kDrumChannel, 38, static_cast<uint8_t>(26 + step % 3 * 4));
        }
    }

    // Must name the same lanes as the body test in playDrums(), or the ending's coin could land on
    // a step that counts as unstruck.
    static bool bodyHitAt(const DrumPattern& d, int bar, int step) {
        for (const char* lane : {"kick", "snare", "clap"})
            if (auto it = d.lanes.find(lane); it != d.lanes.end() && stepOf(it->second, bar, step) != '.') return true;
        return false;
    }

    // A fill over the section's last beats, rising into the next section: toms falling from high
    // to low, or a snare roll when the next section builds. The last beat's second half stays
    // clear so the next bar's one (often a coin) starts from quiet.
    void playFill(const Section& s, bool building) {
        const int from = building ? 6 : 10;
        for (int step = from; step < kStepsPerBar - 3; ++step) {
            const int rise = (step - from) * 4;
            int note = building ? 38 : (step < 11 ? 50 : step < 12 ? 48 : 45);
            if ((building && step % 2) || coinSteps_[static_cast<size_t>(step + 1)]) continue;
            drums_->note(tickOf(barTick_, step), 60, kDrumChannel, static_cast<uint8_t>(note),
                         static_cast<uint8_t>(std::min(127, 84 + rise + s.energy * 3)));
        }
    }

    // The last bar swells from this section's level to the next one's.
    void swell(int from, int to) {
        for (int step = 0; step < kStepsPerBar; step += 2)
            express(tickOf(barTick_, step), from + (to - from) * step / kStepsPerBar);
    }

    void fadeOut(int from) {
        for (int step = 2; step <= kStepsPerBar; step += 2)
            express(static_cast<uint64_t>(barTick_) + static_cast<uint64_t>(step * kTicksPerStep),
                    from - (from - 40) * step / kStepsPerBar);
    }

    void playBass(const BassPattern& p, int bar, const Chord& chord, const Chord& next, int pass) {
        std::string barSteps;
        for (int s = 0; s < kStepsPerBar; ++s) barSteps += stepOf(p.steps, bar, s);
        int root = 36 + chord.root;
        if (root > 43) root -= 12;  // keep the bass between E1 and G2
        int nextRoot = 36 + next.root;
        if (nextRoot > 43) nextRoot -= 12;
        // Into a new chord the bass walks: the bar's last eighth, if free, takes a passing note a
        // step from the next root (a semitone below it, or a scale step above on later passes).
        const bool walk = next.root != chord.root && barSteps[14] != '-' && barSteps[15] != '-' && barSteps[14] != 'r';
        if (walk) barSteps[14] = 'p', barSteps[15] = '-';
        heldNotes(barSteps, 1, [&](int step, int len, char c) {
            int n = root;
            if (c == '3') n += chord.intervals[1];
            else if (c == '5') n += chord.intervals[2];
            else if (c == '7') n += chord.intervals.size() > 3 ? chord.intervals[3] : 10;
            else if (c == 'o') n += 12;
            else if (c == '2') n += 2;
            else if (c == '4') n += 5;
            else if (c == '6') n += 9;
            else if (c == 'p') n = pass % 2 ? nextRoot + 2 : nextRoot - 1;
            // Later passes answer a repeated root off the beat with its octave or fifth.
            if (c == 'r' && step % 4 && pass % 2) n += step % 8 == 6 ? 7 : 12;
            const int vel = step == 0 ? 108 : step % 4 == 0 ? 98 : c == 'p' ? 90 : 86;
            bass_->note(tickOf(barTick_, step), static_cast<uint64_t>(len * kTicksPerStep - 12), kBassChannel,
                        static_cast<uint8_t>(n), static_cast<uint8_t>(vel));
        });
    }

    void playChords(const ChordPattern& p, int bar, const Chord& chord) {
        std::string barSteps;
        for (int s = 0; s < kStepsPerBar; ++s) barSteps += stepOf(p.steps, bar, s);
        // The bar's root pitch class, voiced from D3 to C#4 above the bass.
        int root = 50 + (chord.root - 2 + 12) % 12;
        heldNotes(barSteps, 1, [&](int step, int len, char) {
            const int vel = step == 0 ? 76 : step % 4 == 0 ? 68 : 62;
            for (int iv : chord.intervals)
                chords_->note(tickOf(barTick_, step), static_cast<uint64_t>(len * kTicksPerStep - 8), kChordChannel,
                              static_cast<uint8_t>(root + iv), static_cast<uint8_t>(vel));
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

    struct LeadNote {
        int step, len, degree;  // degree from 0, the key's root in the lead's octave
    };

    // The pattern is the motif; each bar of a four-bar phrase develops it: the statement, a
    // sequence a step up or down, the statement with passing notes (an octave up on repeats),
    // and an answer that turns the motif back and comes home to the root. Later passes of a
    // section shift which bar does what, so a repeated section is not a copy.
    std::vector<LeadNote> developed(const LeadPattern& p, const std::string& sectionName, int bar, int pass) const {
        const int patternBar = bar % p.bars;
        std::vector<LeadNote> notes;
        size_t index = 0;  // degrees are taken in turn across the whole pattern
        for (int b = 0; b < patternBar; ++b)
            for (int s = 0; s < kStepsPerBar; ++s) index += p.rhythm[static_cast<size_t>(b * kStepsPerBar + s)] == 'x';
        heldNotes(p.rhythm.substr(static_cast<size_t>(patternBar) * kStepsPerBar, kStepsPerBar), 1,
                  [&](int step, int len, char) { notes.push_back({step, len, p.degrees[index++ % p.degrees.size()] - 1}); });
        if (notes.empty() || p.degrees.size() < 2) return notes;  // a held note (an ending's) stays as it is
        // Which telling of the phrase this is: each section that sings the motif, each pass of it
        // and each phrase in it tells it its own way.
        int telling = pass * 5 + bar / 4;
        for (char c : sectionName) telling += static_cast<unsigned char>(c);
        const int role = bar % 4;
        if (role == 0) {
            if (telling % 3 == 1) notes.back().degree += notes.back().degree > notes.front().degree ? -1 : 1;
            if (telling % 3 == 2) for (auto& n : notes) n.degree += 7;
        } else if (role == 1) {
            static const int shifts[] = {1, -1, 2, -2};
            for (auto& n : notes) n.degree += shifts[telling % 4];
        } else if (role == 2) {
            // Passing notes: a long note gives its second half, a long rest its middle, to the
            // scale step toward the next note.
            std::vector<LeadNote> filled;
            for (size_t i = 0; i < notes.size(); ++i) {
                LeadNote n = notes[i];
                const int to = notes[(i + 1) % notes.size()].degree;
                const int step = to > n.degree ? 1 : to < n.degree ? -1 : 1;
                const int gap = (i + 1 < notes.size() ? notes[i + 1].step : kStepsPerBar) - n.step - n.len;
                if (n.len >= 4) {
                    filled.push_back({n.step, n.len / 2, n.degree});
                    filled.push_back({n.step + n.len / 2, n.len - n.len / 2, n.degree + step});
                } else {
                    filled.push_back(n);
                    if (gap >= 4) filled.push_back({n.step + n.len + gap / 2, std::max(1, gap / 2 - 1), n.degree + step});
                }
            }
            notes = filled;
            if (telling % 2) for (auto& n : notes) n.degree += 7;
        } else {
            // The answer: the motif backwards (or upside down) on its rhythm, coming home to the root.
            const int first = notes.front().degree;
            std::vector<int> back;
            for (auto it = notes.rbegin(); it != notes.rend(); ++it) back.push_back(it->degree);
            for (size_t i = 0; i < notes.size(); ++i)
                notes[i].degree = telling % 2 ? 2 * first - notes[i].degree : back[i];
            notes.back().degree = notes.back().degree >= 4 ? 7 : 0;
        }
        // Over the phrase's part, later tellings move it up a register, or break its first long
        // note into two.
        if (role != 2 && (telling / 4) % 2) for (auto& n : notes) n.degree += 7;
        if ((telling / 2) % 3 == 1 && notes.front().len >= 2) {
            LeadNote& f = notes.front();
            const int half = f.len / 2;
            notes.insert(notes.begin() + 1, LeadNote{f.step + half, f.len - half, f.degree + (role % 2 ? -1 : 1)});
            notes.front().len = half;
        }
        return notes;
    }

    void playLead(const LeadPattern& p, const std::string& sectionName, int bar, const Chord& chord, int pass) {
        const int base = r_.keyRoot + 12 * (1 + r_.leadOctave);
        for (const LeadNote& ln : developed(p, sectionName, bar, pass)) {
            const int d = ln.degree;
            const int octave = d >= 0 ? d / 7 : -((-d + 6) / 7);
            int n = base + r_.scale[static_cast<size_t>(d - octave * 7)] + 12 * octave;
            if (n > base + 21) n -= 12;  // a register change stays within what the instrument sings
            if (ln.step % (kStepsPerBar / 2) == 0) n = onChord(n, chord);
            const int vel = ln.step == 0 ? 96 : ln.step == 8 ? 90 : ln.step % 4 == 0 ? 84 : 78;
            lead_->note(tickOf(barTick_, ln.step), static_cast<uint64_t>(ln.len * kTicksPerStep - 10), kLeadChannel,
                        static_cast<uint8_t>(std::clamp(n, 0, 127)), static_cast<uint8_t>(vel));
        }
    }

    const Recipe& r_;
    MidiFileWriter midi_{1, kTicksPerQuarter};
    MidiTrackWriter *conductor_, *drums_, *bass_, *chords_, *lead_, *coins_;
    int64_t barTick_ = 0;
    int barNumber_ = 0;
    int timeRoundFrom_ = 0;  // the bar a loop's time round began at
    int coinsPlaced_ = 0;
    int formCoins_ = 0;      // coins the form carries; the ending may carry the last one
    int expression_ = -1;    // the channels' expression now (CC 11)
    std::map<std::string, int> passes_;  // times each section has been played
    std::vector<bool> coinSteps_;        // the steps of the bar being played that carry coins
    bool finalBar_ = false;  // playing the ending's last bar
    bool playingEnding_ = false;
};

}  // namespace

std::vector<uint8_t> composeSong(const Recipe& recipe) { return Composer(recipe).run(); }

}  // namespace songs
