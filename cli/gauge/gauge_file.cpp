/*
 * Reads a gauge export, a text table of time, pressure and optional rate, into a GaugeRecord whose
 * parallel vectors hold seconds, psi, bbl/min and the source line of each kept row. readGaugeFile
 * loads the bytes of a regular file and passes them to parseGaugeText. parseGaugeText runs a fixed
 * chain: refuse binary or UTF-16 input, read the layout from the first lines, choose the columns,
 * then their units, then the decimal mark, read every row, turn date-time stamps into seconds, and
 * drop times that do not increase. Unusable rows are gathered as LineProblems from several passes.
 * They end in one error unless the options allow skipping, in which case they are kept in
 * record.dropped.
 */
#include "gauge/gauge_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quenlor::gauge {

// ---------------------------------------------------------------- units

double toSeconds(TimeUnit unit) {
    // Returns the factor that turns a value in the unit into seconds, so 2.5 min gives 2.5 × 60 =
    // 150 s. The return after the switch is reached only for a value that is none of the named
    // members.
    switch (unit) {
        case TimeUnit::seconds: return 1.0;
        case TimeUnit::minutes: return 60.0;
        case TimeUnit::hours: return 3600.0;
    }
    return 1.0;
}

// 1 psi = 6.894757293168361 kPa (the pound-force and inch are exact since
// 1959: 0.45359237 kg x 9.80665 m/s^2 / 0.0254^2 m^2).
constexpr double kKilopascalsPerPsi = 6.894757293168361;

double toPsi(PressureUnit unit) {
    switch (unit) {
        case PressureUnit::psi: return 1.0;
        case PressureUnit::kPa: return 1.0 / kKilopascalsPerPsi;
        case PressureUnit::MPa: return 1000.0 / kKilopascalsPerPsi;
        case PressureUnit::bar: return 100.0 / kKilopascalsPerPsi;
    }
    return 1.0;
}

// 1 bbl = 42 US gallons = 0.158987294928 m^3 (exact from 231 cubic inches
// a gallon).
constexpr double kCubicMetresPerBarrel = 0.158987294928;

// Returns the factor that turns a value in the unit into bbl/min. 1440 bbl/day is 1 bbl/min
// because a day has 1440 minutes. 1 m3/min ≈ 6.2898 bbl/min, and 159 l/min is 0.159 m3/min ≈
// 1.0001 bbl/min.
double toBarrelsPerMinute(RateUnit unit) {
    switch (unit) {
        case RateUnit::bblPerMinute: return 1.0;
        case RateUnit::bblPerDay: return 1.0 / 1440.0;
        case RateUnit::cubicMetresPerMinute: return 1.0 / kCubicMetresPerBarrel;
        case RateUnit::litresPerMinute: return 0.001 / kCubicMetresPerBarrel;
    }
    return 1.0;
}

namespace {

// Lower-cases byte by byte. The cast to unsigned char keeps bytes above 0x7F from reaching tolower
// as negative values, which is undefined behaviour; in the default C locale only ASCII letters
// change.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name is trimmed and lower-cased, but the table text is compared as it stands, so every table
// entry must already be lower case. The first matching entry wins; on no match, `unit` is left
// untouched and false is returned.
template <typename Unit>
bool findName(std::string_view name, const std::vector<std::pair<const char*, Unit>>& table, Unit& unit) {
    const std::string key = lower(trim(name));
    for (const auto& [text, value] : table) {
        if (key == text) {
            unit = value;
            return true;
        }
    }
    return false;
}

}  // namespace

// Matching ignores case and surrounding blanks, so "Min " gives minutes. A spelling absent from
// the table, such as "m", returns false.
bool timeUnitFromName(std::string_view name, TimeUnit& unit) {
    static const std::vector<std::pair<const char*, TimeUnit>> kNames = {
        {"s", TimeUnit::seconds},      {"sec", TimeUnit::seconds},     {"secs", TimeUnit::seconds},
        {"second", TimeUnit::seconds}, {"seconds", TimeUnit::seconds}, {"min", TimeUnit::minutes},
        {"mins", TimeUnit::minutes},   {"minute", TimeUnit::minutes},  {"minutes", TimeUnit::minutes},
        {"h", TimeUnit::hours},        {"hr", TimeUnit::hours},        {"hrs", TimeUnit::hours},
        {"hour", TimeUnit::hours},     {"hours", TimeUnit::hours}};
    return findName(name, kNames, unit);
}

// The absolute and gauge spellings (psia/psig, bara/barg) map to the same unit; no atmospheric
// offset is applied here.
bool pressureUnitFromName(std::string_view name, PressureUnit& unit) {
    static const std::vector<std::pair<const char*, PressureUnit>> kNames = {
        {"psi", PressureUnit::psi},  {"psia", PressureUnit::psi}, {"psig", PressureUnit::psi},
        {"kpa", PressureUnit::kPa},  {"mpa", PressureUnit::MPa},  {"bar", PressureUnit::bar},
        {"bara", PressureUnit::bar}, {"barg", PressureUnit::bar}};
    return findName(name, kNames, unit);
}

// The rate spellings contain slashes, so takeUnit can still find one as the last word of a header
// name such as "Rate bbl/min".
bool rateUnitFromName(std::string_view name, RateUnit& unit) {
    static const std::vector<std::pair<const char*, RateUnit>> kNames = {
        {"bbl/min", RateUnit::bblPerMinute},
        {"bpm", RateUnit::bblPerMinute},
        {"bbl/d", RateUnit::bblPerDay},
        {"bbl/day", RateUnit::bblPerDay},
        {"bpd", RateUnit::bblPerDay},
        {"m3/min", RateUnit::cubicMetresPerMinute},
        {"m\xc2\xb3/min", RateUnit::cubicMetresPerMinute},
        {"l/min", RateUnit::litresPerMinute},
        {"lpm", RateUnit::litresPerMinute}};
    return findName(name, kNames, unit);
}

// These short names appear in messages and descriptions. Each one is accepted again by the
// matching ...FromName function: "kPa" lowers to "kpa", and "bbl/day" and "m3/min" are in the rate
// table.
const char* unitName(TimeUnit unit) {
    switch (unit) {
        case TimeUnit::seconds: return "s";
        case TimeUnit::minutes: return "min";
        case TimeUnit::hours: return "h";
    }
    return "?";
}
const char* unitName(PressureUnit unit) {
    switch (unit) {
        case PressureUnit::psi: return "psi";
        case PressureUnit::kPa: return "kPa";
        case PressureUnit::MPa: return "MPa";
        case PressureUnit::bar: return "bar";
    }
    return "?";
}
const char* unitName(RateUnit unit) {
    switch (unit) {
        case RateUnit::bblPerMinute: return "bbl/min";
        case RateUnit::bblPerDay: return "bbl/day";
        case RateUnit::cubicMetresPerMinute: return "m3/min";
        case RateUnit::litresPerMinute: return "l/min";
    }
    return "?";
}

