/*
 * Turns calendar dates into text and back, and takes today's date from a setting or the system
 * clock. Both parsers trim the text, then chain small helpers that read at a shared position and
 * move it on, so the first mismatch ends the chain. Each parser finishes with isValid, so a date
 * it returns exists in the calendar.
 */
#include "engine/CalendarDate.h"

#include <cstdio>
#include <ctime>

#include "engine/Settings.h"

namespace engine {
namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, since it indexes the table as month - 1.
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Reads 1 to maxDigits decimal digits at `pos`; advances past them.
bool number(std::string_view s, size_t& pos, int maxDigits, int& out) {
    int n = 0, digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < maxDigits) {
        n = n * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    // A digit left over after maxDigits refuses the whole number: with a limit of 2, "123" fails
    // rather than reading as 12. The position has moved by then, but `out` is untouched.
    if (digits == 0 || (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')) return false;
    out = n;
    return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

bool CalendarDate::isValid() const {
    // The order matters: daysIn is reached only once the month is known to be in its table's
    // range.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysIn(year, month);
}

CalendarDate CalendarDate::today() {
    const char* key = "calendar.today";
    Settings& settings = Settings::get();
    if (settings.has(key)) {
        std::string given = settings.getString(key, "");
        if (auto d = parseIso(given)) return *d;
        // A setting that is present but unreadable throws instead of falling back to the clock, so
        // a mistyped date cannot go unnoticed.
        throw SettingsError("setting \"" + std::string(key) + "\" (" + Settings::envName(key) +
                            "): expected a date as yyyy-mm-dd, found \"" + given + "\"");
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string localTimeText(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    // strftime returns 0 when the text does not fit the buffer and leaves its contents
    // unspecified, so that case gives an empty string.
    return std::strftime(buf, sizeof buf, format, &local) ? buf : "";
}

std::string CalendarDate::text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d 00:00:00", month, day, year);
    return buf;
}

std::optional<CalendarDate> CalendarDate::parse(std::string_view text) {
    std::string_view s = trim(text);
    size_t pos = 0;
    CalendarDate d;
    if (!number(s, pos, 2, d.month) || !expect(s, pos, '/') || !number(s, pos, 2, d.day) || !expect(s, pos, '/') ||
        !number(s, pos, 4, d.year))
        return std::nullopt;
    // Whatever follows the date must be a complete time: "1/2/2024 5:07:09" is read, "1/2/2024
    // 5:07" is not.
    if (pos < s.size()) {
        int h = 0, m = 0, sec = 0;
        if (!expect(s, pos, ' ')) return std::nullopt;
        while (pos < s.size() && s[pos] == ' ') ++pos;
        if (!number(s, pos, 2, h) || !expect(s, pos, ':') || !number(s, pos, 2, m) || !expect(s, pos, ':') ||
            !number(s, pos, 2, sec) || pos != s.size())
            return std::nullopt;
        if (h > 23 || m > 59 || sec > 59) return std::nullopt;
    }
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<CalendarDate> CalendarDate::parseIso(std::string_view text) {
    std::string_view s = trim(text);
    size_t pos = 0;
    CalendarDate d;
    if (!number(s, pos, 4, d.year) || !expect(s, pos, '-') || !number(s, pos, 2, d.month) || !expect(s, pos, '-') ||
        !number(s, pos, 2, d.day) || pos != s.size())
        return std::nullopt;
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace engine
