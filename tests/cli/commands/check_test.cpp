// quenlor check: the data files read as the model reads them, every
// problem with its file, line and columns.
#include <gtest/gtest.h>

#include "support/data.h"
#include "support/program.h"

namespace quenlor {
namespace {

using namespace cli_testing;

// The command runs from kSourceDir, so the relative name "data" reaches the shipped directory. The
// expected summary carries the shipped counts, 40 control records and a 201 by 201 grid, so a
// change to either file shows here.
TEST(CheckCommand, ShippedDataPassWithOneSummaryLine) {
    const CommandResult r = runQuenlor({"check", "data"}, kSourceDir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Exactly one line on standard output and nothing on standard error: a clean check prints its
    // summary alone, with no per-record lines.
    EXPECT_EQ(lineCount(r.out), 1) << r.out;
    EXPECT_TRUE(contains(r.out, "data/: control file (40 records) and grid (201 x 201 values) read, 0 warnings"))
        << r.out;
}

// The summary's run follows from the small file's own numbers: 10
// injection steps, 3 equal periods of 10 steps and 10 tail steps; the
// first row one step of 1e-7 in, the last at the end time 1e-3.
TEST(CheckCommand, TheSummaryTellsWhatARunAppends) {
    // Worked from the numbers above: 10 + 3 × 10 + 10 = 50 rows. Shut-in falls after the 10
    // injection steps, at 10 × 1e-7 = 1e-6.
    const ScratchDirectory dir = smallDataDirectory();
    const CommandResult r = runQuenlor({"check", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "a run appends 50 rows from tD(Xf) 1e-07 to 0.001, shut-in at 1e-06, closure model 5"))
        << r.out;
}

// One planted edit to the control file, with the whole outcome check must give for it: the exit
// status, the message fragments and the count of standard error lines.
struct PlantedFault {
    const char* what;
    std::string control;
    // The status is 1 where a case stops the model and 0 where it only warns; with 0 the test also
    // demands the one-line summary on standard output.
    int exitCode;
    std::vector<std::string> fragments;  // each in the diagnostics
    // On a failing check the summary is among these lines, so one bad field gives 2 and two give
    // 3. On a passing check the summary goes to standard output, so a single warning gives 1.
    int diagnosticLines;                 // standard error lines, summary included
};

// gtest calls this to print a parameter in failure messages, so a failing case is named by its
// what text rather than shown as a byte dump.
void PrintTo(const PlantedFault& f, std::ostream* out) { *out << f.what; }

class CheckReports : public ::testing::TestWithParam<PlantedFault> {};

TEST_P(CheckReports, ThePlantedFaultWithFileLineAndColumns) {
    const PlantedFault& c = GetParam();
    const ScratchDirectory dir = dataDirectory(c.control);
    const CommandResult r = runQuenlor({"check", dir});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const std::string& f : c.fragments) EXPECT_TRUE(contains(r.err, f)) << "'" << f << "' in:\n" << r.err;
    EXPECT_EQ(lineCount(r.err), c.diagnosticLines) << r.err;
    // dir + kControlName is the full path, so the message must name the file where it lies, not
    // only its base name.
    EXPECT_TRUE(contains(r.err, dir + kControlName)) << "names the file: " << r.err;
    if (c.exitCode == 0) {
        EXPECT_EQ(lineCount(r.out), 1) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ControlFile, CheckReports,
    ::testing::Values(
        PlantedFault{"NotANumber",
                     editedControl({{12, " fracDiffus        1.000000X+03"}}),
                     1,
                     {"e_Quenlor Input.dat line 12, columns 12-31: fractureDiffusivity: '1.000000X+03' is not a number",
                      "quenlor check: ", "1 problem, 0 warnings; the model would not run"},
                     2},
        PlantedFault{"RealInAnIntegerField",
                     editedControl({{32, " sweepSteps    16.5"}}),
                     1,
                     {"line 32, columns 12-19: timeStepCount: '16.5' is not an integer"},
                     2},
        PlantedFault{
            "TwoBadFieldsBothReported",
            editedControl({{9, " sweep1 t0         five"}, {35, " foPeriods      x3"}}),
            1,
            {"line 9, columns 12-31: firstPassStartTime", "line 35, columns 12-19: falloffPeriods", "2 problems"},
            3},
        PlantedFault{"AMissingLine", editedControl({}, {40}), 1, {"line 40: the file ends after 39 lines"}, 2},
        PlantedFault{"AValueTheRunCannotUse",
                     editedControl({{28, " Stehfest N       7"}}),
                     1,
                     {"line 28, columns 12-19: stehfestTerms is 7"},
                     2},
        PlantedFault{"AModeThatLeavesNoResponse",
                     editedControl({{34, " spacing          4"}}),
                     1,
                     {"line 34, columns 12-19: timeSpacingMode is 4"},
                     2},
        PlantedFault{"AValueRunningPastItsField",
                     editedControl({{27, " tEnd               1.000000E-03"}}),
                     0,
                     {"warning: ", "line 27, columns 12-32: simulationEndTime: the value runs past column 31"},
                     1},
        PlantedFault{"ATabInTheFixedColumns", editedControl({{35, " foPeriods\t3"}}), 0, {"line 35, column 11"}, 1},
        PlantedFault{"AnInsertedBlankLineShiftingTheRecords",
                     editedControl({}, {40}, {{20, ""}}),
                     1,
                     {"warning: ", "line 20: storageProductFactor: the line is blank",
                      "line 31, columns 12-19: passCount is 0: no pass runs"},
                     3}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CheckCommand, ReportsAGridCutShortWithItsPlace) {
    const std::vector<std::string> grid = lines(readText(kSourceDir + "/data/" + kGridName));
    const ScratchDirectory dir = smallDataDirectory();
    // grid.end() - 1 leaves out the final line, so the 201 x 201 grid runs out inside its last
    // record, record 201.
    writeText(dir + kGridName, joinLines(std::vector<std::string>(grid.begin(), grid.end() - 1)));
    const CommandResult r = runQuenlor({"check", dir});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, dir + kGridName + " line ")) << r.err;
    EXPECT_TRUE(contains(r.err, "the file ends in record 201")) << r.err;
}

TEST(CheckCommand, ReportsABadGridValueWithItsColumns) {
    std::vector<std::string> grid = lines(readText(kSourceDir + "/data/" + kGridName));
    grid[99] = "0.5 x.25 " + grid[99];
    const ScratchDirectory dir = smallDataDirectory();
    writeText(dir + kGridName, joinLines(grid));
    const CommandResult r = runQuenlor({"check", dir});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, kGridName + " line 100, columns 5-8:")) << r.err;
    EXPECT_TRUE(contains(r.err, "'x.25' is not a number")) << r.err;
}

TEST(CheckCommand, ReportsAMissingControlFile) {
    const ScratchDirectory dir = smallDataDirectory();
    fs::remove(dir + kControlName);
    const CommandResult r = runQuenlor({"check", dir});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, dir + kControlName + ": cannot be opened")) << r.err;
}

// A directory the model would cut at 80 characters, or at the 100 it
// keeps of the host's text.
TEST(CheckCommand, ReportsADirectoryTooLongForTheModel) {
    // 81 is one past the model's 80. 130 is past both 80 and the 100 kept of the host's text, and
    // the message must still cite 80.
    for (std::size_t length : {81u, 130u}) {
        SCOPED_TRACE(length);
        const ScratchDirectory base;
        // The run of 'y' is sized so the directory passed to check is exactly length characters
        // long, the number the message must repeat.
        const std::string longDir = base + std::string(length - 1 - base.path().size(), 'y');
        fs::create_directories(longDir);
        // The small control file makes the length the only fault.
        plantDataFiles(longDir + "/", joinLines(smallControlLines()));
        const CommandResult r = runQuenlor({"check", longDir});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(contains(r.err, std::to_string(length) + " characters long; the model keeps only 80")) << r.err;
    }
}

}  // namespace
}  // namespace quenlor
