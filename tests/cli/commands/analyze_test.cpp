// quenlor analyze run as a user runs it: a gauge export of a synthetic
// test with known injection, ISIP and closure (tests/gauge/synthetic_dfit.h),
// with no option but the file, and with the engineer's own pick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "support/program.h"
#include "support/scratch.h"
#include "synthetic_dfit.h"

namespace quenlor {
namespace {

using namespace cli_testing;

// The first number after `label` in the report.
double numberAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(report.c_str() + report.find_first_of("-0123456789", at + label.size()), nullptr);
}

// The synthetic test's known answers at 1-second samples; the analysis'
// own tolerances are those of tests/gauge/synthetic_test.cpp.
constexpr double kIsipTolerance = 1.0;      // psi
constexpr double kClosureTolerance = 0.02;  // of the closure time
constexpr double kEfficiencyTolerance = 0.01;

TEST(AnalyzeCommand, FindsTheTestAndItsClosureWithNoOptionButTheFile) {
    const ScratchDirectory work;
    const gauge::testing::SyntheticDfit truth;
    writeText(work + "test.csv", truth.csv(true));
    const CommandResult r = runQuenlor({"analyze", work + "test.csv", "-o", work + "out"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress for a file this small, no warnings";
    EXPECT_NEAR(numberAfter(r.out, "  start "), truth.pumpStart - 0.5, 1.0);
    EXPECT_NEAR(numberAfter(r.out, "  shut-in "), truth.pumpStart + truth.injection - 0.5, 1.0);
    EXPECT_NEAR(numberAfter(r.out, "  volume "), truth.volume(), 1e-3 * truth.volume());
    EXPECT_NEAR(numberAfter(r.out, "\nISIP "), truth.isip, kIsipTolerance);
    // "used               dt 50.03 min, ..."
    EXPECT_NEAR(60.0 * numberAfter(r.out, "  used               dt "), truth.closureDt,
                kClosureTolerance * truth.closureDt);
    const double efficiency = truth.closureG() / (truth.closureG() + 16.0 / (3.0 * std::numbers::pi));
    EXPECT_NEAR(numberAfter(r.out, "Fluid efficiency "), efficiency, kEfficiencyTolerance);
    EXPECT_EQ(readText(work + "out/dfit-report.txt"), r.out.substr(0, r.out.find("  output ")));
    for (const char* file : {"dfit-report.json", "dfit-samples.csv", "dfit-falloff.csv", "dfit-gfunction.png",
                             "dfit-sqrt-time.png", "dfit-loglog.png", "dfit-aca-linear.png"})
        EXPECT_TRUE(fs::is_regular_file(work + "out/" + file)) << file;
}

// The engineer's pick overrides both methods (which are still reported),
// in any unit of time.
TEST(AnalyzeCommand, TheEngineersClosureTimeOverridesThePicks) {
    const ScratchDirectory work;
    const gauge::testing::SyntheticDfit truth;
    writeText(work + "test.csv", truth.csv(true));
    for (const char* pick : {"40min", "2400s", "2400", "0.6666666666666666h"}) {
        SCOPED_TRACE(pick);
        const CommandResult r =
            runQuenlor({"analyze", work + "test.csv", "--closure-time", pick, "--no-plots", "-o", work + "out"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "  used               dt 40 min")) << r.out;
        EXPECT_TRUE(contains(r.out, "  tangent            dt 50")) << r.out;
    }
    for (const char* bad : {"40 fortnights", "-5min", "nan", "0x10"}) {
        const CommandResult r = runQuenlor({"analyze", work + "test.csv", "--closure-time", bad, "-o", work + "x"});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_TRUE(contains(r.err, "--closure-time")) << r.err;
    }
}

// The date format, the units and the columns are the engineer's to give
// where the file does not say; a file that reads two ways is refused.
TEST(AnalyzeCommand, WhatTheFileCannotSayIsGivenByOptions) {
    const ScratchDirectory work;
    gauge::testing::SyntheticDfit truth;
    truth.duration = 4.0 * truth.closureDt;
    truth.every = 5;
    // Day-first dates that also read month first (the 5th and 6th of March).
    std::string csv = "Time;Pressure;Rate\n";
    const std::vector<std::string> rows = lines(truth.csv(true));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::string& r = rows[i];
        // 2024-03-05T10:00:00,6000.12,5.000 -> 05/03/2024 10:00:00;413,70...;5,000
        const std::string date = r.substr(8, 2) + "/" + r.substr(5, 2) + "/" + r.substr(0, 4) + " " + r.substr(11, 8);
        std::string rest = r.substr(20);
        for (char& c : rest) c = c == ',' ? ';' : c == '.' ? ',' : c;
        csv += date + ";" + rest + "\n";
    }
    writeText(work + "export.csv", csv);
    const CommandResult noUnits = runQuenlor({"analyze", work + "export.csv", "-o", work + "out"});
    EXPECT_EQ(noUnits.exitCode, 2);
    EXPECT_TRUE(contains(noUnits.err,
                         "column 2 'Pressure' does not say its unit; give the pressure unit "
                         "(--pressure-unit psi, kPa, MPa or bar)"))
        << noUnits.err;
    const CommandResult ambiguous = runQuenlor(
        {"analyze", work + "export.csv", "--pressure-unit", "psi", "--rate-unit", "bbl/min", "-o", work + "out"});
    EXPECT_EQ(ambiguous.exitCode, 2);
    EXPECT_TRUE(contains(ambiguous.err, "every date reads either day first or month first")) << ambiguous.err;
    EXPECT_TRUE(contains(ambiguous.err, "--date-format")) << ambiguous.err;
    const CommandResult given =
        runQuenlor({"analyze", work + "export.csv", "--date-format", "day-first", "--pressure-unit", "psi",
                    "--rate-unit", "bbl/min", "--no-plots", "-o", work + "out"});
    ASSERT_EQ(given.exitCode, 0) << given.err;
    EXPECT_TRUE(contains(given.out, "semicolon-delimited, decimal comma")) << given.out;
    EXPECT_NEAR(numberAfter(given.out, "\nISIP "), truth.isip, kIsipTolerance);
}

}  // namespace
}  // namespace quenlor
