// quenlor fit run as a user runs it, on a synthetic measurement made by
// the model from known parameters.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/data.h"
#include "support/program.h"
#include "support/synthetic.h"
#include "support/tables.h"
#include "synthetic_dfit.h"

namespace quenlor {
namespace {

using namespace cli_testing;

// This is the size of the noise the synthetic measurement carries. The residual bound below is
// five of it, 2.5 psi.
constexpr double kNoise = 0.5;  // psi

// Gauge pressures with the shut-in row, a header, and the injection in the
// case file: the fit recovers the truth, writes the matched curves, the
// parameter table and both plots. The host's superposed view on the
// earlier leak-off example's control file.
TEST(FitCommand, MatchesGaugePressuresAndWritesCurvesAndPlots) {
    const ScratchDirectory dir = exampleDataDirectory();
    // These are the known values the fit must recover: Xf 200, FcD 1 and t(close) 4. The case file
    // below starts the fit from 300, 3 and 5.
    const ModelInputs truth =
        exampleInputs({{kHalfLengthIndex, 200.0}, {kConductivityIndex, 1.0}, {kClosureTimeIndex, 4.0}});
    // The injection lasts 2.5 h, matching the case file's hours. The 40 log-spaced times run from
    // 0.4 to 100 h, and the report's 40 derivative points match them.
    const Synthetic data = synthesise(dir, truth, 2.5, logTimes(0.4, 100.0, 40), kNoise, 4);
    // Pressures are written as shutIn minus the change, behind a 0, 5000 row, so the fit must take
    // the shut-in pressure from the file to get the changes back.
    const double shutIn = 5000.0;
    const ScratchDirectory work;
    std::string csv = "# a fall-off after 2.5 h of injection\nelapsed hours, pressure psi\n0, 5000\n";
    for (std::size_t i = 0; i < data.dt.size(); ++i) csv += fmt::format("{}, {}\n", data.dt[i], shutIn - data.dp[i]);
    writeText(work + "falloff.csv", csv);
    writeText(work + "case.toml",
              "[injection]\nhours = 2.5\nrate = 2400\n[layer]\nk = 50\nh = 20\nct = 1e-3\n[parameters]\nXf = 300\n"
              "FcD = 3\n\"t(close)\" = 5\n" +
                  catalogueDefaultLines({kHalfLengthIndex, kConductivityIndex, kClosureTimeIndex}));
    const CommandResult r =
        runQuenlor({"fit", work + "falloff.csv", "--case", work + "case.toml", "--data", dir, "--superposed", "--fit",
                    "Xf,FcD,t(close)", "--derivative-weight", "0.05", "-o", work + "out"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    for (const char* part :
         {"converged after", "95 % interval", "correlation", "model runs", "derivative     : 40 points"})
        EXPECT_TRUE(contains(r.out, part)) << part << " in:\n" << r.out;

    const Csv curves = readCsv(work + "out/fit.csv");
    const auto measured = curves.values("dp_measured_psi");
    const auto model = curves.values("dp_model_psi");
    const auto residual = curves.values("residual_psi");
    ASSERT_EQ(measured.size(), data.dt.size());
    for (std::size_t i = 0; i < measured.size(); ++i) {
        // The tolerance is 1e-9 × 5000 = 5e-6 psi. The measured column must give back the
        // synthetic changes, with only the text's rounding aside.
        EXPECT_NEAR(measured[i], data.dp[i], 1e-9 * shutIn);
        // The residual is signed as model minus measured.
        EXPECT_NEAR(residual[i], model[i] - measured[i], 1e-9 * shutIn);
        EXPECT_LT(std::fabs(residual[i]), 5.0 * kNoise);
    }
    const Csv table = readCsv(work + "out/fit-parameters.csv");
    const auto index = table.values("index");
    const auto low = table.values("low");
    const auto high = table.values("high");
    // There is one row per fitted name: Xf, FcD and t(close).
    ASSERT_EQ(index.size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
        // index is one-based into the parameter list, hence the - 1. Each row's interval must hold
        // its known value.
        const double known = truth.parameters[static_cast<int>(index[j]) - 1];
        EXPECT_LE(low[j], known);
        EXPECT_GE(high[j], known);
    }
    EXPECT_TRUE(contains(readText(work + "out/fit-report.txt"), "converged after"));
    // Each plot must be a PNG with non-zero width and height.
    for (const char* png : {"fit-falloff.png", "fit-gfunction.png"}) {
        const auto [width, height] = pngSize(work + "out/" + png);
        EXPECT_GT(width, 0u) << png;
        EXPECT_GT(height, 0u) << png;
    }
}

TEST(FitCommand, AFitThatDoesNotConvergeSaysSoAndReportsTheBestPoint) {
    const ScratchDirectory dir = exampleDataDirectory();
    const ModelInputs truth =
        exampleInputs({{kHalfLengthIndex, 200.0}, {kConductivityIndex, 1.0}, {kClosureTimeIndex, 4.0}});
    const Synthetic data = synthesise(dir, truth, 2.5, logTimes(0.4, 100.0, 30), kNoise, 5);
    const ScratchDirectory work;
    // The file has no header and no shut-in row; it holds changes, which --pressure-change
    // declares.
    std::string csv;
    for (std::size_t i = 0; i < data.dt.size(); ++i) csv += fmt::format("{},{}\n", data.dt[i], data.dp[i]);
    writeText(work + "dp.csv", csv);
    // The case file carries only defaults. The injection and layer come as options and the starts
    // as -p: t(close) at its true 4, Xf at 400 (twice the truth), and FcD at 0.3.
    writeText(work + "case.toml",
              "[parameters]\n" + catalogueDefaultLines({kHalfLengthIndex, kConductivityIndex, kClosureTimeIndex}));
    const CommandResult r = runQuenlor({"fit",
                                        work + "dp.csv",
                                        "--pressure-change",
                                        "--data",
                                        dir,
                                        "--superposed",
                                        "--case",
                                        work + "case.toml",
                                        "--injection-hours",
                                        "2.5",
                                        "--permeability",
                                        "50",
                                        "--thickness",
                                        "20",
                                        "--total-compressibility",
                                        "1e-3",
                                        "--rate",
                                        "2400",
                                        "-p",
                                        "t(close)=4",
                                        "-p",
                                        "Xf=400",
                                        "-p",
                                        "FcD=0.3",
                                        "--fit",
                                        "Xf,FcD",
                                        "--max-iterations",
                                        "1",
                                        "--no-plots",
                                        "-o",
                                        work + "out"});
    // One iteration cannot converge from these starts, so the run ends with status 1 and still
    // writes its report.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(contains(r.out, "NOT CONVERGED after 1 iteration")) << r.out;
    EXPECT_TRUE(contains(r.out, "best point reached")) << r.out;
    EXPECT_TRUE(contains(r.err, "quenlor: the fit did not converge (no convergence within 1 iterations)")) << r.err;
    // The best point is written, and it improved on the start.
    const Csv table = readCsv(work + "out/fit-parameters.csv");
    EXPECT_TRUE(contains(table.comments[0], "NOT CONVERGED"));
    const auto fitted = table.values("fitted");
    const auto start = table.values("start");
    ASSERT_EQ(fitted.size(), 2u);
    EXPECT_NE(fitted[0], start[0]);
    // The fitted value must be nearer the truth in log terms than the start, whose distance is
    // |log(400/200)| = log 2 ≈ 0.69. The test takes row 0 as Xf, the first name given to --fit.
    EXPECT_LT(std::fabs(std::log(fitted[0] / 200.0)), std::fabs(std::log(start[0] / 200.0)));
}

// The README's example, as documented: the same report, curves and
// table to the last digit on one thread and on two (the report's line of
// runs and time aside, which names the threads).
TEST(FitCommand, TheExampleGivesTheSameOutputOnOneThreadAndOnTwo) {
    // The path is relative and read from kSourceDir, where the runs start. QUENLOR_DATA is passed
    // empty to both runs, so the two see the same setting whatever the caller's environment holds.
    const std::string e = "data/examples/dfit/";
    const ScratchDirectory work;
    CommandResult runs[2];
    // runs[0] is the one-thread run and runs[1] the two-thread one; each writes to its own folder,
    // work 1 or work 2.
    for (int threads : {1, 2})
        runs[threads - 1] =
            runQuenlor({"fit", e + "falloff.csv", "--case", e + "case.toml", "--fit", "Xf,FcD,t(close)", "--threads",
                        std::to_string(threads), "--no-plots", "-o", work + std::to_string(threads)},
                       kSourceDir, {{"QUENLOR_DATA", ""}});
    for (const CommandResult& r : runs) ASSERT_EQ(r.exitCode, 0) << r.err;
    // This drops the lines that differ between the runs for good reason: "model runs" lines carry
    // the time and thread count, and "output " lines name the two different folders.
    const auto withoutTimes = [](const std::string& text) {
        std::string kept;
        for (const std::string& line : lines(text))
            if (!contains(line, "model runs") && !contains(line, "output ")) kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(withoutTimes(runs[0].out), withoutTimes(runs[1].out));
    EXPECT_TRUE(contains(runs[1].out, "(2 threads for the Jacobian columns)")) << runs[1].out;
    // The tables are compared as whole texts, to the last digit.
    for (const char* file : {"fit.csv", "fit-parameters.csv"})
        EXPECT_EQ(readText(work + "1/" + file), readText(work + "2/" + file)) << file;
    // The runs themselves are the same: the count too.
    const auto runsLine = [](const std::string& text) {
        for (const std::string& line : lines(text))
            if (contains(line, "model runs")) return line.substr(0, line.find(" in "));
        return std::string();
    };
    EXPECT_EQ(runsLine(runs[0].out), runsLine(runs[1].out));
}

// A gauge file of the whole test: the injection's duration and rate and
// the shut-in pressure come from its analysis (the synthetic test pumps
// 5 bbl/min, 7200 bbl/day, for 600 s), the fall-off is fitted thinned,
// and every raw sample after shut-in is kept in fit-samples.csv.
TEST(FitCommand, TakesTheInjectionAndTheShutInFromTheAnalysisOfAWholeTest) {
    const ScratchDirectory dir = exampleDataDirectory();
    const ScratchDirectory work;
    gauge::testing::SyntheticDfit truth;
    // The record lasts three hours, in seconds.
    truth.duration = 3.0 * 3600.0;
    writeText(work + "test.csv", truth.csv(true));
    const CommandResult r =
        runQuenlor({"fit", work + "test.csv", "--whole-test", "--data", dir, "--permeability", "0.05", "--fit", "Xf",
                    "--max-iterations", "3", "--no-plots", "-o", work + "out"});
    // Three iterations may stop short of convergence, so status 1 is accepted; a refusal or a
    // failure is not.
    ASSERT_LE(r.exitCode, 1) << r.err;
    // 600 s is 0.166667 h, and 5 bbl/min × 1440 min/day = 7200 bbl/day. Both must come from the
    // analysis, since no option gives them.
    EXPECT_TRUE(contains(r.out, "injection      0.166667 h at qB = 7200 bbl/day")) << r.out;
    EXPECT_TRUE(contains(r.out, "the analysis's mean pumping rate")) << r.out;
    EXPECT_TRUE(contains(r.out, "from the ISIP of the analysis")) << r.out;
    const Csv samples = readCsv(work + "out/fit-samples.csv");
    const auto dt = samples.values("dt_hours");
    // Shut-in lies half a second before a whole-second sample, so the first kept sample is 0.5 s
    // after it, as dt.front() checks.
    const double shutIn = truth.pumpStart + truth.injection - 0.5;  // s after the first sample
    // The 1-second samples after shut-in, to the end of the record.
    const auto rows = static_cast<std::size_t>(std::floor(shutIn + truth.duration) - std::ceil(shutIn)) + 1;
    EXPECT_EQ(dt.size(), rows);
    EXPECT_DOUBLE_EQ(dt.front(), 0.5 / 3600.0);
    const Csv fitted = readCsv(work + "out/fit.csv");
    // Fewer than one in fifty of the kept samples went into the match.
    EXPECT_LT(fitted.values("dt_hours").size(), dt.size() / 50) << "the fit matched thinned points";
}

// The old two-column file (hours since shut-in, psi) is a gauge file too;
// its header's units, when it names them, are honoured.
TEST(FitCommand, ReadsTheHeadersUnitsInsteadOfAssumingHoursAndPsi) {
    const ScratchDirectory dir = exampleDataDirectory();
    const ModelInputs truth =
        exampleInputs({{kHalfLengthIndex, 200.0}, {kConductivityIndex, 1.0}, {kClosureTimeIndex, 4.0}});
    // There is no noise, so the two files below differ only in units.
    const Synthetic data = synthesise(dir, truth, 2.5, logTimes(0.4, 100.0, 30), 0.0, 4);
    const ScratchDirectory work;
    constexpr double kPaPerPsi = 6.894757293168361;
    // The hours-and-psi file has no header and must fall back on the default units. The other
    // names min and kPa in its header and carries the same points times 60 and times kPaPerPsi.
    std::string hoursPsi = "0,5000\n",
                minutesKpa = "time (min),pressure (kPa)\n0," + fmt::format("{}", 5000 * kPaPerPsi) + "\n";
    for (std::size_t i = 0; i < data.dt.size(); ++i) {
        hoursPsi += fmt::format("{},{}\n", data.dt[i], 5000.0 - data.dp[i]);
        minutesKpa += fmt::format("{},{}\n", 60.0 * data.dt[i], (5000.0 - data.dp[i]) * kPaPerPsi);
    }
    writeText(work + "h.csv", hoursPsi);
    writeText(work + "min.csv", minutesKpa);
    // The example's inputs (exampleInputs), the half length started away from the truth.
    writeText(work + "case.toml", exampleCaseText());
    const std::vector<std::string> common = exampleFitOptions(dir, work + "case.toml");
    std::vector<std::string> a = {"fit", work + "h.csv", "-o", work + "a"};
    std::vector<std::string> b = {"fit", work + "min.csv", "-o", work + "b"};
    // The shared fit options follow each run's own file and output folder.
    a.insert(a.end(), common.begin(), common.end());
    b.insert(b.end(), common.begin(), common.end());
    const CommandResult ra = runQuenlor(a), rb = runQuenlor(b);
    ASSERT_EQ(ra.exitCode, 0) << ra.err;
    ASSERT_EQ(rb.exitCode, 0) << rb.err;
    EXPECT_TRUE(contains(ra.out, "elapsed time in h (the default unit: the file states none)")) << ra.out;
    EXPECT_TRUE(contains(rb.out, "elapsed time in min (unit from the header)")) << rb.out;
    const double xa = readCsv(work + "a/fit-parameters.csv").values("fitted")[0];
    const double xb = readCsv(work + "b/fit-parameters.csv").values("fitted")[0];
    // With noise-free data, the hours file must bring Xf within 1 ft of 200.
    EXPECT_NEAR(xa, 200.0, 1.0);
    // The minutes file must agree with it to one part in a million, since the units change nothing
    // but the reading.
    EXPECT_NEAR(xb, xa, 1e-6 * xa);
}

}  // namespace
}  // namespace quenlor
