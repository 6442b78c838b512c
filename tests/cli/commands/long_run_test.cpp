// Long runs of the command: a million rows, as a day and more of 1-second
// gauge samples. They finish (a hang is killed and fails the test) and
// show their progress on standard error. Labelled slow.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>

#include "support/data.h"
#include "support/program.h"
#include "support/synthetic.h"
#include "support/tables.h"
#include "synthetic_dfit.h"

namespace quenlor {
namespace {

using namespace cli_testing;

constexpr long kRows = 1000000;

TEST(LongRun, AnalyzeReadsAMillionRowsShowingItsProgress) {
    const ScratchDirectory work;
    gauge::testing::SyntheticDfit s;
    s.duration = static_cast<double>(kRows) - s.pumpStart - s.injection;
    writeText(work + "million.csv", s.csv(true));
    const CommandResult r =
        runQuenlor({"analyze", work + "million.csv", "--no-plots", "-o", work + "out"}, {}, {}, RunLimits{300, -1});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "quenlor: reading " + work.path() + "million.csv (")) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("quenlor: read (2[5-9]|3[0-9]) % of the file"))) << r.err;
    EXPECT_TRUE(contains(r.err, fmt::format("quenlor: read {} rows in", kRows))) << r.err;
    EXPECT_TRUE(contains(r.out, fmt::format("read               {} samples", kRows))) << r.out;
}

// A fall-off of a million samples (the leak-off example's, interpolated
// in log time, with 0.5 psi of noise) is fitted as its log-spaced means.
TEST(LongRun, FitMatchesAMillionRowFallOffAsItsThinnedPoints) {
    const ScratchDirectory dir = exampleDataDirectory();
    const ModelInputs truth =
        exampleInputs({{kHalfLengthIndex, 200.0}, {kConductivityIndex, 1.0}, {kClosureTimeIndex, 4.0}});
    const Synthetic coarse = synthesise(dir, truth, 2.5, logTimes(0.4, 100.0, 200), 0.0, 4);
    const std::vector<double> noise = normalDeviates(kRows, 11);
    const ScratchDirectory work;
    std::string csv = "time (h),pressure (psi)\n0,5000\n";
    csv.reserve(static_cast<std::size_t>(kRows) * 24);
    std::size_t j = 0;
    for (long i = 0; i < kRows; ++i) {
        const double t = 0.4 + (100.0 - 0.4) * static_cast<double>(i) / (kRows - 1);
        while (j + 2 < coarse.dt.size() && coarse.dt[j + 1] < t) ++j;
        const double f = std::log(t / coarse.dt[j]) / std::log(coarse.dt[j + 1] / coarse.dt[j]);
        const double dp = coarse.dp[j] + f * (coarse.dp[j + 1] - coarse.dp[j]);
        csv += fmt::format("{:.7f},{:.3f}\n", t, 5000.0 - dp + 0.5 * noise[static_cast<std::size_t>(i)]);
    }
    writeText(work + "million.csv", csv);
    // The example's inputs (exampleInputs) and the view its data were made
    // with (the host's superposition), the half length started at 300 ft.
    writeText(work + "case.toml", exampleCaseText());
    std::vector<std::string> arguments = {"fit", work + "million.csv", "-o", work + "out"};
    const std::vector<std::string> options = exampleFitOptions(dir, work + "case.toml");
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CommandResult r = runQuenlor(arguments, {}, {}, RunLimits{300, -1});
    ASSERT_LE(r.exitCode, 1) << r.err;
    EXPECT_TRUE(contains(r.err, fmt::format("quenlor: read {} samples in", kRows))) << r.err;
    EXPECT_TRUE(contains(r.out, fmt::format("{} samples after shut-in", kRows))) << r.out;
    const double fitted = readCsv(work + "out/fit-parameters.csv").values("fitted")[0];
    EXPECT_NEAR(fitted, 200.0, 2.0) << "the interpolation in log time costs a little of the truth";
    EXPECT_EQ(readCsv(work + "out/fit-samples.csv").values("dt_hours").size(), static_cast<std::size_t>(kRows));
}

}  // namespace
}  // namespace quenlor
