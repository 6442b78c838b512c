#include "gauge/fields.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quenlor::gauge {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The integer part "4,957,123" with `group` between groups of three;
// copies the digits to out. An integer part without the mark is accepted
// whatever its length.
bool copyGroupedDigits(std::string_view text, char group, std::string& out) {
    std::size_t run = 0;
    bool grouped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            out += c;
            ++run;
        } else if (c == group) {
            // A group mark needs 1-3 digits before it the first time and
            // exactly 3 after every earlier one.
            if (run == 0 || run > 3 || (grouped && run != 3)) return false;
            grouped = true;
            run = 0;
        } else {
            return false;
        }
    }
    if (run == 0) return false;
    return !grouped || run == 3;
}

}  // namespace

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool parseNumber(std::string_view text, char decimal, double& value) {
    text = trim(text);
    if (text.empty()) return false;
    const char group = decimal == '.' ? ',' : '.';
    // The common case, plain digits with a decimal point: from_chars reads
    // it straight from the file's buffer.
    const bool plain =
        text.find(group) == std::string_view::npos && (decimal == '.' || text.find(',') == std::string_view::npos);
    if (plain) {
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        if (*begin == '+') ++begin;
        if (begin == end || !(isDigit(*begin) || *begin == '.' || *begin == '-')) return false;
        if (*begin == '-' && (begin + 1 == end || !(isDigit(begin[1]) || begin[1] == '.'))) return false;
        const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
        return ec == std::errc() && ptr == end && std::isfinite(value);
    }
    // Otherwise rewrite it with plain digits and a point: sign, grouped
    // integer part, decimal part, exponent.
    std::string buffer;
    buffer.reserve(text.size());
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-') buffer += '-';
        ++i;
    }
    std::size_t exponent = text.find_first_of("eE", i);
    if (exponent == std::string_view::npos) exponent = text.size();
    const std::string_view mantissa = text.substr(i, exponent - i);
    const std::size_t mark = mantissa.find(decimal);
    if (mark != std::string_view::npos && mantissa.find(decimal, mark + 1) != std::string_view::npos) return false;
    const std::string_view integer = mantissa.substr(0, mark == std::string_view::npos ? mantissa.size() : mark);
    if (integer.empty())
        buffer += '0';
    else if (!copyGroupedDigits(integer, group, buffer))
        return false;
    if (mark != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(mark + 1);
        buffer += '.';
        for (char c : fraction) {
            if (!isDigit(c)) return false;
            buffer += c;
        }
        if (integer.empty() && fraction.empty()) return false;
    }
    for (char c : text.substr(exponent)) buffer += c;
    const auto [ptr, ec] =
        std::from_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general);
    return ec == std::errc() && ptr == buffer.data() + buffer.size() && std::isfinite(value);
}

MarkEvidence decimalMarkEvidence(std::string_view text) {
    text = trim(text);
    double v = 0.0;
    const bool asPoint = parseNumber(text, '.', v);
    const bool asComma = parseNumber(text, ',', v);
    if (!asPoint && !asComma) return MarkEvidence::notANumber;
    if (asPoint && !asComma) return MarkEvidence::point;
    if (asComma && !asPoint) return MarkEvidence::comma;
    return MarkEvidence::none;  // no mark, or "4,957" / "4.957": both readings parse
}

std::int64_t daysFromCivil(int year, int month, int day) {
    // Years counted from March, so that the leap day ends the year; an era
    // is 400 years, 146097 days.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;                                             // 0..399
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0..365
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;  // 719468: days from 0000-03-01 to 1970-01-01
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) return 29;
    return kDays[static_cast<std::size_t>(month - 1)];
}