// ---------------------------------------------------------------- layout

namespace {

// The lines of the text with their numbers, without their line ends.
class Lines {
public:
    // The line end is picked once for the whole text. If any '\n' occurs, '\n' is used and next()
    // strips a trailing '\r' from each line; otherwise '\r' is used. Text with neither end is one
    // line.
    explicit Lines(std::string_view text) : text_(text) {
        end_ = text.find('\n') != std::string_view::npos ? '\n' : '\r';
    }
    // Line numbers count every line from 1, blank and comment lines included, so messages cite the
    // file's own numbering. A text ending in a line end yields no empty last line because pos_
    // then equals the size. A last line without an end moves pos_ one past the size, which also
    // ends iteration.
    bool next(std::string_view& line, std::size_t& number) {
        if (pos_ >= text_.size()) return false;
        const char* start = text_.data() + pos_;
        const void* hit = std::memchr(start, end_, text_.size() - pos_);
        const std::size_t length = hit ? static_cast<const char*>(hit) - start : text_.size() - pos_;
        line = std::string_view(start, length);
        // With '\n' as the end, a CRLF file would otherwise keep a '\r' on every line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ += length + 1;
        number = ++count_;
        return true;
    }

private:
    std::string_view text_;
    char end_;
    std::size_t pos_ = 0;
    std::size_t count_ = 0;
};

// Blank lines and lines whose first non-blank character is '#' are skipped by every pass over the
// rows.
bool skipped(std::string_view line) {
    const std::string_view t = trim(line);
    return t.empty() || t.front() == '#';
}

// Splits a line at the delimiter (' ': runs of blanks and tabs), keeping
// quoted fields whole and without their quotes.
void splitFields(std::string_view line, char delimiter, std::vector<std::string_view>& fields) {
    // The fields are views into `line`, so they are valid only while the text they point into
    // lives. In blank mode, runs of blanks and tabs separate fields and no empty field is
    // produced. A quote runs to the next quote, or to the line end if unclosed. Text right after a
    // closing quote starts a new field: `"a"b` gives "a" and "b".
    fields.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    if (delimiter == ' ') {
        while (i < n) {
            while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i >= n) break;
            if (line[i] == '"') {
                const std::size_t close = line.find('"', i + 1);
                const std::size_t stop = close == std::string_view::npos ? n : close;
                fields.push_back(line.substr(i + 1, stop - i - 1));
                i = stop + 1;
                continue;
            }
            const std::size_t start = i;
            while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
            fields.push_back(line.substr(start, i - start));
        }
        return;
    }
    // With a real delimiter, each delimiter ends a field, so "1,,2" gives "1", "", "2" and a
    // trailing comma adds an empty last field. Text between a closing quote and the next delimiter
    // is dropped: `"4,957.40"x,5` gives "4,957.40" and "5". Unquoted fields keep their blanks for
    // the parsers to trim.
    while (true) {
        std::size_t start = i;
        while (start < n && line[start] == ' ') ++start;
        if (start < n && line[start] == '"') {
            const std::size_t close = line.find('"', start + 1);
            const std::size_t stop = close == std::string_view::npos ? n : close;
            fields.push_back(line.substr(start + 1, stop - start - 1));
            const std::size_t next = line.find(delimiter, stop == n ? n : stop + 1);
            if (next == std::string_view::npos) return;
            i = next + 1;
            continue;
        }
        const std::size_t next = line.find(delimiter, i);
        fields.push_back(line.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
        if (next == std::string_view::npos) return;
        i = next + 1;
    }
}

// A header name in a blank-delimited file may hold its unit as a separate
// word in brackets: "time (min)" is one column.
void joinBracketedUnits(std::vector<std::string_view>& fields, std::string_view line) {
    // All fields view the same line, so the merged field runs from the start of the earlier word
    // to the end of the bracketed one, with the blanks between: "time" and "(min)" become "time
    // (min)". Several bracketed words in a row all join the name before them. "time(min)" is
    // already one field.
    std::vector<std::string_view> out;
    for (std::string_view f : fields) {
        if (!out.empty() && !f.empty() && (f.front() == '(' || f.front() == '[')) {
            const char* begin = out.back().data();
            out.back() = std::string_view(begin, static_cast<std::size_t>(f.data() + f.size() - begin));
        } else {
            out.push_back(f);
        }
    }
    (void)line;
    fields.swap(out);
}

// A parse that succeeds yet yields neither a date nor a time does not count as a stamp.
bool isStampField(std::string_view field) {
    StampText stamp;
    std::string reason;
    return parseStamp(field, stamp, reason) && (stamp.hasDate || stamp.hasTime);
}

// Both marks are tried because the decimal mark is not yet known when the header is guessed.
bool isNumberField(std::string_view field) {
    double v = 0.0;
    return parseNumber(field, '.', v) || parseNumber(field, ',', v);
}

// ---------------------------------------------------------------- columns

enum class Role { none, stamp, date, time, pressure, rate };

struct HeaderColumn {
    std::string text;  // as written
    std::string name;  // lower case, without the unit
    std::string unit;  // as written inside the name, or empty
    Role role = Role::none;
};

// This is a substring test, not a whole-word test: "datetime" contains both "date" and "time".
bool containsWord(const std::string& name, std::string_view word) { return name.find(word) != std::string::npos; }

// The part of a name that is its unit: inside the last brackets, else
// after the last '_' or blank when that word is a unit. Takes it off name.
std::string takeUnit(std::string& name) {
    // "Druck (kPa)" gives unit "kPa" and name "Druck", and an unclosed bracket takes the rest of
    // the name. Bracketed text is returned even if it is no known unit; chooseUnit refuses it
    // later. Without brackets, "Pressure_psi" gives "psi" and "Pressure". "Well Pressure" gives no
    // unit and leaves the name as it was.
    const std::size_t open = name.find_last_of("([");
    if (open != std::string::npos) {
        const std::size_t close = name.find_first_of(")]", open);
        const std::size_t length = (close == std::string::npos ? name.size() : close) - open - 1;
        std::string unit(trim(std::string_view(name).substr(open + 1, length)));
        name = std::string(trim(std::string_view(name).substr(0, open)));
        return unit;
    }
    const std::size_t cut = name.find_last_of("_ ");
    if (cut == std::string::npos) return {};
    std::string word = name.substr(cut + 1);
    TimeUnit tu;
    PressureUnit pu;
    RateUnit ru;
    if (!timeUnitFromName(word, tu) && !pressureUnitFromName(word, pu) && !rateUnitFromName(word, ru)) return {};
    name = std::string(trim(std::string_view(name).substr(0, cut)));
    return word;
}

// The part a unit alone tells: pressure, rate or time, or none.
Role roleOfUnit(const std::string& unit) {
    // The three name tables share no spelling, so the order of these tests does not change the
    // result.
    TimeUnit tu;
    PressureUnit pu;
    RateUnit ru;
    if (pressureUnitFromName(unit, pu)) return Role::pressure;
    if (rateUnitFromName(unit, ru)) return Role::rate;
    if (timeUnitFromName(unit, tu)) return Role::time;
    return Role::none;
}

// Roles are tried in order: a stamp ("timestamp", or both "date" and "time"), then date, then
// time, then pressure, then rate, then the unit. So "Date Time" is a stamp, "Pressure time" is a
// time, "Elapsed (h)" is a time with unit "h", "Tubing (psi)" is a pressure from its unit, and
// "hours" is a time whose unit is the name itself.
HeaderColumn describeColumn(std::string_view text) {
    HeaderColumn c;
    c.text = std::string(trim(text));
    std::string name = c.text;
    c.unit = takeUnit(name);
    c.name = lower(name);
    const std::string& n = c.name;
    const bool date = containsWord(n, "date");
    const bool time = containsWord(n, "time") || containsWord(n, "elapsed") || n == "t";
    if (containsWord(n, "timestamp") || (date && time))
        c.role = Role::stamp;
    else if (date)
        c.role = Role::date;
    else if (time)
        c.role = Role::time;
    else if (containsWord(n, "pressure") || containsWord(n, "press") || containsWord(n, "bhp") ||
             containsWord(n, "whp") || n == "p")
        c.role = Role::pressure;
    else if (containsWord(n, "rate") || containsWord(n, "flow") || n == "q")
        c.role = Role::rate;
    else if (!c.unit.empty()) {
        // A name we do not know with a unit we do: the unit tells the part.
        c.role = roleOfUnit(c.unit);
    } else {
        // A name that is only a unit ("hours", "psi"): it states both.
        c.role = roleOfUnit(n);
        // The whole lower-cased name becomes the unit, so chooseUnit finds it as the header's
        // unit.
        if (c.role != Role::none) c.unit = n;
    }
    return c;
}

std::string columnLabel(std::size_t index, const std::vector<HeaderColumn>& header) {
    // Columns are 1-based in messages. An index past the header, as in a file without one, has no
    // name to quote.
    if (index < header.size()) return "column " + std::to_string(index + 1) + " '" + header[index].text + "'";
    return "column " + std::to_string(index + 1);
}

// "'Datum', 'Druck (kPa)'": the header's names, for messages.
std::string headerNames(const std::vector<HeaderColumn>& header) {
    // Produces "'Datum', 'Druck (kPa)'", or "no names" when there is no header.
    std::string names;
    for (const HeaderColumn& h : header) names += (names.empty() ? "'" : ", '") + h.text + "'";
    return names.empty() ? std::string("no names") : names;
}

// A column named by an option: a 1-based number or a header's text or name.
std::optional<std::size_t> columnFromOption(const std::string& given, const std::vector<HeaderColumn>& header,
                                            std::size_t fieldCount, const std::string& source, const char* what) {
    // An empty option means the column was not given. An all-digit option is a 1-based number
    // checked against the field count of the first line, so "0" and any number past the last
    // column throw. Other text matches the written name or the unit-free name, ignoring case:
    // "Druck (kPa)" and "druck" select the same column. In a file without a header, any text that
    // is not a number throws.
    if (given.empty()) return std::nullopt;
    bool digits = !given.empty();
    for (char c : given) digits = digits && c >= '0' && c <= '9';
    if (digits) {
        // A number too long for size_t is past every column too.
        std::size_t n = 0;
        const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), n);
        if (error != std::errc() || end != given.data() + given.size() || n < 1 || n > fieldCount)
            throw GaugeFileError(source + ": the " + what + " column " + given + " is not one of its " +
                                 std::to_string(fieldCount) + " columns");
        return n - 1;
    }
    const std::string key = lower(trim(given));
    for (std::size_t i = 0; i < header.size(); ++i)
        if (lower(header[i].text) == key || header[i].name == key) return i;
    throw GaugeFileError(source + ": no column is named '" + given + "' (the " + what + " column); the header has " +
                         headerNames(header));
}

