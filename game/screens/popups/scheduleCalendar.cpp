/*
 * Turns a scenario's start date and a turn number into the dates and cell turns the schedule
 * shows. readScenarioStart takes the date from the scenario's header and validates it;
 * calendarDayAfter then counts forward from it, and the text functions format what it returns.
 * Nothing is kept between calls, so callers hold the ScenarioStart and pass it in again. Turn
 * arithmetic is separate from the calendar: scheduleCellTurn needs no date.
 */
#include "game/screens/popups/scheduleCalendar.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/files/scenarioFiles.h"

namespace tavik {

namespace {

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int month, int year) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A length of 0 makes an invalid month fail the day checks of the callers.
    if (month < 1 || month > 12) return 0;
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// Days since 1 March of year 0 (proleptic Gregorian), for the weekday.
long dayNumber(int y, int m, int d) {
    // The year is counted from March, so January and February become months 10 and 11 of the year
    // before and the leap day falls at its end. 16 December 1944 gives era 4, year 344 of the era,
    // day 290 of the year, and 710321 in total.
    if (m <= 2) --y;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// 0 Saturday .. 6 Friday.
int weekdayOf(int y, int m, int d) {
    // Day number 0 (1 March of year 0) was a Wednesday, four days after a Saturday.
    const long n = dayNumber(y, m, d) + 4;
    // The second modulo keeps the result in 0-6 for negative day numbers too. 16 December 1944
    // gives 710325, a multiple of 7, hence 0, Saturday.
    return static_cast<int>(((n % 7) + 7) % 7);
}

} // namespace

bool readScenarioStart(GameFileStore& files, const char* scenarioName, size_t nameField, ScenarioStart& out) {
    if (scenarioName == nullptr || nameField == 0) return false;
    const size_t length = strnlen(scenarioName, nameField);
    // A length equal to the field means the name has no terminator within it.
    if (length == 0 || length >= nameField) return false;
    if (!isSafeFileName(reinterpret_cast<const uint8_t*>(scenarioName), static_cast<int>(length + 1))) return false;
    std::vector<uint8_t> bytes;
    const std::string path = std::string(armyDataFolder) + std::string(scenarioName, length) + ".scn";
    if (files.read(path, maxScenarioFileSize, bytes) != GameFileStore::ReadResult::ok) return false;
    scenarioHeader h{};
    ByteReader in(bytes);
    if (!in.readRecord(h)) return false;
    if (h.startYear < 1900 || h.startYear > 2100 || h.startMonth < 1 || h.startMonth > 12) return false;
    // Month and year are checked first, because the length of February depends on both. `out` is
    // written only after every check, so a failure leaves the caller's date as it was.
    if (h.startDay < 1 || h.startDay > daysInMonth(h.startMonth, h.startYear)) return false;
    out = ScenarioStart{h.startDay, h.startMonth, h.startYear};
    return true;
}

CalendarDay calendarDayAfter(const ScenarioStart& start, int days) {
    CalendarDay c{start.day, start.month, start.year, 0};
    // An impossible month or day is replaced instead of refused, so there is a date to show
    // whatever start is passed.
    if (c.month < 1 || c.month > 12) c.month = 12;
    if (c.day < 1 || c.day > daysInMonth(c.month, c.year)) c.day = 1;
    // Steps day by day, so 30 December 1944 plus 2 becomes 1 January 1945. A negative count leaves
    // the start date, and counting stops after 4000 days.
    for (int k = 0; k < days && k < 4000; ++k) {
        if (++c.day > daysInMonth(c.month, c.year)) {
            c.day = 1;
            if (++c.month > 12) {
                c.month = 1;
                ++c.year;
            }
        }
    }
    c.weekday = weekdayOf(c.year, c.month, c.day);
    return c;
}

const char* daySuffix(int day) {
    if (day == 1 || day == 21 || day == 31) return "st";
    if (day == 2 || day == 22) return "nd";
    if (day == 3 || day == 23) return "rd";
    // 11, 12 and 13 end up here as well, since the tests above name whole days and not last
    // digits.
    return "th";
}

const char* shortWeekday(int weekday) {
    static const char* const names[7] = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
    return names[((weekday % 7) + 7) % 7];
}

const char* longWeekday(int weekday) {
    static const char* const names[7] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    return names[((weekday % 7) + 7) % 7];
}

const char* longMonth(int month) {
    static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

std::string weekColumnText(const ScenarioStart& start, int turn, int column) {
    // Both turns of a day give the same columns: turns 29 and 30 are day 14, so from 16 December
    // column 0 reads "Sat 30th".
    const CalendarDay c = calendarDayAfter(start, dayOfTurn(turn) + column);
    char text[32];
    std::snprintf(text, sizeof text, "%s %d%s", shortWeekday(c.weekday), c.day, daySuffix(c.day));
    return text;
}

std::string turnDateText(const ScenarioStart& start, int turn) {
    const CalendarDay c = calendarDayAfter(start, dayOfTurn(turn));
    char text[64];
    std::snprintf(text, sizeof text, "%s %s, %d%s %s %d", turn % 2 != 0 ? "AM" : "PM", longWeekday(c.weekday), c.day,
                  daySuffix(c.day), longMonth(c.month), c.year);
    return text;
}

int scheduleCellTurn(int turn, int lastTurn, int column, int half) {
    if (turn < 1 || column < 0 || column > 6 || (half != halfAM && half != halfPM)) return 0;
    // Column 0 is the day of `turn` itself. On turn 5 its halves are turns 5 and 6; on turn 6 the
    // morning works out as 5, already past, and gives 0.
    const int t = turn + 2 * column + (turn % 2) - half;
    return t >= turn && t <= lastTurn ? t : 0;
}

} // namespace tavik
