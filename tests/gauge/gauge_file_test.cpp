// Reading gauge exports: every layout a spreadsheet or a gauge writes,
// and a clear refusal, naming the line, for everything that cannot be read
// without guessing.
#include "gauge/gauge_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace quenlor::gauge {
namespace {

// Conversions stated independently of the reader: 1 psi = 6.894757293168 kPa
// (NIST SP 811), 1 bbl = 0.158987294928 m^3.
constexpr double kPsiPerKilopascal = 1.0 / 6.894757293168;
// Stated as barrels per cubic metre, so a rate given in cubic metres per minute times this is
// barrels per minute; a sample of exactly 1 m^3/min is expected to come back as this constant
// itself.
constexpr double kBarrelsPerCubicMetre = 1.0 / 0.158987294928;
// Relative tolerance, scaled by the expected value at each use, so only rounding differences
// between the reader's conversion and these constants pass.
constexpr double kRelative = 1e-12;

GaugeRecord parse(const std::string& text, const ReadOptions& options = {}) {
    return parseGaugeText(text, "test.csv", options);
}

// Starts from default options and applies one setter; only captureless lambdas convert to this
// function pointer, so the setters cannot use test locals.
ReadOptions with(void (*set)(ReadOptions&)) {
    ReadOptions options;
    set(options);
    return options;
}

// Returns the error's text, or a sentinel when reading succeeds; the sentinel contains none of the
// words the tests search for, so an unexpected success fails the EXPECT_NE checks instead of
// passing silently.
std::string failure(const std::string& text, const ReadOptions& options = {}) {
    try {
        parse(text, options);
    } catch (const GaugeFileError& e) {
        return e.what();
    }
    return "(read without complaint)";
}

// 1.5 min must become 90 s; read as hours it would be 5400 s.
TEST(GaugeFile, HeaderNamesTheColumnsAndTheirUnits) {
    // The first case: minutes and kPa must not be taken as hours and psi.
    const GaugeRecord r = parse("time (min),pressure (kPa)\n0,30000\n1.5,29000\n3,28500\n");
    ASSERT_EQ(r.seconds.size(), 3u);
    EXPECT_EQ(r.seconds[1], 90.0);
    EXPECT_NEAR(r.psi[0], 30000.0 * kPsiPerKilopascal, kRelative * r.psi[0]);
    // The header has no rate column, so the record carries none.
    EXPECT_FALSE(r.hasRate());
    EXPECT_TRUE(r.header);
    EXPECT_NE(r.pressureSource.find("kPa"), std::string::npos);
    EXPECT_NE(r.timeSource.find("min"), std::string::npos);
}

// Each header name is also a unit, which says both the column's role and its unit.
TEST(GaugeFile, AHeaderOfUnitsAloneNamesTheColumnsByTheirUnits) {
    // "hours,psi": each name is a unit, which says both the part and the unit.
    const GaugeRecord r = parse("hours,psi\n0,5000\n0.5,4990\n3,4950\n");
    ASSERT_EQ(r.seconds.size(), 3u);
    EXPECT_EQ(r.seconds[1], 1800.0);
    EXPECT_EQ(r.psi[2], 4950.0);
    // A second two-column file: 2 min gives 120 s and 290 bar goes through kPa before psi.
    const GaugeRecord m = parse("min,bar\n0,300\n2,290\n");
    EXPECT_EQ(m.seconds[1], 120.0);
    EXPECT_NEAR(m.psi[1], 290.0 * 100.0 * kPsiPerKilopascal, kRelative * m.psi[1]);  // 1 bar = 100 kPa
}

// Every case holds the same two samples; only the delimiter, decimal mark, line ends, quoting and
// extra lines change, and the reader must report the delimiter and mark it detected.
TEST(GaugeFile, EveryDelimiterAndLineEndGivesTheSameSamples) {
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        char decimal;
    };
    // In the quoted case "5,000.5" carries a thousands separator inside quotes, so the delimiter
    // stays ',' and the mark '.'; the blank case has runs of blanks and a leading blank.
    const std::vector<Case> cases = {
        {"comma, LF", "t (s),p (psi),rate (bbl/min)\n0,5000.5,0\n1,5001.25,2.5\n", ',', '.'},
        {"comma, CR LF", "t (s),p (psi),rate (bbl/min)\r\n0,5000.5,0\r\n1,5001.25,2.5\r\n", ',', '.'},
        {"comma, CR alone", "t (s),p (psi),rate (bbl/min)\r0,5000.5,0\r1,5001.25,2.5\r", ',', '.'},
        {"semicolon, decimal comma", "t (s);p (psi);rate (bbl/min)\n0;5000,5;0\n1;5001,25;2,5\n", ';', ','},
        {"tab", "t (s)\tp (psi)\trate (bbl/min)\n0\t5000.5\t0\n1\t5001.25\t2.5\n", '\t', '.'},
        {"blanks, bracketed units apart", "t (s)   p (psi)  rate [bbl/min]\n 0  5000.5  0\n 1  5001.25  2.5\n", ' ',
         '.'},
        {"byte-order mark", "\xEF\xBB\xBFt (s),p (psi),rate (bbl/min)\n0,5000.5,0\n1,5001.25,2.5\n", ',', '.'},
        {"quoted fields",
         "\"t (s)\",\"p (psi)\",\"rate (bbl/min)\"\n\"0\",\"5,000.5\",\"0\"\n\"1\",\"5,001.25\",\"2.5\"\n", ',', '.'},
        {"comments and blank lines",
         "# gauge 7\n\nt (s),p (psi),rate (bbl/min)\n# pumping\n0,5000.5,0\n\n1,5001.25,2.5\n", ',', '.'},
    };
    // Exact equality is sound here because 5000.5, 5001.25 and 2.5 are exact in binary, so any
    // path that reads them correctly gives the same bits.
    for (const Case& c : cases) {
        const GaugeRecord r = parse(c.text);
        ASSERT_EQ(r.seconds.size(), 2u) << c.name;
        EXPECT_EQ(r.seconds[1], 1.0) << c.name;
        EXPECT_EQ(r.psi[0], 5000.5) << c.name;
        EXPECT_EQ(r.psi[1], 5001.25) << c.name;
        ASSERT_TRUE(r.hasRate()) << c.name;
        EXPECT_EQ(r.bblPerMinute[1], 2.5) << c.name;
        EXPECT_EQ(r.delimiter, c.delimiter) << c.name;
        EXPECT_EQ(r.decimalMark, c.decimal) << c.name;
    }
}