struct Columns {
    // These are 0-based field indexes; nullopt means no column plays that part.
    std::optional<std::size_t> time, date, pressure, rate;
};

std::optional<std::size_t> uniqueRole(const std::vector<HeaderColumn>& header, Role role, const std::string& source,
                                      const char* what, const char* option) {
    // A role held by several columns throws rather than choosing. The list reads "column 2 'P1',
    // column 3 'P2' and column 4 'P3'": no separator before the first entry, " and " before the
    // last, ", " elsewhere.
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i].role == role) hits.push_back(i);
    if (hits.size() > 1) {
        std::string list;
        for (std::size_t k = 0; k < hits.size(); ++k)
            list += (k == 0 ? "" : (k + 1 == hits.size() ? " and " : ", ")) + columnLabel(hits[k], header);
        throw GaugeFileError(source + ": " + list + " could each be the " + what + "; choose one with " + option);
    }
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

// ---------------------------------------------------------------- rows

std::string isoText(std::int64_t days, double secondsOfDay, bool hasOffset, int offsetMinutes) {
    // civil from days: the inverse of daysFromCivil, by the same eras.
    const std::int64_t z = days + 719468;
    // Day 0 is traced here: z = 719468, so era = 4 and doe = 135080, which gives yoe = 369, doy =
    // 306 and mp = 10. Then day = 1, month = 1 and year = 369 + 1600 + 1 = 1970. Shifting by
    // 719468 puts day 0 at 0000-03-01, so February ends each counted year. Subtracting 146096
    // first makes the division floor for negative days.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // The clock is printed as written, in local time, with the offset appended apart. 36000.5 s
    // gives "10:00:00", and the fraction "%.3f" gives "0.500", whose leading '0' is skipped to
    // append ".500". An offset of -330 minutes is printed "-05:30", and 0 as "Z".
    const int whole = static_cast<int>(std::floor(secondsOfDay));
    const double fraction = secondsOfDay - whole;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(year), month, day,
                  whole / 3600, whole / 60 % 60, whole % 60);
    std::string out = text;
    if (fraction > 0.0) {
        std::snprintf(text, sizeof text, "%.3f", fraction);
        out += text + 1;
    }
    if (hasOffset) {
        if (offsetMinutes == 0)
            out += 'Z';
        else {
            const int a = std::abs(offsetMinutes);
            std::snprintf(text, sizeof text, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', a / 60, a % 60);
            out += text;
        }
    }
    return out;
}

