/*
 * Reads a recorded or hand-written play, line by line, into an InputFile, and writes such a file
 * back as text. The parser expects the magic line, then header lines in free order, then the
 * presses and releases in time order; small helpers cut each line into a word and its rest and
 * check the values. The first fault throws InputFileError with the line reached, so a caller gets
 * a whole file or none. Rules that tie two header lines together wait until all lines are read.
 * The writer puts the moves last, because the parser refuses known header lines after the first
 * move.
 */
#include "autoplay/InputFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "autoplay/PlaySettings.h"
#include "import/MySongs.h"

namespace {

// The carriage return is dropped at the back only, so a file with CRLF line ends reads the same as
// one with plain newlines.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "word rest": the word and the rest, trimmed.
std::pair<std::string_view, std::string_view> splitWord(std::string_view s) {
    size_t cut = s.find_first_of(" \t");
    // A lone word such as "endless" gives an empty rest, which callers test to tell a missing
    // value.
    if (cut == std::string_view::npos) return {s, {}};
    return {s.substr(0, cut), trim(s.substr(cut))};
}

// Reads the whole text as one number of type T within low and high, both included. from_chars
// skips no blanks and takes no plus sign, and it stops at the first character that doesn't fit, so
// "12x" fails because the end pointer falls short of the text's end. A number too big for T comes
// back as an error code, which matters for the seed, whose limits are the type's own.
template <typename T>
T wholeNumber(std::string_view text, size_t line, const char* what, T low, T high) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        throw InputFileError(line, std::string(what) + " needs a whole number from " + std::to_string(low) + " to " +
                                       std::to_string(high) + ", not \"" + std::string(text) + "\"");
    return v;
}

double seconds(std::string_view text, size_t line, const char* what) {
    double v = 0;
    // The fixed format takes no exponent: "1e3" stops at the "e" and is refused as unfinished.
    // from_chars does accept "inf" and "nan", and a NaN would slip past both range comparisons,
    // hence the isfinite test.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0 || v > 1e6)
        throw InputFileError(line, std::string(what) + " needs a song time in seconds from 0 to 1e6, not \"" +
                                       std::string(text) + "\"");
    return v;
}

// YYYY-MM-DDTHH:MM:SS, digits where digits go (the fields' ranges are the writer's business).
bool isDateTime(std::string_view s) {
    // Here "d" stands for any digit, and every other character must match itself. A month of 13
    // therefore passes.
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    // Equal lengths must be settled first, since the loop indexes both strings with the same i.
    if (s.size() != shape.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (shape[i] == 'd' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != shape[i]) return false;
    return true;
}

// "T X Y R": a song time, a place on the road and a heading.
PathPoint pathPoint(std::string_view rest, size_t line) {
    double v[4];
    for (int i = 0; i < 4; ++i) {
        // With fewer than four numbers the word comes out empty and is refused below. Unlike the
        // move times, these numbers may carry an exponent.
        auto [word, more] = splitWord(rest);
        rest = more;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v[i]);
        if (word.empty() || ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v[i]) ||
            std::fabs(v[i]) > 1e6)
            throw InputFileError(line, "\"path\" needs a song time, x, y and heading, each a number within 1e6");
    }
    if (!rest.empty()) throw InputFileError(line, "\"path\" takes four numbers");
    if (v[0] < 0 || v[3] < 0 || v[3] >= 360) throw InputFileError(line, "\"path\" needs a song time from 0 and a heading in [0, 360)");
    return PathPoint{v[0], static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
}

}  // namespace