// No header, so both units come from the options; the mark must be stripped before the first
// field, or "0" would not read as a number and the first row would be lost.
TEST(GaugeFile, AByteOrderMarkDoesNotCostTheFirstRow) {
    const GaugeRecord r = parse(
        "\xEF\xBB\xBF"
        "0,5000\n1,4990\n2,4980\n",
        with([](ReadOptions& o) {
            o.timeUnit = TimeUnit::seconds;
            o.pressureUnit = PressureUnit::psi;
        }));
    EXPECT_TRUE(r.byteOrderMark);
    EXPECT_FALSE(r.header);
    ASSERT_EQ(r.psi.size(), 3u);
    EXPECT_EQ(r.psi[0], 5000.0);
    // Line numbers start at 1 and the mark does not shift them.
    EXPECT_EQ(r.lines[0], 1u);
}

TEST(GaugeFile, ThousandsSeparatorsAreReadOnlyWhereUnambiguous) {
    // Quoted in a comma file: the whole number. Unquoted: the line has a
    // field too many, and the message says why.
    EXPECT_EQ(parse("t (s),p (psi)\n0,\"4,957.40\"\n1,\"4,950.00\"\n").psi[0], 4957.40);
    const std::string unquoted = failure("t (s),p (psi)\n0,4957.40\n1,4,957.40\n");
    EXPECT_NE(unquoted.find("test.csv line 3"), std::string::npos) << unquoted;
    EXPECT_NE(unquoted.find("thousands separator"), std::string::npos) << unquoted;
    // European grouping with a decimal comma.
    EXPECT_EQ(parse("t (s);p (psi)\n0;4.957,40\n1;4.950,25\n").psi[0], 4957.40);
    // "4,957" alone could be either: the reader asks.
    EXPECT_NE(failure("t (s);p (psi)\n0;4,957\n1;4,958\n").find("decimal mark"), std::string::npos);
    // Forcing ',' as the decimal mark settles the ambiguity: "4,957" reads as 4.957.
    EXPECT_EQ(parse("t (s);p (psi)\n0;4,957\n1;4,958\n", with([](ReadOptions& o) { o.decimalMark = ','; })).psi[0],
              4.957);
    // Bad grouping is not a number.
    EXPECT_NE(failure("t (s),p (psi)\n0,\"49,57.40\"\n1,5\n").find("line 2"), std::string::npos);
}