// A value as people write it: "1e+308", "6000", "0.5".
std::string shortNumber(double v) {
    // The exponent loses its sign when positive and its leading zeros: "%.6g" of 2.5e-05 is
    // "2.5e-05", returned as "2.5e-5", and 1e+20 becomes "1e20". Numbers without an exponent are
    // returned as "%.6g" gives them.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    std::string s = text;
    const std::size_t e = s.find('e');
    if (e == std::string::npos) return s;
    const bool negative = s[e + 1] == '-';
    std::size_t first = s.find_first_not_of("+-0", e + 1);
    if (first == std::string::npos) first = s.size() - 1;
    return s.substr(0, e + 1) + (negative ? "-" : "") + s.substr(first);
}

struct RowStamp {
    StampText stamp;
    // This is the sample's index at the time the row was read, before any row is removed;
    // placeStamps uses it before it compacts the vectors.
    std::size_t row;  // index into the samples
};

}  // namespace

GaugeRecord readGaugeFile(const std::string& path, const ReadOptions& options) {
    // Non-blocking, so that a FIFO without a writer cannot stall the open;
    // the kind is taken from the open file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // An open failure reports the path and errno's text.
    if (fd < 0) throw GaugeFileError("cannot read the gauge file " + path + ": " + std::strerror(errno));
    struct stat st {};
    // The type check uses fstat on the open descriptor, so the file checked is the one read.
    // Directories, FIFOs and devices are refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw GaugeFileError(path + " is not a regular file; the gauge file must be one");
    }
    // The size is checked before the buffer of that size is allocated.
    if (static_cast<std::size_t>(st.st_size) > kLargestFileBytes) {
        ::close(fd);
        throw GaugeFileError(path + " is larger than a gauge file may be (512 MB)");
    }
    // pread is retried after EINTR. A return of 0 (the file shrank) or an error ends the loop, and
    // the text is cut to the bytes actually read.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t have = 0;
    while (have < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + have, text.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(have);
    return parseGaugeText(text, path, options);
}

namespace {

// The decimal mark from the numbers of the first rows (a comma delimiter
// leaves only the point).
char decideDecimalMark(std::string_view text, char delimiter, std::size_t firstRowLine, const Columns& columns,
                       const std::string& source) {
    // In a comma-delimited file a decimal comma would split the field, so only the point is
    // possible. Otherwise up to 5000 data rows are scanned, looking only at the time, pressure and
    // rate columns. The first line that fits only a point and the first that fits only a comma are
    // noted, and both together throw. "4,957" fits either, so it throws only when no row settles
    // the mark. With no marks at all, '.' is returned.
    if (delimiter == ',') return '.';
    Lines lines(text);
    std::string_view line;
    std::size_t number = 0;
    std::vector<std::string_view> fields;
    std::size_t pointLine = 0, commaLine = 0, eitherLine = 0;
    std::size_t rows = 0;
    while (lines.next(line, number) && rows < 5000) {
        if (number < firstRowLine || skipped(line)) continue;
        ++rows;
        splitFields(line, delimiter, fields);
        for (std::optional<std::size_t> c : {columns.time, columns.pressure, columns.rate}) {
            if (!c || *c >= fields.size()) continue;
            switch (decimalMarkEvidence(fields[*c])) {
                case MarkEvidence::point:
                    if (!pointLine) pointLine = number;
                    break;
                case MarkEvidence::comma:
                    if (!commaLine) commaLine = number;
                    break;
                case MarkEvidence::none:
                    if (!eitherLine && fields[*c].find_first_of(".,") != std::string_view::npos) eitherLine = number;
                    break;
                case MarkEvidence::notANumber: break;
            }
        }
        if (pointLine && commaLine) break;
    }
    if (pointLine && commaLine)
        throw GaugeFileError(source + ": line " + std::to_string(pointLine) + " has a decimal point and line " +
                             std::to_string(commaLine) +
                             " a decimal comma; give the decimal mark (--decimal-mark point or comma)");
    if (pointLine) return '.';
    if (commaLine) return ',';
    if (eitherLine)
        throw GaugeFileError(source + " line " + std::to_string(eitherLine) +
                             ": a number reads either with a decimal mark or with a thousands separator; give the "
                             "decimal mark (--decimal-mark point or comma)");
    return '.';
}

[[noreturn]] void failOnProblems(const std::vector<LineProblem>& problems, const std::string& source) {
    std::string message = source + " line " + std::to_string(problems.front().line) + ": " + problems.front().reason;
    if (problems.size() > 1) {
        message += " (" + std::to_string(problems.size()) + " unusable lines in all, also line";
        message += problems.size() > 2 ? "s " : " ";
        for (std::size_t k = 1; k < problems.size() && k < 4; ++k)
            message += (k > 1 ? ", " : "") + std::to_string(problems[k].line);
        if (problems.size() > 4) message += ", ...";
        message += "; --skip-bad-lines drops them and lists each)";
    }
    throw GaugeFileError(message);
}

}  // namespace