namespace {

// Reads 1 to maxDigits digits at text[i]; advances i.
bool readDigits(std::string_view text, std::size_t& i, int minDigits, int maxDigits, int& value) {
    int n = 0;
    value = 0;
    while (i < text.size() && isDigit(text[i]) && n < maxDigits) {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++n;
    }
    return n >= minDigits && !(i < text.size() && isDigit(text[i]));
}

// hh:mm[:ss[.fff]] with an optional AM/PM; advances i.
bool readTimeOfDay(std::string_view text, std::size_t& i, double& seconds, std::string& reason) {
    int h = 0, m = 0, s = 0;
    if (!readDigits(text, i, 1, 2, h) || i >= text.size() || text[i] != ':') {
        reason = "the time of day is not hh:mm[:ss]";
        return false;
    }
    ++i;
    if (!readDigits(text, i, 2, 2, m)) {
        reason = "the minutes are not two digits";
        return false;
    }
    double fraction = 0.0;
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!readDigits(text, i, 2, 2, s)) {
            reason = "the seconds are not two digits";
            return false;
        }
        if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
            ++i;
            double scale = 0.1;
            const std::size_t start = i;
            while (i < text.size() && isDigit(text[i])) {
                fraction += (text[i] - '0') * scale;
                scale *= 0.1;
                ++i;
            }
            if (i == start) {
                reason = "the fraction of a second has no digits";
                return false;
            }
        }
    }
    std::size_t j = i;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j + 1 < text.size() && (text[j + 1] == 'M' || text[j + 1] == 'm') &&
        (text[j] == 'A' || text[j] == 'a' || text[j] == 'P' || text[j] == 'p')) {
        if (h < 1 || h > 12) {
            reason = "an hour with AM/PM must be 1 to 12";
            return false;
        }
        const bool pm = text[j] == 'P' || text[j] == 'p';
        h = (h % 12) + (pm ? 12 : 0);
        i = j + 2;
    } else if (h > 23) {
        reason = "the hour is past 23";
        return false;
    }
    if (m > 59 || s > 60) {
        reason = "the minutes or seconds are past 59";
        return false;
    }
    seconds = h * 3600.0 + m * 60.0 + s + fraction;
    return true;
}

// The date part of a stamp whose first number, a, ends at text[i]: the
// separator, two more numbers, and an optional time of day after 'T' or
// spaces.
bool readDate(std::string_view text, std::size_t& i, int a, bool yearFirst, StampText& stamp, std::string& reason) {
    if (i >= text.size() || (text[i] != '-' && text[i] != '/' && text[i] != '.')) {
        reason = "not a date or a time";
        return false;
    }
    const char separator = text[i];
    ++i;
    int b = 0, c = 0;
    if (!readDigits(text, i, 1, 2, b) || i >= text.size() || text[i] != separator) {
        reason = "the date is not three numbers with one separator";
        return false;
    }
    ++i;
    if (!readDigits(text, i, yearFirst ? 1 : 4, yearFirst ? 2 : 4, c)) {
        reason = yearFirst ? "the day is not one or two digits" : "the year is not four digits";
        return false;
    }
    stamp.hasDate = true;
    stamp.yearFirst = yearFirst;
    if (yearFirst) {
        stamp.year = a;
        stamp.first = b;   // month
        stamp.second = c;  // day
        if (b < 1 || b > 12 || c < 1 || c > daysInMonth(a, b)) {
            reason = "there is no such date";
            return false;
        }
    } else {
        if (a > 99) {
            reason = "the date's first field has more than two digits";
            return false;
        }
        stamp.first = a;
        stamp.second = b;
        stamp.year = c;
    }
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
        while (i < text.size() && (text[i] == 'T' || text[i] == ' ')) ++i;
        if (!readTimeOfDay(text, i, stamp.secondsOfDay, reason)) return false;
        stamp.hasTime = true;
    }
    return true;
}

// An optional 'Z' or, after a time, a UTC offset +hh[:mm] or -hh[:mm].
bool readOffset(std::string_view text, std::size_t& i, StampText& stamp, std::string& reason) {
    if (i < text.size() && (text[i] == 'Z' || text[i] == 'z')) {
        stamp.hasOffset = true;
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-') && stamp.hasTime) {
        const int sign = text[i] == '-' ? -1 : 1;
        ++i;
        int oh = 0, om = 0;
        if (!readDigits(text, i, 2, 2, oh)) {
            reason = "the UTC offset is not +hh:mm";
            return false;
        }
        if (i < text.size() && text[i] == ':') ++i;
        if (i < text.size() && !readDigits(text, i, 2, 2, om)) {
            reason = "the UTC offset is not +hh:mm";
            return false;
        }
        stamp.hasOffset = true;
        stamp.offsetMinutes = sign * (oh * 60 + om);
    }
    return true;
}

}  // namespace

bool parseStamp(std::string_view text, StampText& stamp, std::string& reason) {
    text = trim(text);
    stamp = StampText{};
    std::size_t i = 0;
    int a = 0;
    if (!readDigits(text, i, 1, 4, a)) {
        reason = "not a date or a time";
        return false;
    }
    if (i < text.size() && text[i] == ':') {
        // A time of day alone.
        i = 0;
        if (!readTimeOfDay(text, i, stamp.secondsOfDay, reason)) return false;
        stamp.hasTime = true;
    } else if (!readDate(text, i, a, i == 4, stamp, reason)) {
        return false;
    }
    if (!readOffset(text, i, stamp, reason)) return false;
    if (i != text.size()) {
        reason = "unexpected text after the date and time";
        return false;
    }
    return true;
}

}  // namespace quenlor::gauge