// secondRow is the gap from the first stamp; stamps become seconds after the first row, so row 0
// is always 0.
TEST(GaugeFile, DateTimeStampsInEveryCommonForm) {
    struct Case {
        const char* name;
        std::string text;
        ReadOptions options;
        double secondRow;  // seconds after the first
    };
    // Worked gaps: one second before midnight to 1.5 s after it gives 2.5; offsets +02:00 and
    // +01:00 bring both stamps to the same zone, 30 s apart; a day of 13 can only be read day
    // first; 11:59:59 AM to 12:00:09 PM is 10 s, so 12 PM is noon; month first turns the two rows
    // into consecutive months 31 days apart; separate date and time columns are joined.
    const std::vector<Case> cases = {
        {"ISO with T", "time,p (psi)\n2024-03-05T23:59:59,1\n2024-03-06T00:00:01.5,2\n", {}, 2.5},
        {"ISO with blank and Z", "timestamp,p (psi)\n2024-03-05 10:00:00Z,1\n2024-03-05 10:01:00Z,2\n", {}, 60.0},
        {"ISO offsets differ", "time,p (psi)\n2024-03-05T10:00:00+02:00,1\n2024-03-05T09:00:30+01:00,2\n", {}, 30.0},
        {"day first, read from a day past 12",
         "Date Time;p (psi)\n13/03/2024 10:00:00;1\n14/03/2024 10:00:00;2\n",
         {},
         86400.0},
        {"month first with PM", "Date Time,p (psi)\n03/13/2024 11:59:59 AM,1\n03/13/2024 12:00:09 PM,2\n", {}, 10.0},
        {"day first by option", "Date Time;p (psi)\n05.03.2024 10:00:00;1\n06.03.2024 10:00:00;2\n",
         with([](ReadOptions& o) { o.dateOrder = DateOrder::dayFirst; }), 86400.0},
        {"month first by option", "Date Time;p (psi)\n05.03.2024 10:00:00;1\n06.03.2024 10:00:00;2\n",
         with([](ReadOptions& o) { o.dateOrder = DateOrder::monthFirst; }), 31.0 * 86400.0},
        {"date and time columns", "Date,Time,p (psi)\n2024-02-28,23:00:00,1\n2024-02-29,01:00:00,2\n", {}, 7200.0},
        {"leap day and year end", "time,p (psi)\n2023-12-31T23:00:00,1\n2024-01-01T01:00:00,2\n", {}, 7200.0},
    };
    for (const Case& c : cases) {
        const GaugeRecord r = parse(c.text, c.options);
        ASSERT_EQ(r.seconds.size(), 2u) << c.name;
        EXPECT_EQ(r.seconds[0], 0.0) << c.name;
        EXPECT_NEAR(r.seconds[1], c.secondRow, 1e-9) << c.name;
        EXPECT_FALSE(r.firstStamp.empty()) << c.name;
    }
    // firstStamp keeps the first row's stamp as written in the file.
    EXPECT_EQ(parse(cases[0].text).firstStamp, "2024-03-05T23:59:59");
}

TEST(GaugeFile, AnAmbiguousDateIsAnErrorAskingForTheFormat) {
    const std::string message = failure("Date Time,p (psi)\n05/03/2024 10:00:00,1\n06/03/2024 10:00:00,2\n");
    EXPECT_NE(message.find("line 2"), std::string::npos) << message;
    EXPECT_NE(message.find("date format"), std::string::npos) << message;
}

