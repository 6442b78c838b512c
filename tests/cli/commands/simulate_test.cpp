// quenlor simulate run as a user runs it: its summary, and the tables and
// images it writes, checked against the library's own answers through the
// exported interface, against the model object's marched rows, and against
// the host's groups from their definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/model.h"
#include "support/data.h"
#include "support/library.h"
#include "support/program.h"
#include "support/tables.h"

namespace quenlor {
namespace {

using namespace cli_testing;

// The small test control file: injection 1e-6 (half-length time) in 10
// steps, fall-off 3 periods, tail to 1e-3.
constexpr double kInjectionDuration = 1e-6;
// The model's rows start with the origin at row 0 and add one row per injection step, so row
// kStepsPerInjection is the shut-in.
constexpr int kStepsPerInjection = 10;
constexpr double kEndTime = 1e-3;
// Sums of a few rounded terms.
constexpr double kTight = 1e-12;

// Every row of response.csv against the library run with the same inputs.
void expectResponseMatchesLibrary(const Csv& csv, const std::string& dir, const std::array<double, 12>& p,
                                  const std::array<double, 9>& l) {
    LoadedModel model;
    model.run(dir, p, l);
    const double hours = hoursPerHostTime(p, l);
    const double psi = psiPerHostPressure(l);
    const auto tD = csv.values("tD");
    const auto pD = csv.values("pD");
    const auto t = csv.values("t_hours");
    const auto dp = csv.values("dp_psi");
    // More than ten rows are required so the loop below compares enough of the response to mean
    // something.
    ASSERT_GT(tD.size(), 10u);
    for (std::size_t i = 0; i < tD.size(); ++i) {
        // Exact equality: response.csv must carry the library's pD unrounded, evaluated at the tD
        // written in the same row.
        EXPECT_EQ(pD[i], model.solution(tD[i])) << "row " << i << ", tD " << tD[i];
        EXPECT_NEAR(t[i], tD[i] * hours, kTight * t[i]);
        // The 1e-300 floor keeps the bound above zero on a row whose dp is exactly 0.
        EXPECT_NEAR(dp[i], pD[i] * psi, kTight * std::fabs(dp[i]) + 1e-300);
    }
}

// One simulate run on the small data, with the plots, for each test.
class SimulateOnSmallData : public ::testing::Test {
protected:
    // Google Test builds a fresh fixture for each TEST_F, so every test below gets its own
    // simulate run, with plots, into out/results.
    void SetUp() override { result = runQuenlor({"simulate", "--data", data, "-o", out + "results"}); }
    std::string results() const { return out + "results/"; }

    // Members are built before SetUp runs, so the data directory and the output folder already
    // exist when the command starts.
    const ScratchDirectory data = smallDataDirectory();
    const ScratchDirectory out;
    CommandResult result;
};

TEST_F(SimulateOnSmallData, RunsAndPrintsTheSummary) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(contains(result.out, "quenlor simulate: model Quenlor (built in), data " + data.path())) << result.out;
    for (const char* word :
         {"controls       the control file in", "rows", "shut-in", "closure", "test", "run time", "output"})
        EXPECT_TRUE(contains(result.out, word)) << word << " in:\n" << result.out;
    // The summary must name the output folder as well as the data directory checked above.
    EXPECT_TRUE(contains(result.out, out + "results")) << "names the output folder";
}

TEST_F(SimulateOnSmallData, ResponseTableHoldsTheLibrarysAnswersOverTheWholeSimulation) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Csv csv = readCsv(results() + "response.csv");
    EXPECT_EQ(csv.columns, (std::vector<std::string>{"tD", "pD", "t_hours", "dp_psi", "dp_dlnt_psi", "dpD_dlntD"}));
    bool statesGroups = false;
    // The groups may appear on any header comment line, so every line is scanned.
    for (const std::string& c : csv.comments) statesGroups = statesGroups || contains(c, "tD = 0.0002637 k t");
    EXPECT_TRUE(statesGroups) << "the header states the dimensionless groups";

    const auto p = defaultParameters();
    const auto l = defaultLayer();
    expectResponseMatchesLibrary(csv, data, p, l);