namespace {

// The file's layout, from its first line that is not blank or a comment.
struct Layout {
    // A delimiter of ' ' stands for runs of blanks and tabs, as splitFields treats it.
    char delimiter = ',';
    bool header = false;
    std::vector<HeaderColumn> names;  // empty without a header
    // The field count of the first line, header or data; header files require it of every row.
    std::size_t fieldCount = 0;
    // Rows are read only from this line number on; for a header file it is the line right after
    // the header, and comments after that are skipped later.
    std::size_t firstRowLine = 0;
    std::string_view firstRow;
};

Layout readLayout(std::string_view text, const std::string& source, const ReadOptions& options) {
    // The first line that is neither blank nor a comment sets the layout. Without an option, the
    // delimiter is the first of tab, ';' and ',' found on that line, else blanks, so a semicolon
    // file with decimal commas reads as ';'. A header is assumed when any non-empty field is
    // neither a number nor a stamp: "Time,Pressure" is a header and "0,4957.4" is not.
    Layout layout;
    Lines lines(text);
    std::string_view line;
    std::size_t number = 0, firstNumber = 0;
    std::string_view firstLine;
    while (lines.next(line, number))
        if (!skipped(line)) {
            firstLine = line;
            firstNumber = number;
            break;
        }
    if (firstNumber == 0) throw GaugeFileError(source + ": the file holds no data");
    layout.delimiter = options.delimiter;
    if (!layout.delimiter) {
        layout.delimiter = ' ';
        for (char d : {'\t', ';', ','})
            if (firstLine.find(d) != std::string_view::npos) {
                layout.delimiter = d;
                break;
            }
    }
    std::vector<std::string_view> fields;
    splitFields(firstLine, layout.delimiter, fields);
    if (options.header)
        layout.header = *options.header;
    else
        for (std::string_view f : fields)
            if (!trim(f).empty() && !isNumberField(f) && !isStampField(f)) layout.header = true;
    if (layout.header) {
        if (layout.delimiter == ' ') joinBracketedUnits(fields, firstLine);
        for (std::string_view f : fields) layout.names.push_back(describeColumn(f));
    }
    layout.fieldCount = fields.size();
    layout.firstRowLine = layout.header ? firstNumber + 1 : firstNumber;
    if (!layout.header)
        layout.firstRow = firstLine;
    else
        while (lines.next(line, number))
            if (!skipped(line)) {
                layout.firstRow = line;
                break;
            }
    // For a file without a header the first line is not skipped and so not empty; only a header
    // with no row after it reaches this.
    if (layout.firstRow.empty()) throw GaugeFileError(source + ": the file has a header but no rows");
    return layout;
}

// Columns: the options' first, then the header's names.
Columns chooseColumns(const Layout& layout, const ReadOptions& options, const std::string& source,
                      GaugeRecord& record) {
    // Options are applied first and throw on a bad column. With a header, a stamp column is
    // preferred for time, and a date column is sought only when there is none. A lone date column
    // becomes the time column. The stamp and elapsed lookups each throw on duplicates even if the
    // other finds one column. Without a header, time is field 1 and pressure field 2, and rate is
    // never guessed. Unused header columns are listed in the record.
    const std::vector<HeaderColumn>& names = layout.names;
    Columns columns;
    columns.time = columnFromOption(options.timeColumn, names, layout.fieldCount, source, "time");
    columns.date = columnFromOption(options.dateColumn, names, layout.fieldCount, source, "date");
    columns.pressure = columnFromOption(options.pressureColumn, names, layout.fieldCount, source, "pressure");
    columns.rate = columnFromOption(options.rateColumn, names, layout.fieldCount, source, "rate");
    if (layout.header) {
        if (!columns.time) {
            const auto stamp = uniqueRole(names, Role::stamp, source, "date-time stamp", "--time-column");
            const auto elapsed = uniqueRole(names, Role::time, source, "time", "--time-column");
            // A date-time column is preferred over an elapsed-time column: both
            // tell the same times, and the stamps say when the test was.
            columns.time = stamp ? stamp : elapsed;
            if (!stamp && !columns.date) columns.date = uniqueRole(names, Role::date, source, "date", "--date-column");
            if (!columns.time && columns.date) {
                columns.time = columns.date;  // a date-time in a column called "date"
                columns.date.reset();
            }
        }
        if (!columns.pressure)
            columns.pressure = uniqueRole(names, Role::pressure, source, "pressure", "--pressure-column");
        if (!columns.rate && !options.ignoreRate)
            columns.rate = uniqueRole(names, Role::rate, source, "rate", "--rate-column (or --no-rate)");
    } else {
        if (!columns.time) columns.time = 0;
        if (!columns.pressure && layout.fieldCount >= 2) columns.pressure = 1;
    }
    if (options.ignoreRate) columns.rate.reset();
    if (!columns.time)
        throw GaugeFileError(source +
                             ": no column of the header is a time (names with time, elapsed or date; the header "
                             "has " +
                             headerNames(names) + "); name it with --time-column");
    if (!columns.pressure)
        throw GaugeFileError(source +
                             ": no column of the header is a pressure (names with pressure, press, BHP or WHP, "
                             "or a pressure unit; the header has " +
                             headerNames(names) + "); name it with --pressure-column");
    // The optionals compare as equal only when both hold the same index.
    if (columns.time == columns.pressure ||
        (columns.rate && (columns.rate == columns.time || columns.rate == columns.pressure)))
        throw GaugeFileError(source + ": one column cannot be two of time, pressure and rate");
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i != *columns.time && i != *columns.pressure && (!columns.rate || i != *columns.rate) &&
            (!columns.date || i != *columns.date))
            record.unusedColumns.push_back(columnLabel(i, names));
    return columns;
}

// A column's unit: the header's, else the option's; the two must agree.
template <typename Unit>
Unit chooseUnit(const Layout& layout, std::size_t column, const std::optional<Unit>& option,
                const std::optional<Unit>& fallback, bool (*fromName)(std::string_view, Unit&), const char* what,
                const char* units, const std::string& source, std::string& description) {
    // The header's unit wins, then the option, then the fallback. An unknown header unit, a header
    // and option that disagree, or no unit at all each throw. The description starts with the
    // label, e.g. "column 2 'Druck (kPa)' in kPa (unit from the header)", and chooseUnits relies
    // on that start.
    const std::string written = column < layout.names.size() ? layout.names[column].unit : std::string();
    const std::string label = columnLabel(column, layout.names);
    Unit fromHeader{};
    const bool known = !written.empty() && fromName(written, fromHeader);
    if (!written.empty() && !known)
        throw GaugeFileError(source + ": " + label + " has the unit '" + written + "', which is not a " + what +
                             " unit (" + units + ")");
    if (known && option && *option != fromHeader)
        throw GaugeFileError(source + ": the " + what + " unit given, " + unitName(*option) + ", contradicts " + label);
    if (!known && !option && !fallback)
        throw GaugeFileError(
            source + ": " + label +
            (std::string(what) == "time" ? " holds elapsed times without a unit" : " does not say its unit") +
            "; give the " + what + " unit (--" + what + "-unit " + units + ")");
    const Unit unit = known ? fromHeader : option ? *option : *fallback;
    description = label + " in " + unitName(unit) +
                  (known    ? " (unit from the header)"
                   : option ? " (unit from the options)"
                            : " (the default unit: the file states none)");
    return unit;
}

struct Units {
    // When stamped is true the time column holds date-time stamps and `time` is not used for it.
    bool stamped = false;
    TimeUnit time = TimeUnit::seconds;
    PressureUnit pressure = PressureUnit::psi;
    RateUnit rate = RateUnit::bblPerMinute;
};

Units chooseUnits(const Layout& layout, const Columns& columns, const ReadOptions& options, const std::string& source,
                  GaugeRecord& record) {
    // The rate has no fallback unit, so a rate column needs its unit from the header or the
    // options. Whether times are stamps is decided by the first data row alone; later rows that
    // disagree fail one by one in readRows. A date column is allowed only beside stamps, and a
    // stamp column whose header names a unit is refused.
    Units units;
    units.pressure =
        chooseUnit(layout, *columns.pressure, options.pressureUnit, options.defaultPressureUnit, pressureUnitFromName,
                   "pressure", "psi, kPa, MPa or bar", source, record.pressureSource);
    if (columns.rate)
        units.rate = chooseUnit(layout, *columns.rate, options.rateUnit, std::optional<RateUnit>(), rateUnitFromName,
                                "rate", "bbl/min, bbl/day, m3/min or l/min", source, record.rateSource);
    else
        record.rateSource = "no rate column";
    // Stamps or numbers: the first row decides, and the header must agree.
    std::vector<std::string_view> fields;
    splitFields(layout.firstRow, layout.delimiter, fields);
    units.stamped = *columns.time < fields.size() && isStampField(fields[*columns.time]);
    if (columns.date && !units.stamped)
        throw GaugeFileError(source + ": a date column needs a time-of-day column beside it");
    const std::string label = columnLabel(*columns.time, layout.names);
    if (!units.stamped) {
        std::string description;
        units.time = chooseUnit(layout, *columns.time, options.timeUnit, options.defaultTimeUnit, timeUnitFromName,
                                "time", "s, min or h", source, description);
        // The label and " in " are cut off the description: for label "column 1 'Time'" this gives
        // "column 1 'Time': elapsed time in min (unit from the options)".
        record.timeSource = label + ": elapsed time in " + description.substr(label.size() + 4);
    } else if (*columns.time < layout.names.size() && !layout.names[*columns.time].unit.empty()) {
        throw GaugeFileError(source + ": " + label + " names a unit but holds date-time stamps");
    }
    return units;
}