TEST(GaugeFile, EachUnusableLineIsNamedWithItsReason) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t line;
        const char* words;
    };
    const std::vector<Case> cases = {
        {"not a number", "t (s),p (psi)\n0,5000\n1,50O0\n2,4990\n", 3, "'50O0' is not a number"},
        {"empty pressure", "t (s),p (psi)\n0,5000\n1,\n2,4990\n", 3, "is empty"},
        {"too few fields", "t (s),p (psi)\n0,5000\n1\n2,4990\n", 3, "has 1 fields"},
        {"repeated time", "t (s),p (psi)\n0,5000\n1,4995\n1,4994\n2,4990\n", 4, "repeats that of line 3"},
        {"time goes back", "t (s),p (psi)\n0,5000\n2,4995\n1,4994\n3,4990\n", 4, "goes back"},
        {"no such date", "time,p (psi)\n2024-02-28T10:00:00,1\n2024-02-30T10:00:00,2\n2024-03-01T10:00:00,3\n", 3,
         "no such date"},
        {"empty rate", "t (s),p (psi),q (bbl/min)\n0,5000,1\n1,4995,\n2,4990,0\n", 3, "is empty"},
    };
    for (const Case& c : cases) {
        const std::string message = failure(c.text);
        EXPECT_NE(message.find("test.csv line " + std::to_string(c.line) + ":"), std::string::npos)
            << c.name << ": " << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << c.name << ": " << message;
        // Skipping drops exactly that line and lists it.
        const GaugeRecord r = parse(c.text, with([](ReadOptions& o) { o.skipBadLines = true; }));
        ASSERT_EQ(r.dropped.size(), 1u) << c.name;
        EXPECT_EQ(r.dropped[0].line, c.line) << c.name;
        // No kept sample may come from the dropped line.
        for (std::uint32_t kept : r.lines) EXPECT_NE(kept, c.line) << c.name;
    }
}

// Five bad lines in a row: the message names the first one and counts all of them instead of
// stopping at the first.
TEST(GaugeFile, ManyBadLinesAreCountedInTheOneMessage) {
    const std::string message = failure("t (s),p (psi)\n0,5000\n1,x\n2,y\n3,z\n4,w\n5,v\n6,4990\n");
    EXPECT_NE(message.find("line 3:"), std::string::npos) << message;
    EXPECT_NE(message.find("5 unusable lines in all"), std::string::npos) << message;
}

TEST(GaugeFile, WhatTheFileDoesNotSayMustBeGiven) {
    struct Case {
        const char* name;
        std::string text;
        const char* words;
    };
    // The UTF-16 case holds a zero byte, so it is built with an explicit length; a plain C string
    // would end at that byte.
    const std::vector<Case> cases = {
        {"no header, no units", "0,5000\n1,4990\n", "unit"},
        {"pressure without unit", "time (s),pressure\n0,5000\n1,4990\n", "pressure unit"},
        {"unknown pressure unit", "time (s),pressure (atm)\n0,5000\n1,4990\n", "'atm'"},
        {"two pressures", "time (s),tubing pressure (psi),annulus pressure (psi)\n0,1,2\n1,1,2\n",
         "could each be the pressure"},
        {"no pressure column", "time (s),temperature (degF)\n0,1\n1,2\n", "no column of the header is a pressure"},
        {"UTF-16", std::string("\xFF\xFEt\0", 4), "UTF-16"},
        {"unit given contradicts header", "time (s),pressure (kPa)\n0,5000\n1,4990\n", "contradicts"},
    };
    for (const Case& c : cases) {
        ReadOptions options;
        // Only this case gives a pressure unit, psi, against the header's kPa.
        if (std::string(c.name) == "unit given contradicts header") options.pressureUnit = PressureUnit::psi;
        const std::string message = failure(c.text, options);
        EXPECT_NE(message.find(c.words), std::string::npos) << c.name << ": " << message;
    }
    // The options supply what the file leaves out.
    const GaugeRecord r = parse("0;5000;1\n1;4990;0\n", with([](ReadOptions& o) {
                                    o.rateColumn = "3";
                                    o.timeUnit = TimeUnit::hours;
                                    o.pressureUnit = PressureUnit::bar;
                                    o.rateUnit = RateUnit::cubicMetresPerMinute;
                                }));
    // 1 hour gives 3600 s.
    EXPECT_EQ(r.seconds[1], 3600.0);
    EXPECT_NEAR(r.psi[0], 5000.0 * 100.0 * kPsiPerKilopascal, kRelative * r.psi[0]);
    // A rate of 1 m^3/min is kBarrelsPerCubicMetre barrels per minute.
    EXPECT_NEAR(r.bblPerMinute[0], kBarrelsPerCubicMetre, kRelative * kBarrelsPerCubicMetre);
}