    // Log-spaced from the first simulated row to the last.
    const auto tD = csv.values("tD");
    const double scale = hostPerModelTime(p, l);
    // The first row is one injection step, 1e-6 / 10 = 1e-7 in model time, converted to the host's
    // tD by hostPerModelTime.
    EXPECT_NEAR(tD.front(), kInjectionDuration / kStepsPerInjection * scale, kTight * tD.front());
    EXPECT_NEAR(tD.back(), kEndTime * scale, 1e-8 * tD.back());
    // The last row may fall short of the end by rounding but never beyond it.
    EXPECT_LE(tD.back(), kEndTime * scale);
    const double ratio = tD[1] / tD[0];
    // A constant ratio between neighbours is what makes the rows log-spaced; the ratio of the
    // first pair is the reference for all.
    for (std::size_t i = 1; i < tD.size(); ++i) EXPECT_NEAR(tD[i] / tD[i - 1], ratio, 1e-9);
    // At least 40 rows per decade: from 1e-7 to 1e-3 is four decades, since the scale cancels in
    // the ratio, so 160 rows or more.
    EXPECT_GE(tD.size(), static_cast<std::size_t>(40 * std::log10(tD.back() / tD.front())));

    const auto d = csv.values("dp_dlnt_psi");
    const auto dD = csv.values("dpD_dlntD");
    // The dimensional and dimensionless derivatives differ only by the same pressure factor that
    // links dp_psi to pD.
    for (std::size_t i = 0; i < d.size(); ++i)
        EXPECT_NEAR(d[i], dD[i] * psiPerHostPressure(l), kTight * std::fabs(d[i]));
}

TEST_F(SimulateOnSmallData, FallOffHoldsTheSuperposedLibraryResponse) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Csv csv = readCsv(results() + "falloff.csv");
    EXPECT_EQ(csv.columns,
              (std::vector<std::string>{"dt_hours", "te_hours", "dtD", "dp_psi", "dp_dlnte_psi", "dt_over_tp", "G",
                                        "dp_dG_psi", "G_dp_dG_psi", "dp_superposed_psi", "dp_dlnte_superposed_psi",
                                        "dp_dG_superposed_psi", "G_dp_dG_superposed_psi"}));
    const auto p = defaultParameters();
    const auto l = defaultLayer();
    LoadedModel model;
    model.run(data, p, l);
    const double hours = hoursPerHostTime(p, l);
    const double psi = psiPerHostPressure(l);
    // Converts hours to the host's tD, asks the library for pD there and returns psi.
    const auto pressure = [&](double h) { return psi * model.solution(h / hours); };
    // Default injection time: the model's own shut-in.
    const double tp = kInjectionDuration * hostPerModelTime(p, l) * hours;
    const auto dt = csv.values("dt_hours");
    const auto dp = csv.values("dp_superposed_psi");
    const auto te = csv.values("te_hours");
    const auto x = csv.values("dt_over_tp");
    const auto g = csv.values("G");
    const auto dG = csv.values("dp_dG_psi");
    const auto gdG = csv.values("G_dp_dG_psi");
    ASSERT_GT(dt.size(), 10u);
    // The pressure at the simulation's end sets one absolute tolerance scale shared by all rows,
    // so early small drops are held to the same bound.
    const double scale = std::fabs(pressure(dt.back() + tp));
    for (std::size_t i = 0; i < dt.size(); ++i) {
        // Superposition of injection from zero and its negative from shut-in: the drop since
        // shut-in is p(tp) − (p(tp + dt) − p(dt)).
        const double expected = pressure(tp) - pressure(tp + dt[i]) + pressure(dt[i]);
        EXPECT_NEAR(dp[i], expected, 1e-9 * scale) << "dt " << dt[i];
        // Equivalent time te = tp·dt/(tp + dt); at dt = tp it is tp/2.
        EXPECT_NEAR(te[i], tp * dt[i] / (tp + dt[i]), kTight * te[i]);
        EXPECT_NEAR(x[i], dt[i] / tp, 1e-9 * x[i]);
        // Nolte's G with alpha = 1, from its closed form.
        const double gExpected =
            4.0 / std::numbers::pi * (4.0 / 3.0) * (std::pow(1.0 + x[i], 1.5) - std::pow(x[i], 1.5) - 1.0);
        // The bound uses 1 + G because G is zero at x = 0, where a purely relative bound would
        // demand exact equality; at x = 1, G ≈ 1.406.
        EXPECT_NEAR(g[i], gExpected, kTight * (1.0 + gExpected));
        EXPECT_NEAR(gdG[i], g[i] * dG[i], kTight * std::fabs(gdG[i]) + 1e-300);
    }
    // The fall-off's last sample plus the injection time lands on the simulation's end, in hours.
    EXPECT_NEAR(dt.back() + tp, kEndTime * hostPerModelTime(p, l) * hours, 1e-8 * (dt.back() + tp));
}

