/*
 * Parses the text of a song recipe, line by line, into a Recipe. Outside a pattern, a line's first
 * word picks the setting it fills; a pattern's head line opens a block, and the lines after it are
 * gathered until "end" stores them under the pattern's name. Names are looked up only after the
 * last line, so a section may use patterns, and the form sections, that are written further down.
 * The first error throws a RecipeError with the place and line number, so no partial recipe is
 * returned.
 */
#include "SongRecipe.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace songs {
namespace {

constexpr int kStepsPerBar = 16;

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The key is the line's first word, so the first match is the key itself. A line with nothing
// after it gives an empty string, which the closing checks of parseRecipe refuse for title and
// author.
std::string restOf(const std::string& line, const std::string& key) {
    std::string s = line.substr(line.find(key) + key.size());
    s.erase(0, s.find_first_not_of(" \t"));
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// Carries the position for error messages. It refers to the caller's name string, which must
// outlive it, and parseRecipe advances the line number.
struct Parser {
    const std::string& where;
    int lineNo = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw RecipeError(where + ":" + std::to_string(lineNo) + ": " + what);
    }
    double number(const std::string& w, double lo, double hi) const {
        size_t used = 0;
        double v = 0;
        try {
            v = std::stod(w, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The whole word must be used up: "120x" parses as 120 but stops after 3 of 4 characters.
        // Writing the range test as a negation also refuses NaN, for which every comparison is
        // false.
        if (used != w.size() || !(v >= lo && v <= hi))
            fail("'" + w + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }
    int integer(const std::string& w, int lo, int hi) const {
        double v = number(w, lo, hi);
        // The range is checked before this cast, so the value fits an int; "2.5" becomes 2,
        // differs and is refused.
        if (v != static_cast<int>(v)) fail("'" + w + "' is not a whole number");
        return static_cast<int>(v);
    }
    // Step text of a pattern line: spaces and bar lines '|' are for the eye.
    std::string steps(const std::vector<std::string>& ws, size_t from, const std::string& allowed) const {
        std::string s;
        for (size_t i = from; i < ws.size(); ++i)
            for (char c : ws[i])
                if (c != '|') s += c;
        // Emptiness needs its own test because 0 % 16 is 0. "x--- | x---" has 8 steps once the bar
        // line is gone, so it fails.
        if (s.empty() || s.size() % kStepsPerBar)
            fail("a pattern line needs whole bars of 16 steps, this one has " + std::to_string(s.size()));
        for (char c : s)
            if (allowed.find(c) == std::string::npos) fail(std::string("step '") + c + "' is not one of " + allowed);
        return s;
    }
};

// Gives the note as a number from 48 (C) to 59 (B). Only the second character is read as an
// accidental, so "bb" is B flat, 58.
int noteOfName(const std::string& name, const Parser& p) {
    static const std::string letters = "CDEFGAB";
    static const int semis[] = {0, 2, 4, 5, 7, 9, 11};
    if (name.empty() || letters.find(static_cast<char>(std::toupper(name[0]))) == std::string::npos)
        p.fail("'" + name + "' is not a note name");
    int n = semis[letters.find(static_cast<char>(std::toupper(name[0])))];
    if (name.size() > 1 && name[1] == '#') ++n;
    if (name.size() > 1 && name[1] == 'b') --n;
    // Wraps into one octave, with 12 added because % keeps the sign in C++: Cb is -1 and becomes
    // 59, B# is 12 and becomes 48.
    return 48 + ((n % 12) + 12) % 12;
}

// Semitone offsets of the seven scale notes above the key's root. The closing fail does not
// return, so an unknown mode yields no scale.
std::vector<int> modeScale(const std::string& mode, const Parser& p) {
    if (mode == "major") return {0, 2, 4, 5, 7, 9, 11};
    if (mode == "minor") return {0, 2, 3, 5, 7, 8, 10};
    if (mode == "dorian") return {0, 2, 3, 5, 7, 9, 10};
    if (mode == "mixolydian") return {0, 2, 4, 5, 7, 9, 10};
    if (mode == "phrygian") return {0, 1, 3, 5, 7, 8, 10};
    if (mode == "lydian") return {0, 2, 4, 6, 7, 9, 11};
    p.fail("unknown mode '" + mode + "' (major, minor, dorian, mixolydian, phrygian, lydian)");
}

}  // namespace

Recipe parseRecipe(const std::string& text, const std::string& where) {
    Recipe r;
    // Natural minor, the same offsets as the "minor" mode, stands unless a key line replaces it.
    r.scale = {0, 2, 3, 5, 7, 8, 10};
    Parser p{where};
    std::istringstream in(text);
    // An empty block means the parser is between patterns; this one string decides how the next
    // line is read.
    std::string block, blockName;  // the pattern being read, between its head line and "end"
    DrumPattern drum;
    std::string plain;
    LeadPattern lead;
    bool againSet = false;
    auto bars = [](size_t steps) { return static_cast<int>(steps / kStepsPerBar); };
    for (std::string line; std::getline(in, line);) {
        ++p.lineNo;
        // A comment starts with '#' at the start of a word ("C#" is a note).
        for (size_t h = line.find('#'); h != std::string::npos; h = line.find('#', h + 1))
            if (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1]))) {
                line.erase(h);
                break;
            }
        auto ws = words(line);
        if (ws.empty()) continue;
        const std::string& key = ws[0];
        if (!block.empty()) {
            if (key == "end") {
                if (block == "drums") {
                    if (drum.lanes.empty()) p.fail("drum pattern '" + blockName + "' has no lanes");
                    // Stored by assignment, so a later pattern of the same kind and name replaces
                    // the earlier one.
                    r.drums[blockName] = drum;
                } else if (block == "bass") {
                    if (plain.empty()) p.fail("bass pattern '" + blockName + "' has no steps");
                    r.basses[blockName] = {plain, bars(plain.size())};
                } else if (block == "chords") {
                    if (plain.empty()) p.fail("chord pattern '" + blockName + "' has no steps");
                    r.chords[blockName] = {plain, bars(plain.size())};
                } else {
                    if (lead.rhythm.empty() || lead.degrees.empty())
                        p.fail("lead pattern '" + blockName + "' needs a rhythm and degrees");
                    lead.bars = bars(lead.rhythm.size());
                    r.leads[blockName] = lead;
                }
                block.clear();
                continue;
            }
            if (block == "drums") {
                static const std::vector<std::string> lanes{"kick", "snare", "clap", "hat", "open", "ride",
                                                            "crash", "tom", "hitom", "rim", "shaker", "coin"};
                if (std::find(lanes.begin(), lanes.end(), key) == lanes.end()) p.fail("unknown drum lane '" + key + "'");
                // A coin lane knows only hit or rest, while the other lanes also take 'X'. Coins
                // are kept apart from the lanes, so a pattern with a coin lane alone still counts
                // as having no lanes.
                std::string s = p.steps(ws, 1, key == "coin" ? "x." : "xX.");
                if (key == "coin") drum.coin += s;
                else drum.lanes[key] += s;
                // Lines for the same lane are joined, so the length comes from the joined text of
                // the longest lane: two 16-step kick lines beside one hat line make 2 bars.
                drum.bars = std::max(drum.bars, bars(std::max(s.size(), drum.coin.size())));
                for (const auto& [n, l] : drum.lanes) drum.bars = std::max(drum.bars, bars(l.size()));
            } else if (block == "bass") {
                // Bass and chord lines have no leading keyword, so their steps start at word 0,
                // unlike drum and rhythm lines.
                plain += p.steps(ws, 0, "r234567o-.");
            } else if (block == "chords") {
                plain += p.steps(ws, 0, "x-.");
            } else if (key == "rhythm") {
                lead.rhythm += p.steps(ws, 1, "x-.");
            } else if (key == "degrees") {
                for (size_t i = 1; i < ws.size(); ++i) lead.degrees.push_back(p.integer(ws[i], -14, 22));
            } else {
                p.fail("a lead pattern holds 'rhythm' and 'degrees' lines, not '" + key + "'");
            }
            continue;
        }
        // The count includes the key itself, so need(2) asks for one value. In the one-line
        // branches below, the comma operator runs this check before the value is read.
        auto need = [&](size_t n) {
            if (ws.size() < n) p.fail("'" + key + "' needs " + std::to_string(n - 1) + " value(s)");
        };
        if (key == "title") r.title = restOf(line, "title");
        else if (key == "author") r.author = restOf(line, "author");
        else if (key == "file") need(2), r.fileName = ws[1];
        else if (key == "tempo") need(2), r.tempo = p.number(ws[1], 40, 240);
        else if (key == "coins") need(2), r.coins = p.integer(ws[1], 1, 10000);
        else if (key == "key") {
            need(3);
            r.keyRoot = noteOfName(ws[1], p);
            r.scale = modeScale(ws[2], p);
        } else if (key == "programs") {
            need(4);
            r.bassProgram = p.integer(ws[1], 0, 127);
            r.chordProgram = p.integer(ws[2], 0, 127);
            r.leadProgram = p.integer(ws[3], 0, 127);
        } else if (key == "mix") {
            need(5);
            r.drumVolume = p.integer(ws[1], 0, 127);
            r.bassVolume = p.integer(ws[2], 0, 127);
            r.chordVolume = p.integer(ws[3], 0, 127);
            r.leadVolume = p.integer(ws[4], 0, 127);
        } else if (key == "kit") need(2), r.drumKit = p.integer(ws[1], 0, 127);
        else if (key == "leadoctave") need(2), r.leadOctave = p.integer(ws[1], -2, 2);
        else if (key == "swing") need(2), r.swing = p.integer(ws[1], 0, 60);
        else if (key == "drums" || key == "bass" || key == "chords" || key == "lead") {
            need(2);
            block = key;
            blockName = ws[1];
            // Clears what the previous pattern left behind, since the lines of a block are
            // appended to these buffers.
            drum = {};
            drum.bars = 1;
            plain.clear();
            lead = {};
        } else if (key == "section") {
            need(3);
            Section s;
            s.name = ws[1];
            s.bars = p.integer(ws[2], 1, 256);
            // Parts may come in any order, and one left out keeps the Section's default. Each is
            // split at its first '='.
            for (size_t i = 3; i < ws.size(); ++i) {
                auto eq = ws[i].find('=');
                if (eq == std::string::npos) p.fail("'" + ws[i] + "' is not part=pattern");
                std::string part = ws[i].substr(0, eq), value = ws[i].substr(eq + 1);
                if (part == "drums") s.drums = value;
                else if (part == "bass") s.bass = value;
                else if (part == "chords") s.chords = value;
                else if (part == "lead") s.lead = value;
                else if (part == "energy") s.energy = p.integer(value, 1, 5);
                else if (part == "prog") {
                    // The list must be written without spaces, because the line has already been
                    // split into words: "prog=a,b" gives two entries, while "prog=" gives none and
                    // is refused below.
                    std::stringstream list(value);
                    for (std::string c; std::getline(list, c, ',');) s.progression.push_back(c);
                } else p.fail("unknown part '" + part + "'");
            }
            if (s.progression.empty()) p.fail("section '" + s.name + "' has no prog=");
            r.sections[s.name] = s;
        } else if (key == "form") {
            // A second form line replaces the first; it does not extend it.
            r.form.assign(ws.begin() + 1, ws.end());
        } else if (key == "again") need(2), r.againFrom = p.integer(ws[1], 0, 1000), againSet = true;
        else if (key == "ending") need(2), r.ending = ws[1];
        else if (key == "loop") r.loop = true;
        else p.fail("unknown line '" + key + "'");
    }
    // Checked while the line number still points at the last line read.
    if (!block.empty()) p.fail("pattern '" + blockName + "' has no 'end'");
    p.lineNo = 0;
    if (r.fileName.empty() || r.title.empty() || r.author.empty()) p.fail("a recipe needs title, author and file");
    if (r.coins <= 0 && !r.loop) p.fail("a recipe needs 'coins'");
    if (r.loop && (r.coins > 0 || !r.ending.empty())) p.fail("a loop has no coins and no ending");
    if (r.form.empty()) p.fail("a recipe needs a 'form'");
    // Without an "again" line the repeat starts at the second section, or at the first when the
    // form has just one. The index counts from 0, so a form of 4 accepts 0 to 3.
    if (!againSet) r.againFrom = r.form.size() > 1 ? 1 : 0;
    if (r.againFrom >= static_cast<int>(r.form.size())) p.fail("'again' lies beyond the form");
    // An empty name or "-" stands for no pattern and passes without a lookup.
    auto known = [&](const auto& map, const std::string& name, const char* what, const std::string& sec) {
        if (!name.empty() && name != "-" && !map.count(name))
            p.fail("section '" + sec + "' names the unknown " + what + " pattern '" + name + "'");
    };
    // Goes through all sections, including those the form does not use, so a wrong pattern name is
    // refused there too.
    for (const auto& [name, s] : r.sections) {
        known(r.drums, s.drums, "drums", name);
        known(r.basses, s.bass, "bass", name);
        known(r.chords, s.chords, "chords", name);
        known(r.leads, s.lead, "lead", name);
    }
    for (const auto& f : r.form)
        if (!r.sections.count(f)) p.fail("the form names the unknown section '" + f + "'");
    if (!r.ending.empty() && !r.sections.count(r.ending)) p.fail("unknown ending section '" + r.ending + "'");
    return r;
}

}  // namespace songs