InputFile parseInputFile(std::string_view text) {
    InputFile file;
    size_t lineNo = 0;
    bool sawMagic = false;
    bool sawMoves = false;
    // Whether the pointer is down after the moves read so far. It starts up, so the first move
    // must be a press; a press still open at the end of the file is accepted.
    bool held = false;
    double lastTime = 0;
    // Guards a header line that may stand only once. It captures by reference, so it sees the
    // current line number and whether a move has come yet.
    auto once = [&](bool already, std::string_view word) {
        if (already) throw InputFileError(lineNo, "\"" + std::string(word) + "\" given twice");
        if (sawMoves) throw InputFileError(lineNo, "header line \"" + std::string(word) + "\" after the moves");
    };
    while (!text.empty()) {
        size_t cut = text.find('\n');
        // On a last line without a newline, cut is npos: substr then takes all that is left, and
        // the text becomes empty, which ends the loop.
        std::string_view raw = text.substr(0, cut);
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        // Blank and comment lines count too, so the numbers in messages match what an editor
        // shows.
        if (++lineNo > kMaxInputLines)
            throw InputFileError(lineNo, "more than " + std::to_string(kMaxInputLines) + " lines");
        if (raw.find('\0') != std::string_view::npos) throw InputFileError(lineNo, "a NUL byte");
        std::string_view line = raw;
        // A "#" starts a comment anywhere in the line, even inside a value.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        // Blank lines and comments may stand before the magic line, but nothing else may.
        if (!sawMagic) {
            if (line != kInputFileMagic)
                throw InputFileError(lineNo, std::string("the first line must be \"") + kInputFileMagic + "\"");
            sawMagic = true;
            continue;
        }
        auto [word, rest] = splitWord(line);
        if (word == "press" || word == "release") {
            sawMoves = true;
            InputMove move;
            move.kind = word == "press" ? InputMove::Kind::Press : InputMove::Kind::Release;
            move.songTime = seconds(rest, lineNo, word == "press" ? "press" : "release");
            // Equal times pass, so a press and a release may share one moment.
            if (move.songTime < lastTime)
                throw InputFileError(lineNo, "a move out of order: " + std::string(rest) + " s comes before the move above");
            // Presses and releases must alternate: a press needs the pointer up, a release needs
            // it down.
            if ((move.kind == InputMove::Kind::Press) == held)
                throw InputFileError(lineNo, held ? "a press while the pointer is already down"
                                                  : "a release while the pointer is up");
            held = move.kind == InputMove::Kind::Press;
            lastTime = move.songTime;
            file.moves.push_back(move);
        } else if (word == "level") {
            // "level" and "endless" test the same condition, so either one shuts out the other as
            // well as its own repeat.
            once(file.level.has_value() || file.endless, word);
            file.level = wholeNumber<int>(rest, lineNo, "level", 1, 1000000);
        } else if (word == "endless") {
            once(file.level.has_value() || file.endless, word);
            if (!rest.empty()) throw InputFileError(lineNo, "\"endless\" takes nothing after it");
            file.endless = true;
        } else if (word == "layout" || word == "beats") {
            // The string being non-empty is also the mark that the line was given, which is why an
            // empty name is refused.
            std::string& into = word == "layout" ? file.layoutFile : file.beatsFile;
            once(!into.empty(), word);
            if (rest.empty()) throw InputFileError(lineNo, "\"" + std::string(word) + "\" needs a file name");
            into = std::string(rest);
        } else if (word == "seed") {
            once(file.seed.has_value(), word);
            file.seed = wholeNumber<uint64_t>(rest, lineNo, "seed", 0, UINT64_MAX);
        } else if (word == "my-song") {
            // This line may be repeated with different ids, so it can't use once; the ids keep
            // their file order.
            if (sawMoves) throw InputFileError(lineNo, "header line \"my-song\" after the moves");
            if (!import::isSongId(std::string(rest)))
                throw InputFileError(lineNo, "\"my-song\" needs a song's id (lower-case letters, digits and '-'), not \"" +
                                                 std::string(rest) + "\"");
            if (std::find(file.mySongs.begin(), file.mySongs.end(), rest) != file.mySongs.end())
                throw InputFileError(lineNo, "my-song \"" + std::string(rest) + "\" given twice");
            file.mySongs.emplace_back(rest);
        } else if (word == "speed") {
            once(file.speed.has_value(), word);
            double v = seconds(rest, lineNo, "speed");
            // These three values are exact in binary, so comparing with equality works, and
            // "0.750" passes as well.
            if (v != 0.5 && v != 0.75 && v != 1.0) throw InputFileError(lineNo, "speed must be 0.5, 0.75 or 1");
            file.speed = v;
        } else if (word == "from-flag") {
            once(file.fromFlag.has_value(), word);
            file.fromFlag = wholeNumber<int>(rest, lineNo, "from-flag", 0, 1000000);
        } else if (word == "version") {
            once(!file.version.empty(), word);
            if (rest.empty()) throw InputFileError(lineNo, "\"version\" needs a text");
            file.version = std::string(rest);
        } else if (word == "setting") {
            if (sawMoves) throw InputFileError(lineNo, "header line \"setting\" after the moves");
            // Only the first blank splits, so a value may itself contain spaces.
            auto [key, value] = splitWord(rest);
            if (key.empty() || value.empty()) throw InputFileError(lineNo, "\"setting\" needs a key and a value");
            if (auto problem = playSettingProblem(key, std::string(value))) throw InputFileError(lineNo, *problem);
            for (const auto& [k, v] : file.settings)
                if (k == key) throw InputFileError(lineNo, "setting \"" + std::string(key) + "\" given twice");
            file.settings.emplace_back(std::string(key), std::string(value));
        } else if (word == "date") {
            once(!file.date.empty(), word);
            if (!isDateTime(rest)) throw InputFileError(lineNo, "\"date\" needs YYYY-MM-DDTHH:MM:SS, not \"" + std::string(rest) + "\"");
            file.date = std::string(rest);
        } else if (word == "path") {
            if (sawMoves) throw InputFileError(lineNo, "header line \"path\" after the moves");
            file.path.push_back(pathPoint(rest, lineNo));
            // Compares the point just added with the one before it; equal times are allowed.
            if (file.path.size() > 1 && file.path.back().songTime < file.path[file.path.size() - 2].songTime)
                throw InputFileError(lineNo, "a path point out of order: its song time comes before the one above");
        } else if (word == "summary") {
            once(!file.summary.empty(), word);
            // The size test comes first because front and back must not be called on empty text.
            // Only the outer braces are checked, not the JSON between them.
            if (rest.size() < 2 || rest.front() != '{' || rest.back() != '}')
                throw InputFileError(lineNo, "\"summary\" needs the run summary as one JSON object");
            file.summary = std::string(rest);
        } else {
            throw InputFileError(lineNo, "unknown line \"" + std::string(word) + "\"");
        }
    }
    if (!sawMagic) throw InputFileError(lineNo == 0 ? 1 : lineNo, std::string("no \"") + kInputFileMagic + "\" line");
    // Checked only now because header lines come in any order: "my-song" may stand above the
    // "endless" it needs.
    if (file.layoutFile.empty() != file.beatsFile.empty())
        throw InputFileError(lineNo, "\"layout\" and \"beats\" go together");
    if (!file.layoutFile.empty() && file.endless) throw InputFileError(lineNo, "an author's road is not endless");
    if (!file.mySongs.empty() && !file.endless) throw InputFileError(lineNo, "\"my-song\" goes with \"endless\" only");
    return file;
}