// The model's own test, marched: test.csv holds the model object's rows in
// hours and psi (the rows are pD on min(hf, h), the host's pD on h), and
// the fall-off's marched column lies between the rows around each sample.
TEST_F(SimulateOnSmallData, TheTestAndItsMarchedFallOffAreTheModelsRows) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto p = defaultParameters();
    const auto l = defaultLayer();
    Model model;
    model.setRunMode(RunMode::marchedShutIn);
    model.setDataDirectory(data.path());
    // setActiveLayer takes the raw parameter and layer arrays and must report a completed run
    // before rowTimes and rowValues are read.
    ASSERT_EQ(model.setActiveLayer(p.data(), l.data()), RunResult::ran);
    const auto times = model.rowTimes();
    const auto values = model.rowValues();
    // Model time goes to hours through host time: host units per model unit times hours per host
    // unit.
    const double hours = hoursPerHostTime(p, l) * hostPerModelTime(p, l);
    const double hf = p[3] + p[4];
    // When hf is below l[1], the rows' pD is on hf and the host's on l[1], so pressures scale by
    // l[1]/hf; for example hf = 50 and l[1] = 100 doubles them.
    const double psi = psiPerHostPressure(l) * (hf < l[1] ? l[1] / hf : 1.0);

    const Csv test = readCsv(results() + "test.csv");
    EXPECT_EQ(test.columns, (std::vector<std::string>{"t_hours", "p_psi"}));
    // test.csv leaves out the origin row, so it has one row fewer and its row i is the model's row
    // i + 1.
    ASSERT_EQ(test.rows.size() + 1, times.size());
    for (std::size_t i = 0; i < test.rows.size(); ++i) {
        EXPECT_NEAR(test.rows[i][0], times[i + 1] * hours, kTight * test.rows[i][0]);
        EXPECT_NEAR(test.rows[i][1], values[i + 1] * psi, kTight * std::fabs(test.rows[i][1]));
    }

    const std::size_t shutIn = kStepsPerInjection;  // the shut-in row (the origin is row 0)
    const Csv falloff = readCsv(results() + "falloff.csv");
    const auto dt = falloff.values("dt_hours");
    const auto dp = falloff.values("dp_psi");
    ASSERT_GT(dt.size(), 10u);
    for (std::size_t k = 0; k < dt.size(); ++k) {
        std::size_t j = shutIn + 1;
        while (j + 1 < times.size() && (times[j] - times[shutIn]) * hours < dt[k]) ++j;
        // When the sample lies before the first row after shut-in, the row before it is the
        // shut-in itself, where the drop is zero.
        const double before = j == shutIn + 1 ? 0.0 : (values[shutIn] - values[j - 1]) * psi;
        const double after = (values[shutIn] - values[j]) * psi;
        // The marched drop must lie between the drops at the two rows bracketing the sample, with
        // 1e-9 relative slack for rounding.
        EXPECT_GE(dp[k], std::min(before, after) - 1e-9 * std::fabs(after)) << "dt " << dt[k];
        EXPECT_LE(dp[k], std::max(before, after) + 1e-9 * std::fabs(after)) << "dt " << dt[k];
    }
}

TEST_F(SimulateOnSmallData, DrawsFourPngImagesAndKeepsTheirScripts) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"response", "test", "falloff", "gfunction"}) {
        const auto [w, h] = pngSize(results() + name + ".png");
        EXPECT_GE(w, 400u) << name;
        EXPECT_GE(h, 300u) << name;
        // Each kept gnuplot script names its image by bare file name, which ties the script to the
        // folder it sits in.
        EXPECT_TRUE(contains(readText(results() + name + ".gp"), "set output '" + std::string(name) + ".png'"));
    }
}