// Keeps the samples whose flag is 0, in order.
void keepRows(GaugeRecord& record, const std::vector<char>& drop) {
    // This compacts in place and keeps the order; k never passes i, so no value is overwritten
    // before it is read. `drop` must be as long as `seconds`, and every kept vector must have that
    // same length; `written` is compacted only when it is kept at all.
    std::size_t k = 0;
    const bool rate = record.hasRate();
    for (std::size_t i = 0; i < record.seconds.size(); ++i) {
        if (drop[i]) continue;
        record.seconds[k] = record.seconds[i];
        if (!record.written.empty()) record.written[k] = record.written[i];
        record.psi[k] = record.psi[i];
        if (rate) record.bblPerMinute[k] = record.bblPerMinute[i];
        record.lines[k] = record.lines[i];
        ++k;
    }
    record.seconds.resize(k);
    if (!record.written.empty()) record.written.resize(k);
    record.psi.resize(k);
    if (rate) record.bblPerMinute.resize(k);
    record.lines.resize(k);
}

// The date-time stamp of a row (its date and time-of-day columns joined);
// "" when it reads, else why not.
std::string readRowStamp(const std::vector<std::string_view>& fields, const Columns& columns,
                         const std::vector<HeaderColumn>& names, StampText& stamp) {
    // Without a date column the time field must carry a full date-time. With one, the date field
    // must hold only a date and the time field only a time of day. The joined stamp takes the
    // time's seconds and offset. The caller has already checked that the fields reach these
    // columns.
    std::string reason;
    if (!parseStamp(fields[*columns.time], stamp, reason))
        return columnLabel(*columns.time, names) + " '" + std::string(trim(fields[*columns.time])) + "': " + reason;
    if (columns.date) {
        StampText day;
        if (!parseStamp(fields[*columns.date], day, reason) || !day.hasDate || day.hasTime || !stamp.hasTime ||
            stamp.hasDate)
            return "the date and time-of-day columns do not hold a date and a time of day";
        day.hasTime = true;
        day.secondsOfDay = stamp.secondsOfDay;
        day.hasOffset = stamp.hasOffset;
        day.offsetMinutes = stamp.offsetMinutes;
        stamp = day;
    }
    if (!stamp.hasDate) return columnLabel(*columns.time, names) + " has a time of day without a date";
    return {};
}

// "" when the row's converted values are measurements, else which is not.
std::string magnitudeProblem(const Columns& columns, const std::vector<HeaderColumn>& names, bool stamped,
                             double seconds, double psi, double bblPerMinute) {
    // The values arrive already converted to s, psi and bbl/min. Each test is written as !(|x| <=
    // largest), so a NaN also fails. Stamped rows skip the time test because their seconds are
    // computed later.
    const auto tooLarge = [&](std::size_t c, double value, const char* unit, double largest) {
        return columnLabel(c, names) + " holds " + shortNumber(value) + " " + unit +
               ", beyond any measurement (at most " + shortNumber(largest) + " " + unit +
               "); is it the right column, unit or exponent?";
    };
    if (!stamped && !(std::fabs(seconds) <= kLargestElapsedSeconds))
        return tooLarge(*columns.time, seconds, "s", kLargestElapsedSeconds);
    if (!(std::fabs(psi) <= kLargestPressurePsi)) return tooLarge(*columns.pressure, psi, "psi", kLargestPressurePsi);
    if (columns.rate && !(std::fabs(bblPerMinute) <= kLargestRateBblPerMinute))
        return tooLarge(*columns.rate, bblPerMinute, "bbl/min", kLargestRateBblPerMinute);
    return {};
}

// "" when the row has the fields the layout needs, else why not.
std::string fieldCountProblem(const Layout& layout, std::size_t fields, std::size_t needed) {
    // A header file needs exactly its header's field count; a file without one needs at least
    // enough fields to reach the highest column used. For header "Time,Pressure", the row
    // "0,4,957.40" has 3 fields where 2 are needed, and as a comma file it gets the hint about
    // quoting.
    if (layout.header ? fields == layout.fieldCount : fields >= needed) return {};
    std::string why = "it has " + std::to_string(fields) + " fields where " +
                      (layout.header ? "the header has " + std::to_string(layout.fieldCount)
                                     : "at least " + std::to_string(needed) + " are needed");
    if (layout.delimiter == ',' && fields > layout.fieldCount)
        why += " (a number with a thousands separator must be quoted in a comma-separated file)";
    return why;
}