// Six columns with two pressures, so the pressure column must be named; with date-time stamps
// present they set the times over the elapsed hours.
TEST(GaugeFile, ColumnsAreChosenByNameOrNumberAndTheRestListed) {
    const std::string text =
        "Date Time,Elapsed (h),Tubing Pressure (psi),BH Pressure (MPa),Slurry Rate (bpm),Temp (degF)\n"
        "2024-03-05T10:00:00,0,100,30,0,150\n2024-03-05T10:00:10,0.00277778,101,30.5,1,150\n";
    const GaugeRecord r = parse(text, with([](ReadOptions& o) { o.pressureColumn = "BH Pressure"; }));
    // MPa goes through 1000 kPa before psi.
    EXPECT_NEAR(r.psi[1], 30.5 * 1000.0 * kPsiPerKilopascal, kRelative * r.psi[1]);
    // 0.00277778 h would give 10.000008 s, so an exact 10 shows the stamps were used.
    EXPECT_EQ(r.seconds[1], 10.0);  // the stamps, not the rounded elapsed hours
    EXPECT_EQ(r.bblPerMinute[1], 1.0);
    // Elapsed, Tubing Pressure and Temp are left unused.
    EXPECT_EQ(r.unusedColumns.size(), 3u);
    const GaugeRecord byNumber = parse(text, with([](ReadOptions& o) {
                                           o.timeColumn = "2";
                                           o.pressureColumn = "3";
                                           o.ignoreRate = true;
                                       }));
    // Column numbers count from 1, so "2" is the elapsed hours and the time is 10.000008 s, not
    // the stamps' 10.
    EXPECT_NEAR(byNumber.seconds[1], 0.00277778 * 3600.0, 1e-9);
    EXPECT_EQ(byNumber.psi[1], 101.0);
    EXPECT_FALSE(byNumber.hasRate());
    // Zero is below the first column, 7 is past the sixth and the long number overflows any
    // integer; each gets the same message.
    for (const char* number : {"0", "7", "99999999999999999999999"}) {
        ReadOptions o;
        o.pressureColumn = number;
        const std::string why = failure(text, o);
        EXPECT_NE(why.find(std::string("the pressure column ") + number + " is not one of its 6 columns"),
                  std::string::npos)
            << why;
    }
}

TEST(GaugeFile, ReadsAFileFromDiskAndRefusesAMissingOne) {
    // A directory of its own under the temporary directory, removed again before the missing-file
    // check.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quenlor-gauge-file-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "g.csv").string();
    {
        // Binary mode keeps the CR LF line ends and the mark byte for byte.
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBFtime (s),pressure (psi)\r\n0,1\r\n1,2\r\n";
    }
    const GaugeRecord r = readGaugeFile(path, {});
    EXPECT_EQ(r.psi.size(), 2u);
    EXPECT_EQ(r.lines[0], 2u);
    std::filesystem::remove_all(dir);
    // The file is gone by now, and a missing file must raise GaugeFileError rather than give an
    // empty record.
    EXPECT_THROW(readGaugeFile(path, {}), GaugeFileError);
}