// --library runs the host's view through the built library: the same
// tables, to the last digit, apart from the line that names the model.
TEST_F(SimulateOnSmallData, TheLibrarysViewWritesTheSameTables) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const CommandResult viaLibrary =
        runQuenlor({"simulate", "--data", data, "-o", out + "library", "--no-plots", "--library", kLibrary});
    ASSERT_EQ(viaLibrary.exitCode, 0) << viaLibrary.err;
    EXPECT_TRUE(contains(viaLibrary.out, "model Quenlor from " + kLibrary)) << viaLibrary.out;
    for (const char* table : {"response.csv", "test.csv", "falloff.csv"}) {
        SCOPED_TRACE(table);
        std::vector<std::string> a = lines(readText(results() + table));
        std::vector<std::string> b = lines(readText(out + "library/" + table));
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 10u);
        // The first line names the model's source, which differs between the two runs; it is
        // checked and then dropped before the rest is compared line for line.
        EXPECT_TRUE(contains(b[0], "(" + kLibrary + ")")) << b[0];
        a.erase(a.begin());
        b.erase(b.begin());
        EXPECT_EQ(a, b);
    }
}

TEST(SimulateCommand, OptionsAndCaseFileReachTheModelAlike) {
    const ScratchDirectory data = smallDataDirectory();
    const ScratchDirectory base;
    const CommandResult byOptions =
        runQuenlor({"simulate", "--data", data, "-o", base + "a", "--no-plots", "-p", "Xf=300", "-p",
                    "Young's modulus=2e6", "--permeability", "0.5", "-p", "t(close)=0.05", "-p", "h=35"});
    ASSERT_EQ(byOptions.exitCode, 0) << byOptions.err;
    writeText(base + "case.toml",
              "[parameters]\nXf = 300\n\"Young's modulus\" = 2e6\n\"t(close)\" = 0.05\n[layer]\nk = 0.5\nh = 35\n");
    const CommandResult byCase =
        runQuenlor({"simulate", "--data", data, "-o", base + "b", "--no-plots", "--case", base + "case.toml"});
    ASSERT_EQ(byCase.exitCode, 0) << byCase.err;
    // Identical files show the case file and the options set the same inputs.
    EXPECT_EQ(readText(base + "a/response.csv"), readText(base + "b/response.csv"));
    EXPECT_EQ(readText(base + "a/falloff.csv"), readText(base + "b/falloff.csv"));

    auto p = defaultParameters();
    auto l = defaultLayer();
    // The positions the settings above occupy in the parameter and layer arrays, so the library
    // can be run on the same inputs.
    p[2] = 300.0;
    p[10] = 2e6;
    p[8] = 0.05;
    l[0] = 0.5;
    l[1] = 35.0;
    expectResponseMatchesLibrary(readCsv(base + "a/response.csv"), data, p, l);
    // Command-line options win over the case file.
    const CommandResult both = runQuenlor(
        {"simulate", "--data", data, "-o", base + "c", "--no-plots", "--case", base + "case.toml", "-p", "Xf=250"});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    p[2] = 250.0;
    expectResponseMatchesLibrary(readCsv(base + "c/response.csv"), data, p, l);
}