// Every row's fields: numbers converted, stamps kept as written for
// placeStamps; an unusable row becomes a problem.
void readRows(std::string_view text, const Layout& layout, const Columns& columns, const Units& units, char decimal,
              const std::function<void(double)>& progress, bool keepWritten, GaugeRecord& record,
              std::vector<LineProblem>& problems, std::vector<RowStamp>& stamps) {
    // The reserve estimate divides the text size by the first row's length plus one (at least 8)
    // and adds 16. A 1,000,000-byte file with 20-character rows reserves about 47,600 samples.
    const std::vector<HeaderColumn>& names = layout.names;
    const std::size_t needed =
        std::max({*columns.time, *columns.pressure, columns.rate.value_or(0), columns.date.value_or(0)}) + 1;
    const double timeFactor = toSeconds(units.time), pressureFactor = toPsi(units.pressure);
    const double rateFactor = toBarrelsPerMinute(units.rate);
    const std::size_t estimate = text.size() / std::max<std::size_t>(layout.firstRow.size() + 1, 8) + 16;
    record.seconds.reserve(estimate);
    record.psi.reserve(estimate);
    record.lines.reserve(estimate);
    if (columns.rate) record.bblPerMinute.reserve(estimate);
    if (units.stamped) stamps.reserve(estimate);
    const auto notANumber = [&](std::size_t c, const std::vector<std::string_view>& f) {
        const std::string v(trim(f[c]));
        return columnLabel(c, names) + (v.empty() ? " is empty" : ": '" + v + "' is not a number");
    };
    Lines rows(text);
    std::string_view line;
    std::size_t number = 0;
    std::vector<std::string_view> fields;
    while (rows.next(line, number)) {
        // Progress is reported on every 65536th line, skipped lines included, as the fraction of
        // bytes passed.
        if (progress && (number & 0xffff) == 0)
            progress(static_cast<double>(line.data() - text.data()) / static_cast<double>(text.size()));
        if (number < layout.firstRowLine || skipped(line)) continue;
        splitFields(line, layout.delimiter, fields);
        std::string why = fieldCountProblem(layout, fields.size(), needed);
        double t = 0.0, p = 0.0, q = 0.0;
        StampText stamp;
        // For stamped rows t stays 0 here; placeStamps fills in their seconds.
        if (why.empty() && units.stamped)
            why = readRowStamp(fields, columns, names, stamp);
        else if (why.empty() && !parseNumber(fields[*columns.time], decimal, t))
            why = notANumber(*columns.time, fields);
        if (why.empty() && !parseNumber(fields[*columns.pressure], decimal, p))
            why = notANumber(*columns.pressure, fields);
        if (why.empty() && columns.rate && !parseNumber(fields[*columns.rate], decimal, q))
            why = notANumber(*columns.rate, fields);
        if (why.empty())
            why = magnitudeProblem(columns, names, units.stamped, t * timeFactor, p * pressureFactor, q * rateFactor);
        if (!why.empty()) {
            problems.push_back({number, why});
            continue;
        }
        // The index recorded is the size before the push, which is the index this row's sample is
        // about to take.
        if (units.stamped) stamps.push_back({stamp, record.psi.size()});
        record.seconds.push_back(t * timeFactor);
        if (keepWritten) record.written.push_back(t);
        record.psi.push_back(p * pressureFactor);
        if (columns.rate) record.bblPerMinute.push_back(q * rateFactor);
        record.lines.push_back(static_cast<std::uint32_t>(number));
    }
}

// The order of non-ISO dates: the option's, or the one reading that fits
// every row; refused when both or neither fit.
DateOrder chooseDateOrder(const std::vector<RowStamp>& stamps, const GaugeRecord& record, const ReadOptions& options,
                          const std::string& source, std::string& how) {
    // ISO stamps carry their own order, and a file mixing ISO and other dates is refused. A given
    // day-first or month-first option wins; a year-first option is ignored for non-ISO dates.
    // Otherwise, "25/03/2024" fits only day first, "03/25/2024" only month first, and "05/03/2024"
    // both. The order that fits every row is chosen, and both or neither fitting throws. With no
    // stamps at all, year first is returned.
    std::size_t isoLine = 0, otherLine = 0, dayLine = 0, monthLine = 0;
    bool dayFits = true, monthFits = true;
    for (const RowStamp& r : stamps) {
        const StampText& s = r.stamp;
        const std::size_t ln = record.lines[r.row];
        if (s.yearFirst) {
            if (!isoLine) isoLine = ln;
            continue;
        }
        if (!otherLine) otherLine = ln;
        const bool asDay = s.first >= 1 && s.first <= 31 && s.second >= 1 && s.second <= 12;
        const bool asMonth = s.second >= 1 && s.second <= 31 && s.first >= 1 && s.first <= 12;
        if (asDay && !asMonth && !dayLine) dayLine = ln;
        if (asMonth && !asDay && !monthLine) monthLine = ln;
        dayFits = dayFits && asDay;
        monthFits = monthFits && asMonth;
    }
    if (isoLine && otherLine)
        throw GaugeFileError(source + ": line " + std::to_string(isoLine) + " has a year-first date and line " +
                             std::to_string(otherLine) + " does not; one file needs one date format");
    if (!otherLine) {
        how = "ISO 8601, year first";
        return DateOrder::yearFirst;
    }
    if (options.dateOrder && *options.dateOrder != DateOrder::yearFirst) {
        how = std::string(*options.dateOrder == DateOrder::dayFirst ? "day first" : "month first") +
              " (from the options)";
        return *options.dateOrder;
    }
    if (dayFits && !monthFits) {
        how = "day first (line " + std::to_string(dayLine) + " has a day past 12 in the first field)";
        return DateOrder::dayFirst;
    }
    if (monthFits && !dayFits) {
        how = "month first (line " + std::to_string(monthLine) + " has a day past 12 in the second field)";
        return DateOrder::monthFirst;
    }
    if (dayFits && monthFits)
        throw GaugeFileError(source + " line " + std::to_string(otherLine) +
                             ": every date reads either day first or month first; give the date format (--date-format "
                             "day-first or month-first)");
    throw GaugeFileError(source + ": no one date order fits every line (line " + std::to_string(dayLine) +
                         " reads only day first, line " + std::to_string(monthLine) +
                         " only month first); give the date format (--date-format day-first or month-first)");
}

// Seconds since the first row from the stamps, days and seconds kept apart
// so that a long test keeps its fractions of a second.
void placeStamps(const std::vector<RowStamp>& stamps, DateOrder order, GaugeRecord& record,
                 std::vector<LineProblem>& problems) {
    // The first valid stamp is the origin. Each stamp's seconds are whole days apart × 86400 plus
    // the difference of its UTC second of day, the offset having been taken off.
    // "2024-03-05T23:59:59Z" to "2024-03-06T00:00:01Z" is 86400 + (1 − 86399) = 2 s. Day-first
    // swaps the fields only for non-ISO stamps. Impossible dates such as 31/04 become problems,
    // and their rows are removed after the loop so the row indexes stay valid until then.
    std::vector<char> bad(record.seconds.size(), 0);
    std::int64_t day0 = 0;
    double second0 = 0.0;
    bool first = true;
    for (const RowStamp& r : stamps) {
        const StampText& s = r.stamp;
        const bool dayFirst = !s.yearFirst && order == DateOrder::dayFirst;
        const int month = dayFirst ? s.second : s.first;
        const int day = dayFirst ? s.first : s.second;
        if (month < 1 || month > 12 || day < 1 || day > daysInMonth(s.year, month)) {
            problems.push_back({record.lines[r.row], "there is no such date in the chosen order"});
            bad[r.row] = 1;
            continue;
        }
        const std::int64_t days = daysFromCivil(s.year, month, day);
        const double secondOfDay = s.secondsOfDay - s.offsetMinutes * 60.0;
        if (first) {
            day0 = days;
            second0 = secondOfDay;
            // The first stamp is recorded in its own local time with its offset as written, not
            // converted to UTC.
            record.firstStamp = isoText(days, s.secondsOfDay, s.hasOffset, s.offsetMinutes);
            first = false;
        }
        record.seconds[r.row] = static_cast<double>(days - day0) * 86400.0 + (secondOfDay - second0);
    }
    if (std::find(bad.begin(), bad.end(), 1) != bad.end()) keepRows(record, bad);
}

