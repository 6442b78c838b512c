// quenlor sensitivity: one curve per value, each the library's answers.
#include <gtest/gtest.h>

#include "support/data.h"
#include "support/library.h"
#include "support/program.h"
#include "support/tables.h"

namespace quenlor {
namespace {

using namespace cli_testing;

TEST(SensitivityCommand, OverlaysTheLibrarysCurveForEachValue) {
    const ScratchDirectory data = smallDataDirectory();
    const ScratchDirectory out;
    const CommandResult r =
        runQuenlor({"sensitivity", "Fracture Half Length", "--values", "150,300", "--data", data, "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(r.out, "Xf = 150")) << r.out;
    EXPECT_TRUE(contains(r.out, "Xf = 300")) << r.out;
    const Csv csv = readCsv(out + "sensitivity.csv");
    EXPECT_EQ(csv.columns,
              (std::vector<std::string>{"curve", "value", "tD", "pD", "t_hours", "dp_psi", "dp_dlnt_psi"}));
    // Curve numbers in the table start at 1 and follow the order given to --values, so curve 1 is
    // 150 and curve 2 is 300, hence values[curve - 1].
    const double values[] = {150.0, 300.0};
    for (int curve = 1; curve <= 2; ++curve) {
        auto p = defaultParameters();
        // Only index 2 of the parameters differs between the two curves, and each curve is rerun
        // through the library with just that entry set.
        p[2] = values[curve - 1];
        LoadedModel model;
        model.run(data, p, defaultLayer());
        int rows = 0;
        for (const auto& row : csv.rows) {
            if (row[0] != curve) continue;
            ++rows;
            EXPECT_EQ(row[1], values[curve - 1]);
            // Exact equality: the written pD must be the library's answer at the very tD written
            // beside it, so the table may not round either column.
            EXPECT_EQ(row[3], model.solution(row[2])) << "curve " << curve << ", tD " << row[2];
        }
        // More than ten rows per curve keeps the check from passing on an empty or nearly empty
        // curve.
        EXPECT_GT(rows, 10) << "curve " << curve;
    }
    const auto [w, h] = pngSize(out + "sensitivity.png");
    EXPECT_GE(w, 400u);
    EXPECT_GE(h, 300u);
}

TEST(SensitivityCommand, DefaultValuesAreHalfOnceAndTwiceTheBase) {
    const ScratchDirectory data = smallDataDirectory();
    const ScratchDirectory out;
    const CommandResult r = runQuenlor({"sensitivity", "FcD", "-p", "FcD=3", "--data", data, "-o", out, "--no-plots"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Csv csv = readCsv(out + "sensitivity.csv");
    std::vector<double> seen;
    // Rows come grouped by curve, so keeping each value only where it changes lists the runs in
    // order; with FcD=3 as the base, the defaults are 1.5, 3 and 6.
    for (const auto& row : csv.rows)
        if (seen.empty() || seen.back() != row[1]) seen.push_back(row[1]);
    EXPECT_EQ(seen, (std::vector<double>{1.5, 3.0, 6.0}));
}

// Without a control file every value runs the base plan at the same
// hours: the half length changes the model's time base, not the test's.
TEST(SensitivityCommand, EveryValueRunsThePlanOfTheTestAtTheSameHours) {
    const ScratchDirectory out;
    const CommandResult r =
        runQuenlor({"sensitivity", "Xf", "--values", "60,150", "--fall-off-hours", "24", "-o", out, "--no-plots"},
                   kSourceDir, {{"QUENLOR_DATA", ""}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "planned from the test")) << r.out;
    const Csv csv = readCsv(out + "sensitivity.csv");
    double first[2] = {0.0, 0.0}, last[2] = {0.0, 0.0};
    for (const auto& row : csv.rows) {
        const int k = static_cast<int>(row[0]) - 1;
        // Zero marks a curve not yet seen, which works because a curve's first row is one
        // injection step in and never at zero hours.
        if (first[k] == 0.0) first[k] = row[4];
        last[k] = row[4];
    }
    for (int k = 0; k < 2; ++k) {
        // Both curves run the same planned test of 5 minutes of injection in 8 steps, so each
        // starts at 5/60/8 ≈ 0.0104 h and ends at 5/60 + 24 ≈ 24.083 h.
        EXPECT_NEAR(first[k], 5.0 / 60.0 / 8.0, 1e-9) << "curve " << k + 1;  // one injection step
        EXPECT_NEAR(last[k], 5.0 / 60.0 + 24.0, 1e-6 * 24.0) << "curve " << k + 1;
    }
}

}  // namespace
}  // namespace quenlor
