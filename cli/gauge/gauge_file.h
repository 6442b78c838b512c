// Reading a pressure gauge's export: the samples of a whole test (time,
// pressure and, when there is one, the injection rate) from a text table.
//
// Layout. Fields are separated by commas, semicolons, tabs or runs of
// blanks; the first of tab, semicolon and comma that the first line holds
// is the delimiter, else blanks. Fields may be quoted ("4,957.40"). A
// UTF-8 byte-order mark is dropped; CR LF, LF and CR line ends are read
// alike; blank lines and lines starting with '#' are skipped. The first
// other line is a header when one of its fields is neither a number nor a
// date-time stamp.
//
// Numbers. The decimal mark is the point where the delimiter is a comma;
// otherwise it is read from the numbers themselves ("4957,4" can only
// have a decimal comma, "4957.4" only a point), and a file whose numbers
// say both, or neither while some could be read either way ("4,957"), is
// refused with a request for the decimal mark. The other mark may group
// thousands in groups of three.
//
// Columns. With a header the time, pressure and rate columns are found by
// their names (time, elapsed, date; pressure, press, BHP, WHP; rate, flow,
// q) and their units by the unit written in the name ("pressure (kPa)",
// "Rate [bbl/min]", "time_min"); two columns that could play one part,
// a part without its unit, or an unknown unit is an error naming the
// option that settles it. Options name a column (by number or header name)
// and a unit; an option's unit that contradicts the header's is an error.
// Without a header the columns are 1 (time) and 2 (pressure), a rate
// column only when named, and every unit comes from the options.
//
// Time. Either elapsed time in s, min or h, or date-time stamps: ISO 8601
// or day-first or month-first dates (05/03/2024 10:00:00, with / . or -
// and an optional AM/PM), in one column or a date column and a time
// column. The order of a non-ISO date is read from the data when some day
// exceeds 12; when every date reads either way it is an error asking for
// the date order. Offsets (Z, +hh:mm) are honoured.
//
// Lines. A line that cannot be used (a field that is not a number, too
// few fields, a time that repeats or goes back, an empty rate, a value
// larger than any measurement: kLargestPressurePsi and the others below)
// is an error: the message names the file, the line and the reason, and counts
// the others. With skipBadLines the reader drops such lines instead and
// lists every one of them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gauge/fields.h"

namespace quenlor::gauge {

enum class TimeUnit { seconds, minutes, hours };
enum class PressureUnit { psi, kPa, MPa, bar };
enum class RateUnit { bblPerMinute, bblPerDay, cubicMetresPerMinute, litresPerMinute };

// Multipliers to seconds, psi and bbl/min.
double toSeconds(TimeUnit unit);
double toPsi(PressureUnit unit);
double toBarrelsPerMinute(RateUnit unit);

// Unit names as written in headers and options ("kPa", "bbl/min", "min");
// case does not matter. False for an unknown name.
bool timeUnitFromName(std::string_view name, TimeUnit& unit);
bool pressureUnitFromName(std::string_view name, PressureUnit& unit);
bool rateUnitFromName(std::string_view name, RateUnit& unit);
const char* unitName(TimeUnit unit);
const char* unitName(PressureUnit unit);
const char* unitName(RateUnit unit);

struct ReadOptions {
    char delimiter = 0;          // ',', ';', '\t' or ' ' (blanks); 0: from the first line
    char decimalMark = 0;        // '.' or ','; 0: from the numbers
    std::optional<bool> header;  // unset: from the first line
    // A column by its 1-based number or its header name; empty: from the header.
    std::string timeColumn, dateColumn, pressureColumn, rateColumn;
    std::optional<TimeUnit> timeUnit;  // for elapsed time
    std::optional<DateOrder> dateOrder;
    std::optional<PressureUnit> pressureUnit;
    std::optional<RateUnit> rateUnit;
    bool ignoreRate = false;    // read no rate column even when the header has one
    bool skipBadLines = false;  // drop unusable lines (each listed) instead of failing
    // Units for a file that states none and an engineer who gave none: a
    // format documented by the program that reads it (`quenlor fit`'s
    // two columns of hours and psi). The record says where each unit came
    // from.
    std::optional<TimeUnit> defaultTimeUnit;
    std::optional<PressureUnit> defaultPressureUnit;
    // Keep the elapsed times as written too (GaugeRecord::written), for a
    // reader that wants them in their own unit to the last digit.
    bool keepWrittenTimes = false;
    // Called now and then while the rows are read, with the share of the
    // text read so far (0 to 1): the progress of a long file.
    std::function<void(double)> progress;
};

// The largest magnitudes a sample may have: beyond them a value is not a
// measurement but a wrong column, unit or exponent (1e6 psi is 7 GPa, past
// any gauge; 1e5 bbl/min is 260 m3/s; 1e10 s is three centuries).
inline constexpr double kLargestPressurePsi = 1e6;
inline constexpr double kLargestRateBblPerMinute = 1e5;
inline constexpr double kLargestElapsedSeconds = 1e10;

struct LineProblem {
    std::size_t line;
    std::string reason;
};

// The samples, in the file's order, and how each was read.
struct GaugeRecord {
    std::string source;
    std::vector<double> seconds;  // since the first usable row
    std::vector<double> psi;
    std::vector<double> bblPerMinute;     // empty without a rate column
    std::vector<std::uint32_t> lines;     // the file's line number of each sample
    std::optional<TimeUnit> elapsedUnit;  // the time column's unit; unset for date-time stamps
    std::vector<double> written;          // with keepWrittenTimes: each elapsed time as written, in elapsedUnit
    std::string firstStamp;               // ISO 8601 text of the first row's stamp; empty for elapsed time
    // One sentence each: which column, which unit, and where that came from.
    std::string timeSource, pressureSource, rateSource;
    char delimiter = ',';
    char decimalMark = '.';
    bool header = false;
    bool byteOrderMark = false;
    std::vector<std::string> unusedColumns;
    std::vector<LineProblem> dropped;  // with skipBadLines
    bool hasRate() const { return !bblPerMinute.empty(); }
};

// Every refusal: the message is one line, naming the source and, for a
// line's problem, the line.
class GaugeFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file must be a regular file (a FIFO or a device is refused before
// it is read) of at most kLargestFileBytes.
inline constexpr std::size_t kLargestFileBytes = std::size_t{512} << 20;
GaugeRecord readGaugeFile(const std::string& path, const ReadOptions& options);
// The same for text already in memory; `source` names it in messages.
GaugeRecord parseGaugeText(std::string_view text, const std::string& source, const ReadOptions& options);

}  // namespace quenlor::gauge