// Times must increase: a row at or before the last kept time is unusable.
void dropNonIncreasing(GaugeRecord& record, std::vector<LineProblem>& problems) {
    // Each row is compared with the last kept row, not the row before it. For times 0, 10, 5, 8
    // and 12, both 5 and 8 are dropped and 12 is kept. The first row is always kept. This runs
    // after placeStamps because stamped seconds exist only then.
    std::vector<char> drop(record.seconds.size(), 0);
    std::size_t last = 0;
    for (std::size_t i = 1; i < record.seconds.size(); ++i) {
        if (record.seconds[i] > record.seconds[last]) {
            last = i;
            continue;
        }
        drop[i] = 1;
        problems.push_back(
            {record.lines[i],
             std::string("the time ") +
                 (record.seconds[i] == record.seconds[last] ? "repeats that of" : "goes back before that of") +
                 " line " + std::to_string(record.lines[last])});
    }
    keepRows(record, drop);
}

}  // namespace

namespace {

// A workbook or another binary file is refused as such, before its bytes
// are taken for a header: a NUL byte, or more than one byte in a hundred
// that no text holds (control characters other than tab, line ends and
// form feed), in the first 64 kB.
void requireText(std::string_view text, const std::string& source) {
    // The scan covers at most 64 kB. Odd bytes refuse the text when odd × 100 exceeds the scanned
    // size: a 65536-byte head allows 655 control bytes and refuses 656. Any NUL refuses it at
    // once, naming its 1-based position.
    if (text.substr(0, 4) == std::string_view("PK\x03\x04", 4))
        throw GaugeFileError(source +
                             " is a zip archive (a spreadsheet workbook such as .xlsx?); save the sheet as CSV "
                             "or text and give that file");
    const std::string_view head = text.substr(0, 65536);
    std::size_t odd = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        if (c == 0)
            throw GaugeFileError(source + " is not a text file (byte " + std::to_string(i + 1) +
                                 " is a NUL); export the data as CSV or text");
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') ++odd;
    }
    if (odd * 100 > head.size())
        throw GaugeFileError(source + " is not a text file (it holds " + std::to_string(odd) +
                             " control bytes in its first " + std::to_string(head.size()) +
                             "); export the data as CSV or text");
}

}  // namespace

namespace {

bool digitsOnly(std::string_view t, std::size_t low, std::size_t high) {
    // The length must lie within [low, high] and every byte must be an ASCII digit; an empty view
    // passes only when low is 0.
    if (t.size() < low || t.size() > high) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// "4,957.40" unquoted in a comma-separated file without a header reads as
// the fields "4" and "957.40": the pressure would be 4 psi. The first row
// is looked at: a value of one to three digits followed by a field of
// exactly three digits (and perhaps decimals) is refused, unless the
// engineer named the columns.
void refuseSplitThousands(const Layout& layout, const Columns& columns, const ReadOptions& options,
                          const std::string& source) {
    // Only comma files without a header and without --pressure-column are checked, on their first
    // row alone. In "0,4,957.40", pressure "4" is followed by "957.40", so the row is refused; a
    // leading sign on the value is ignored. A genuine row such as "12,345", where time has one to
    // three digits and pressure exactly three, is refused too unless the columns are named.
    if (layout.header || layout.delimiter != ',' || !options.pressureColumn.empty()) return;
    std::vector<std::string_view> fields;
    splitFields(layout.firstRow, ',', fields);
    for (std::optional<std::size_t> c : {columns.time, columns.pressure}) {
        if (!c || *c + 1 >= fields.size()) continue;
        std::string_view value = trim(fields[*c]);
        if (!value.empty() && (value.front() == '-' || value.front() == '+')) value.remove_prefix(1);
        const std::string_view next = trim(fields[*c + 1]);
        const std::size_t point = next.find('.');
        const bool group = digitsOnly(next.substr(0, point), 3, 3) &&
                           (point == std::string_view::npos || digitsOnly(next.substr(point + 1), 0, 64));
        if (digitsOnly(value, 1, 3) && group)
            throw GaugeFileError(source + " line " + std::to_string(layout.firstRowLine) + ": '" +
                                 std::string(trim(fields[*c])) + "," + std::string(next) +
                                 "' looks like a number whose thousands separator must be quoted in a "
                                 "comma-separated file (\"4,957.40\"), or left out; if column " +
                                 std::to_string(*c + 2) +
                                 " is a quantity of its own, name the columns in a header "
                                 "or with --pressure-column");
    }
}

}  // namespace

GaugeRecord parseGaugeText(std::string_view text, const std::string& source, const ReadOptions& options) {
    GaugeRecord record;
    record.source = source;
    // A leading byte order mark is noted and removed before any pass, which leaves the line
    // numbering unchanged.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        record.byteOrderMark = true;
        text.remove_prefix(3);
    } else if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
        throw GaugeFileError(source + ": the file is UTF-16 text; save it as UTF-8 or plain text");
    }
    // The binary check comes before the layout, so binary bytes are not mistaken for a header.
    requireText(text, source);
    const Layout layout = readLayout(text, source, options);
    record.delimiter = layout.delimiter;
    record.header = layout.header;
    const Columns columns = chooseColumns(layout, options, source, record);
    const Units units = chooseUnits(layout, columns, options, source, record);
    refuseSplitThousands(layout, columns, options, source);
    // The mark must be fixed before readRows, which parses every number with it.
    record.decimalMark = options.decimalMark
                             ? options.decimalMark
                             : decideDecimalMark(text, layout.delimiter, layout.firstRowLine, columns, source);
    std::vector<LineProblem> problems;
    std::vector<RowStamp> stamps;
    // The elapsed unit is recorded, and written times kept on request, only for elapsed-time
    // files; stamped files have neither.
    if (!units.stamped) record.elapsedUnit = units.time;
    readRows(text, layout, columns, units, record.decimalMark, options.progress,
             options.keepWrittenTimes && !units.stamped, record, problems, stamps);
    if (units.stamped) {
        std::string how;
        const DateOrder order = chooseDateOrder(stamps, record, options, source, how);
        record.timeSource =
            columnLabel(*columns.time, layout.names) +
            (columns.date ? " with the date in " + columnLabel(*columns.date, layout.names) : std::string()) +
            ": date-time stamps, " + how;
        placeStamps(stamps, order, record, problems);
    }
    dropNonIncreasing(record, problems);
    // The problems come from several passes (reading, dates, ordering) and are sorted back into
    // line order.
    std::sort(problems.begin(), problems.end(),
              [](const LineProblem& a, const LineProblem& b) { return a.line < b.line; });
    // With skipping allowed the problems are kept as record.dropped. Fewer than two usable rows
    // throw even then.
    if (!problems.empty() && !options.skipBadLines) failOnProblems(problems, source);
    record.dropped = std::move(problems);
    if (record.seconds.size() < 2) throw GaugeFileError(source + ": fewer than two usable rows");
    return record;
}

}  // namespace quenlor::gauge
