// The text of one field of a gauge export: numbers with a decimal point or
// a decimal comma (and, where unambiguous, grouped thousands), and
// date-time stamps, parsed strictly: a field either is what its column
// says, wholly, or it is refused with a reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor::gauge {

// A number written with `decimal` ('.' or ',') as its decimal mark; the
// other mark may group thousands ("4,957.40" or "4.957,40") when every group
// after the first has exactly three digits. Leading and trailing blanks
// are allowed; anything else (units, infinities, NaN) is not.
bool parseNumber(std::string_view text, char decimal, double& value);

// What a number's marks say about the decimal mark of the file.
enum class MarkEvidence {
    none,       // no mark, or a lone mark followed by exactly three digits ("4,957": grouping or decimal)
    point,      // only a decimal point fits ("4957.4", "4,957.40")
    comma,      // only a decimal comma fits ("4957,4", "4.957,40")
    notANumber  // not a number in either reading
};
MarkEvidence decimalMarkEvidence(std::string_view text);

// Calendar order of a date written with two one- or two-digit fields and
// a four-digit year ("05/03/2024").
enum class DateOrder { yearFirst, dayFirst, monthFirst };

// A date-time stamp as written, before the order of an ambiguous date is
// known: ISO 8601 "2024-03-05T10:00:00.5Z" (or with a blank for the T, a
// slash for the dash, an offset +hh:mm), or "05/03/2024 10:00:00" with /, .
// or - and an optional AM/PM, or a date alone, or a time of day alone.
struct StampText {
    bool hasDate = false;
    bool yearFirst = false;               // ISO order: no ambiguity
    int first = 0, second = 0, year = 0;  // as written: year-month-day, or the two fields then the year
    bool hasTime = false;
    double secondsOfDay = 0.0;
    bool hasOffset = false;
    int offsetMinutes = 0;  // east of UTC
};

// Parses a stamp; on failure returns false and says why in `reason`.
bool parseStamp(std::string_view text, StampText& stamp, std::string& reason);

// Days from 1970-01-01 to a proleptic Gregorian date (any year), by
// counting whole 400-year eras from 1 March 0000.
std::int64_t daysFromCivil(int year, int month, int day);
int daysInMonth(int year, int month);

// Text with leading and trailing blanks (and a closing CR) removed.
std::string_view trim(std::string_view text);

}  // namespace quenlor::gauge