TEST(GaugeFile, DamagedFilesAreReadOrRefusedButNeverMisread) {
    // Deterministic damage to valid exports (bytes replaced by delimiters,
    // digits, quotes, marks or line ends; bytes dropped; lines repeated):
    // each result is a GaugeFileError or a record whose times increase and
    // whose values are finite, with or without skipping bad lines.
    const std::vector<std::string> bases = {
        "Date Time,Pressure (psi),Rate (bbl/min)\n2024-03-05T10:00:00,5000.5,0\n2024-03-05T10:00:01,5001.25,2.5\n"
        "2024-03-05T10:00:02,5003,2.5\n2024-03-05T10:00:03,4990,0\n",
        "t (min);p (kPa)\r\n0;34474,5\r\n0,5;34400,25\r\n1;34350\r\n1,5;34310,75\r\n",
        "Date\tTime\tBHP (bar)\n13/03/2024\t10:00:00 PM\t345,5\n13/03/2024\t10:00:10 PM\t345,4\n14/03/2024\t01:00:00 "
        "AM\t344\n"};
    // Replacement bytes chosen from what the reader treats specially: delimiters, quotes, digits,
    // signs, date and time marks, comment and line ends.
    const std::string alphabet = ",;\t \"0123456789.:-/eE+#\r\nAPMZT";
    // Fixed seed, so every run applies the same damage and a failure can be repeated.
    unsigned state = 2024u;
    // A linear congruential step modulo 2^32; the low bits of such a generator repeat with short
    // periods, so the top bits are used.
    const auto next = [&](unsigned range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    int read = 0, refused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text = bases[static_cast<std::size_t>(trial) % bases.size()];
        // One to four edits per trial.
        for (unsigned k = 0, n = 1 + next(4); k < n; ++k) {
            const std::size_t at = next(static_cast<unsigned>(text.size()));
            switch (next(3)) {
                case 0: text[at] = alphabet[next(static_cast<unsigned>(alphabet.size()))]; break;
                case 1: text.erase(at, 1); break;
                default: {
                    // Copies the whole line holding the chosen byte, newline included, or up to
                    // the end of the text when the line has none, and inserts the copy before it.
                    const std::size_t start = text.rfind('\n', at);
                    const std::size_t from = start == std::string::npos ? 0 : start + 1;
                    const std::size_t end = text.find('\n', at);
                    text.insert(from, text.substr(from, (end == std::string::npos ? text.size() : end + 1) - from));
                }
            }
        }
        // The same damaged text is read both strictly and with skipping, since skipping takes
        // other paths through the checks.
        for (bool skip : {false, true}) {
            ReadOptions options;
            options.skipBadLines = skip;
            try {
                const GaugeRecord r = parse(text, options);
                ++read;
                // All columns of a record must line up sample for sample; a rate column is either
                // absent or full length.
                ASSERT_EQ(r.psi.size(), r.seconds.size());
                ASSERT_EQ(r.lines.size(), r.seconds.size());
                ASSERT_TRUE(r.bblPerMinute.empty() || r.bblPerMinute.size() == r.seconds.size());
                for (std::size_t i = 0; i < r.seconds.size(); ++i) {
                    ASSERT_TRUE(std::isfinite(r.seconds[i]) && std::isfinite(r.psi[i])) << text;
                    if (i > 0) {
                        // Times and source lines must both strictly increase, or the reader would
                        // have passed a reordered or repeated sample.
                        ASSERT_GT(r.seconds[i], r.seconds[i - 1]) << text;
                        ASSERT_GT(r.lines[i], r.lines[i - 1]) << text;
                    }
                }
            } catch (const GaugeFileError&) {
                ++refused;
            }
        }
    }
    // Both outcomes occur, so the damage reaches the reader's checks.
    EXPECT_GT(read, 100);
    EXPECT_GT(refused, 100);
}

// Inputs the gauge-file fuzz target found, each read within its bytes:
// an empty quoted name in a blank-delimited header beside a unit in
// brackets.
TEST(GaugeFile, FuzzFindingsAreReadOrRefusedWithinTheText) {
    // A blank-delimited header with an empty quoted name beside a bracketed unit; the pressure
    // must still be read from the second column.
    const GaugeRecord r = parse("t (s) \"\" (psi)\n0 5000\n1 4990\n");
    EXPECT_EQ(r.psi, (std::vector<double>{5000.0, 4990.0}));
    // A file of binary bytes or a workbook is refused as such.
    EXPECT_NE(failure(std::string("t,p\n0,1\n\0\0\0", 11)).find("is not a text file"), std::string::npos);
    // A workbook is refused by name rather than reported as unreadable lines.
    EXPECT_NE(failure("PK\x03\x04rest of a zip").find("zip archive"), std::string::npos);
}

// Partial numbers, infinities, NaN, malformed grouping, doubled signs and a dangling exponent are
// refused; blanks, a sign, an exponent, grouping that fits the decimal mark and a leading mark are
// accepted.
TEST(Fields, NumbersAreWholeOrRefused) {
    double v = 0.0;
    for (const char* bad : {"", "1.2.3", "12psi", "inf", "nan", "1,23,456.0", "--1", "+", ".", "1e"})
        EXPECT_FALSE(parseNumber(bad, '.', v)) << bad;
    ASSERT_TRUE(parseNumber(" -1.5e3 ", '.', v));
    EXPECT_EQ(v, -1500.0);
    // With ',' as the decimal mark, '.' is read as grouping, so this is 1234567.5.
    ASSERT_TRUE(parseNumber("+1.234.567,5", ',', v));
    EXPECT_EQ(v, 1234567.5);
    ASSERT_TRUE(parseNumber(".5", '.', v));
    EXPECT_EQ(v, 0.5);
}

TEST(Fields, DaysFromCivilMatchTheCalendar) {
    // 2000-03-01 is day 11017 (30 years of 365 days, 7 leap days, and Jan
    // and Feb of a leap year: 10957 + 31 + 29).
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
    // The count runs on below zero without a gap, so the day before day 0 is -1.
    EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(daysFromCivil(2100, 3, 1) - daysFromCivil(2100, 2, 28), 1);  // 2100 is not a leap year
}

}  // namespace
}  // namespace quenlor::gauge