TEST(SimulateCommand, ValuesOutsideTheCatalogueAreWarnedAboutAndUsed) {
    const ScratchDirectory data = smallDataDirectory();
    const ScratchDirectory out;
    const CommandResult r = runQuenlor({"simulate", "--data", data, "-o", out, "--no-plots", "-p", "hf2=0.25"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The out-of-range value gives exactly one warning line and is still used, as its note in the
    // response header shows.
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_TRUE(contains(r.err, "quenlor: warning: hf2 = 0.25 is outside")) << r.err;
    bool noted = false;
    for (const std::string& c : readCsv(out + "response.csv").comments) noted = noted || contains(c, "hf2 = 0.25");
    EXPECT_TRUE(noted);
}

TEST(SimulateCommand, WithoutGnuplotWritesTheTablesAndSaysWhatToInstall) {
    const ScratchDirectory data = smallDataDirectory();
    const ScratchDirectory out;
    // A PATH of a missing directory leaves gnuplot unfindable: the tables and scripts are still
    // written, the images are not, and one line says what to install.
    const CommandResult r = runQuenlor({"simulate", "--data", data, "-o", out}, {}, {{"PATH", "/nonexistent"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_TRUE(contains(r.err, "gnuplot-nox")) << r.err;
    EXPECT_GT(readCsv(out + "response.csv").rows.size(), 10u);
    EXPECT_GT(readCsv(out + "falloff.csv").rows.size(), 10u);
    for (const char* png : {"response.png", "test.png", "falloff.png", "gfunction.png"})
        EXPECT_FALSE(fs::exists(out + png)) << png;
    EXPECT_TRUE(fs::exists(out + "response.gp"));
}

// Without a control file the run is planned from the test: the default
// case's 5 minutes of injection and 96 hours of fall-off; the marched test
// rises to shut-in and falls after it.
TEST(SimulateCommand, PlansTheDefaultCaseFromItsTestInTheSourceTree) {
    const ScratchDirectory out;
    // Run from kSourceDir with QUENLOR_DATA set empty, the command reports planning the run from
    // the test.
    const CommandResult r = runQuenlor({"simulate", "-o", out, "--no-plots"}, kSourceDir, {{"QUENLOR_DATA", ""}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(r.out, "planned from the test: 0.08333 h of injection at 5760 bbl/day, 96 h of fall-off"))
        << r.out;
    const Csv response = readCsv(out + "response.csv");
    const auto t = response.values("t_hours");
    ASSERT_GT(t.size(), 10u);
    // The run ends at 5 minutes of injection plus 96 hours of fall-off, 96.0833 h.
    EXPECT_NEAR(t.back(), 5.0 / 60.0 + 96.0, 1e-6 * t.back());
    const Csv test = readCsv(out + "test.csv");
    const auto hours = test.values("t_hours");
    const auto p = test.values("p_psi");
    std::size_t peak = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i] > p[peak]) peak = i;
    // The highest pressure falls at shut-in, 5/60 h; the pressure rises strictly up to it and
    // never rises after it.
    EXPECT_NEAR(hours[peak], 5.0 / 60.0, 1e-9);
    for (std::size_t i = 1; i <= peak; ++i) EXPECT_GT(p[i], p[i - 1]) << "injection row " << i;
    for (std::size_t i = peak + 1; i < p.size(); ++i) EXPECT_LE(p[i], p[i - 1]) << "fall-off row " << i;
}

// A planned run through the built library: the library reads files only,
// so it runs on a scratch data directory of the plan; the same tables.
TEST(SimulateCommand, TheLibrarysViewOfAPlannedRunWritesTheSameTables) {
    const ScratchDirectory out;
    const CommandResult builtIn = runQuenlor({"simulate", "-o", out + "a", "--no-plots", "--fall-off-hours", "24"},
                                             kSourceDir, {{"QUENLOR_DATA", ""}});
    const CommandResult library =
        runQuenlor({"simulate", "-o", out + "b", "--no-plots", "--fall-off-hours", "24", "--library", kLibrary},
                   kSourceDir, {{"QUENLOR_DATA", ""}});
    // Both runs are checked only after both have run, so a failure in either is reported with its
    // own error text.
    ASSERT_EQ(builtIn.exitCode, 0) << builtIn.err;
    ASSERT_EQ(library.exitCode, 0) << library.err;
    for (const char* table : {"response.csv", "test.csv", "falloff.csv"}) {
        SCOPED_TRACE(table);
        std::vector<std::string> a = lines(readText(out + "a/" + table));
        std::vector<std::string> b = lines(readText(out + "b/" + table));
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 10u);
        a.erase(a.begin());
        b.erase(b.begin());
        EXPECT_EQ(a, b);
    }
}

// The test's hours from the options: the run injects for them and ends at
// the end of the fall-off; with a late closure and the superposed plots
// asked for, the superposed view past closure is warned about.
TEST(SimulateCommand, PlansTheTestGivenInHoursAndWarnsAboutTheSuperposedViewAfterClosure) {
    const ScratchDirectory out;
    const CommandResult r = runQuenlor({"simulate", "-o", out, "--injection-hours", "0.25", "--fall-off-hours", "24",
                                        "--superposed-plots", "--no-plots"},
                                       kSourceDir, {{"QUENLOR_DATA", ""}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "shut-in        0.25 h")) << r.out;
    EXPECT_TRUE(contains(r.err, "quenlor: warning: the superposed fall-off (the host's view) is drawn past closure"))
        << r.err;
    const auto t = readCsv(out + "response.csv").values("t_hours");
    // The run ends at 0.25 h of injection plus 24 h of fall-off, 24.25 h.
    EXPECT_NEAR(t.back(), 24.25, 1e-6 * 24.25);
    // The superposed scripts are written even with --no-plots, since --superposed-plots asks for
    // them.
    for (const char* script : {"falloff-superposed.gp", "gfunction-superposed.gp"})
        EXPECT_TRUE(fs::exists(out + script)) << script;
}

}  // namespace
}  // namespace quenlor
