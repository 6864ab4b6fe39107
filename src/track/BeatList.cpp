/*
 * Walks the text line by line, trims each line and accepts it only as one whole number that is in
 * range and later than the beat before. The first bad line throws, so a caller gets a complete
 * list or none; an empty text gives an empty list.
 */
#include "track/BeatList.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/QuotedText.h"

std::vector<float> readBeatList(std::string_view text) {
    std::vector<float> beats;
    std::string_view previous;
    int number = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t eol = text.find('\n', from);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(from, eol - from);
        from = eol + 1;
        // Counted before blank lines are skipped, so messages match the line numbers in the
        // author's editor.
        ++number;
        size_t begin = line.find_first_not_of(" \t\r");
        if (begin == std::string_view::npos) continue;
        std::string_view word = line.substr(begin, line.find_last_not_of(" \t\r") + 1 - begin);
        float value = 0;
        // Parsing stops at the first character that does not fit, so "1.5s" yields 1.5 with ptr
        // short of the end and is refused.
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        const std::string where = "line " + std::to_string(number) + ": ";
        // A beat is a moment of the song: never before its start.
        if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value) || value < 0)
            throw BeatListError(where + engine::quotedExcerpt(word) + " is not a beat time in seconds");
        if (value > kMaxSongSeconds)
            throw BeatListError(where + "the beat at " + engine::quotedExcerpt(word) + " s is past the longest song (" +
                                std::to_string(static_cast<int>(kMaxSongSeconds)) + " s)");
        // Equal times are refused too: 2.0 after 2.0 is not ascending.
        if (!beats.empty() && !(value > beats.back()))
            throw BeatListError(where + "the beats are not ascending (" + engine::quotedExcerpt(word) + " comes after " +
                                engine::quotedExcerpt(previous) + ")");
        beats.push_back(value);
        previous = word;
    }
    return beats;
}
