// A local calendar date, to the day: today's, its text in the general date-and-time form at
// midnight ("12/17/2024 00:00:00": MM/dd/yyyy HH:mm:ss), and the parser of that text. The game
// stores the date of a daily claim this way and compares dates on reading it back.
//
// Today is the system's local date, unless the setting `calendar.today` (yyyy-mm-dd) names it, so
// headless runs and tests never depend on the wall clock.
#pragma once
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct CalendarDate {
    int year = 1, month = 1, day = 1;  // the default is the earliest representable date, 01/01/0001

    static CalendarDate today();
    static CalendarDate earliest() { return {}; }

    // "MM/dd/yyyy 00:00:00".
    std::string text() const;
    // Reads "M/d/yyyy", optionally followed by " H:mm:ss" (the time of day is dropped), with
    // surrounding spaces allowed; none when the text is no such date (13/01/2024, 02/30/2024, "").
    static std::optional<CalendarDate> parse(std::string_view text);
    // Reads "yyyy-mm-dd"; none otherwise.
    static std::optional<CalendarDate> parseIso(std::string_view text);

    bool isValid() const;
    auto operator<=>(const CalendarDate&) const = default;
};

// The wall clock's local time as strftime writes it in `format` (for names and records of when a
// thing happened, never for play).
std::string localTimeText(const char* format);

}  // namespace engine
