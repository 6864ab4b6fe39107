// The local calendar date: its stored text, the parser of that text, and today from the setting.
#include <gtest/gtest.h>

#include "ScopedSetting.h"
#include "engine/CalendarDate.h"
#include "engine/Settings.h"

using engine::CalendarDate;

// The text puts the month first and pads the month and day to two digits, so 2025, 3, 4 becomes
// "03/04/2025". The round trip also has to hold for the earliest date, so that it can be stored
// and read back like others.
TEST(CalendarDate, TextIsTheGeneralFormAtMidnightAndReadsBack) {
    CalendarDate d{2024, 12, 17};
    EXPECT_EQ(d.text(), "12/17/2024 00:00:00");
    EXPECT_EQ((CalendarDate{2025, 3, 4}.text()), "03/04/2025 00:00:00");
    EXPECT_EQ(CalendarDate::parse(d.text()), d);
    EXPECT_EQ(CalendarDate::parse(CalendarDate::earliest().text()), CalendarDate::earliest());
}

TEST(CalendarDate, ParserTakesTheDateOfItsFormAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<CalendarDate> want;
    };
    // The time part may be left out, but once begun it needs hours, minutes and seconds in range.
    // Padding is optional, and blanks around the text are accepted.
    const Case cases[] = {
        {"12/17/2024 00:00:00", CalendarDate{2024, 12, 17}},
        {"1/2/2024", CalendarDate{2024, 1, 2}},
        {" 02/29/2024 23:59:59 ", CalendarDate{2024, 2, 29}},  // a leap day; the time is dropped
        {"", std::nullopt},
        {"02/29/2023 00:00:00", std::nullopt},  // no leap day that year
        {"13/01/2024 00:00:00", std::nullopt},
        {"12/17/2024 24:00:00", std::nullopt},
        {"12/17/2024 00:00", std::nullopt},
        {"12/17/20245", std::nullopt},
        {"2024-12-17", std::nullopt},
        {"12/17/2024 00:00:00 junk", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CalendarDate::parse(c.text), c.want) << '"' << c.text << '"';
}

TEST(CalendarDate, DatesCompareByDayAndTodayComesFromTheSetting) {
    EXPECT_LT(CalendarDate::earliest(), (CalendarDate{2024, 1, 1}));
    // The year weighs more than the month and day: December 31 comes before January 1 of the next
    // year although both its other numbers are larger.
    EXPECT_LT((CalendarDate{2024, 12, 31}), (CalendarDate{2025, 1, 1}));
    EXPECT_LT((CalendarDate{2025, 1, 31}), (CalendarDate{2025, 2, 1}));

    ScopedSetting today("calendar.today", "2024-12-17");
    EXPECT_EQ(CalendarDate::today(), (CalendarDate{2024, 12, 17}));
    // The setting is written year first, a form that parse() refuses. February 30 fits that form
    // but is no real day, so today() must throw, naming the setting's key.
    today.set("2024-02-30");
    try {
        (void)CalendarDate::today();
        ADD_FAILURE() << "a bad date was taken";
    } catch (const engine::SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("calendar.today"), std::string::npos) << e.what();
    }
    // With no date set the test cannot know which day comes back, so it checks only that the day
    // is valid.
    today.set(std::nullopt);
    EXPECT_TRUE(CalendarDate::today().isValid());
}