// Checks nothing itself: a file that breaks the parser's rules, such as one with both a level and
// endless set, is written as it stands and won't read back.
void writeInputFile(std::ostream& out, const InputFile& file) {
    out << kInputFileMagic << '\n';
    if (file.endless) out << "endless\n";
    if (file.level) out << "level " << *file.level << '\n';
    if (!file.layoutFile.empty()) out << "layout " << file.layoutFile << "\nbeats " << file.beatsFile << '\n';
    if (file.seed) out << "seed " << *file.seed << '\n';
    for (const std::string& id : file.mySongs) out << "my-song " << id << '\n';
    if (file.speed) out << "speed " << *file.speed << '\n';
    if (file.fromFlag) out << "from-flag " << *file.fromFlag << '\n';
    if (!file.version.empty()) out << "version " << file.version << '\n';
    for (const auto& [key, value] : file.settings) out << "setting " << key << ' ' << value << '\n';
    if (!file.date.empty()) out << "date " << file.date << '\n';
    if (!file.summary.empty()) out << "summary " << file.summary << '\n';
    // The longest path line within the parser's limits, with x and y at -1000000.000, takes 49
    // characters.
    char buf[96];
    for (const PathPoint& p : file.path) {
        // One decimal would turn a heading of 359.97 into "360.0", which the parser refuses, so
        // anything from 359.95 up is written as 0.0, the same direction.
        std::snprintf(buf, sizeof buf, "path %.3f %.3f %.3f %.1f\n", p.songTime, p.x, p.y,
                      p.rotation >= 359.95f ? 0.0 : static_cast<double>(p.rotation));
        out << buf;
    }
    for (const InputMove& m : file.moves) {
        // Fixed notation with six decimals never produces an exponent, which the reader of move
        // times would refuse. Rounding can make two close times equal but can't swap them, so the
        // order still holds.
        std::snprintf(buf, sizeof buf, "%s %.6f\n", m.kind == InputMove::Kind::Press ? "press" : "release", m.songTime);
        out << buf;
    }
}
