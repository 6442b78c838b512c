// Input the commands refuse: one clear line on standard error starting
// with "quenlor: ", the exit status of its kind, and nothing written.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/data.h"
#include "support/program.h"
#include "support/synthetic.h"

namespace quenlor {
namespace {

using namespace cli_testing;

// Placeholders in a case's arguments, replaced by the test's own paths.
constexpr char kData[] = "{data}";      // the small data directory
constexpr char kHere[] = "{here}";      // a scratch directory with the case's files
constexpr char kLongDir[] = "{long}";   // 81 characters with the separator, holding the data files
constexpr char kNoGrid[] = "{nogrid}";  // a directory with the control file only

struct BadInput {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* fragment;
};

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

// The scratch directories a case's arguments refer to.
struct Places {
    ScratchDirectory data = smallDataDirectory();
    ScratchDirectory here;
    ScratchDirectory noGrid;
    ScratchDirectory out;
    std::string longDir;
    Places() {
        longDir = here + std::string(80 - here.path().size(), 'x');  // 81 with the separator
        fs::create_directories(longDir);
        plantDataFiles(longDir + "/", joinLines(smallControlLines()));
        writeText(noGrid + kControlName, joinLines(smallControlLines()));
        writeText(here + "bad.toml", "Xf = 300\nXq = 1\n");
    }
    std::string resolve(const std::string& arg) const {
        if (arg == kData) return data;
        if (arg == kLongDir) return longDir;
        if (arg == kNoGrid) return noGrid;
        if (arg.rfind(kHere, 0) == 0) return here + arg.substr(std::string(kHere).size());
        return arg;
    }
};

class Refuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(Refuses, WithOneClearLineAndNoOutput) {
    const BadInput& c = GetParam();
    const Places places;
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(places.resolve(a));
    const std::string out = places.out + "out";
    if (!args.empty() && args[0] != "check" && args[0] != "catalogue") args.insert(args.end(), {"-o", out});
    const CommandResult r = runQuenlor(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("quenlor: ", 0), 0u) << r.err;
    EXPECT_TRUE(contains(r.err, c.fragment)) << "expected '" << c.fragment << "' in: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out)) << "the output folder was created";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Refuses,
    ::testing::Values(
        BadInput{"UnknownParameter", {"simulate", "--data", kData, "-p", "Xq=3"}, 2, "unknown parameter 'Xq'"},
        BadInput{
            "ParameterNotANumber", {"simulate", "--data", kData, "-p", "Xf=3x"}, 2, "-p Xf=3x: '3x' is not a number"},
        BadInput{"LayerValueNotANumber",
                 {"simulate", "--data", kData, "--permeability", "fast"},
                 2,
                 "--permeability=fast: 'fast' is not a number"},
        BadInput{"ZeroPorosity",
                 {"simulate", "--data", kData, "--porosity", "0"},
                 2,
                 "the porosity (phi) is 0; it must be from 0.0001 to 1 (a fraction, not per cent)"},
        BadInput{"MissingDataDirectory", {"simulate", "--data", "{here}nowhere"}, 2, "does not exist"},
        BadInput{"DataDirectoryTooLong", {"simulate", "--data", kLongDir}, 2, "81 characters"},
        BadInput{"NoGrid", {"simulate", "--data", kNoGrid}, 2, "has no 'e_Quenlor Sapp.txt'"},
        BadInput{"NotALibrary",
                 {"simulate", "--data", kData, "--library", "{here}libnothing.so"},
                 2,
                 "cannot load the model library"},
        BadInput{"BadCaseFile",
                 {"simulate", "--data", kData, "--case", "{here}bad.toml"},
                 2,
                 "bad.toml line 2: unknown name 'Xq'"},
        BadInput{"InjectionBeyondTheRun",
                 {"simulate", "--data", kData, "--injection-hours", "1e6"},
                 2,
                 "leaves no fall-off"},
        BadInput{"PerDecadeOutOfRange", {"simulate", "--data", kData, "--per-decade", "0"}, 2, "per-decade"},
        BadInput{"GAlphaNotOneOrHalf", {"simulate", "--data", kData, "--g-alpha", "2"}, 2, "g-alpha"},
        BadInput{
            "SensitivityToAnUnknownParameter", {"sensitivity", "Xq", "--data", kData}, 2, "unknown parameter 'Xq'"},
        BadInput{"SensitivityValueNotANumber",
                 {"sensitivity", "Xf", "--data", kData, "--values", "100,abc"},
                 2,
                 "'abc' is not a number"},
        BadInput{"CatalogueFromNoLibrary",
                 {"catalogue", "--library", "{here}libnothing.so"},
                 2,
                 "cannot load the model library"},
        BadInput{"CheckWithoutDirectory", {"check"}, 2, "DIR"},
        BadInput{"CheckMissingDirectory", {"check", "{here}nowhere"}, 2, "does not exist"},
        BadInput{"UnknownCommand", {"frobnicate"}, 2, "frobnicate"},
        BadInput{"NoCommand", {}, 2, "a command is required"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fit's own refusals, on good data unless the case says otherwise.
struct BadFit {
    const char* name;
    std::string csv;                // the measured data
    std::vector<std::string> args;  // after the data file; the base when empty
    const char* fragment;
};

void PrintTo(const BadFit& c, std::ostream* out) { *out << c.name; }

std::string goodData() {
    std::string csv;
    for (double t : logTimes(0.4, 100.0, 20))
        csv += std::to_string(t) + "," + std::to_string(100.0 * t / (1.0 + t)) + "\n";
    return csv;
}

class FitRefuses : public ::testing::TestWithParam<BadFit> {};

TEST_P(FitRefuses, WithOneLineAndExitStatus2) {
    const BadFit& c = GetParam();
    const ScratchDirectory dir = exampleDataDirectory();
    const ScratchDirectory work;
    writeText(work + "data.csv", c.csv);
    const std::vector<std::string> base = {"--pressure-change",
                                           "--injection-hours",
                                           "2.5",
                                           "--permeability",
                                           "50",
                                           "--total-compressibility",
                                           "1e-3",
                                           "--fit",
                                           "Xf,FcD"};
    std::vector<std::string> args = {"fit", work + "data.csv", "--data", dir, "-o", work + "out"};
    const std::vector<std::string>& rest = c.args.empty() ? base : c.args;
    args.insert(args.end(), rest.begin(), rest.end());
    const CommandResult r = runQuenlor(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("quenlor: ", 0), 0u) << r.err;
    EXPECT_TRUE(contains(r.err, c.fragment)) << "expected '" << c.fragment << "' in: " << r.err;
    EXPECT_FALSE(fs::exists(work + "out")) << "the output folder was created";
}

INSTANTIATE_TEST_SUITE_P(
    Fit, FitRefuses,
    ::testing::Values(
        BadFit{"TextInTheData", "0.5,10\n1.0,abc\n2.0,30\n", {}, "data.csv line 2: column 2: 'abc' is not a number"},
        BadFit{"UnsortedTimes",
               "0.5,10\n2.0,20\n1.0,30\n3.0,40\n",
               {},
               "data.csv line 3: the time goes back before that of line 2"},
        BadFit{"TooFewPoints", "0.5,10\n1.0,20\n", {}, "has 2 points after shut-in for 2 parameters"},
        BadFit{"AnUnknownParameter",
               goodData(),
               {"--pressure-change", "--injection-hours", "2.5", "--fit", "Xf,Xg"},
               "--fit: unknown parameter 'Xg'"},
        BadFit{"BoundsWithoutTheStart",
               goodData(),
               {"--pressure-change", "--injection-hours", "2.5", "--fit", "Xf", "--bounds", "Xf=250:500"},
               "the start value of Xf, 100, lies outside its bounds 250 to 500"},
        BadFit{
            "NoInjectionTime", goodData(), {"--pressure-change", "--fit", "Xf"}, "the injection's duration is needed"},
        BadFit{"GaugePressuresWithoutTheShutIn",
               goodData(),
               {"--injection-hours", "2.5", "--fit", "Xf"},
               "no row at time 0 for the shut-in pressure"},
        BadFit{
            "TheRateTwice",
            goodData(),
            {"--pressure-change", "--injection-hours", "2.5", "--fit", "Xf", "--rate", "2400", "--rate-factor", "300"},
            "the injection rate is given twice"},
        BadFit{"ShutInPressureWithChanges",
               goodData(),
               {"--pressure-change", "--shut-in-pressure", "5000", "--injection-hours", "2.5", "--fit", "Xf"},
               "--shut-in-pressure applies to gauge pressures"},
        BadFit{"BoundsOfAParameterNotFitted",
               goodData(),
               {"--pressure-change", "--injection-hours", "2.5", "--fit", "Xf", "--bounds", "FcD=1:2"},
               "FcD is not fitted"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quenlor
