// The command against hostile and odd input, as a user (or a script gone
// wrong) gives it: every case ends in the sound outcome within its time,
// with the exit status of its kind, one clear line naming the file, line
// or option and how to mend it, and no user file lost or changed.
//
// The exit statuses: 0 done, 1 ran but did not converge or found problems,
// 2 refused input, 3 the machine failed (errors.h).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "output/output_folder.h"
#include "support/data.h"
#include "support/program.h"

namespace quenlor {
namespace {

using namespace cli_testing;

// The documented exit statuses (docs/cli.md), written out: the test holds
// the command to its documentation, not to its own constants.
constexpr int kExitOk = 0;
constexpr int kExitNotGood = 1;
constexpr int kExitRefused = 2;
constexpr int kExitFailed = 3;

// The places a case's arguments name, planted fresh for each case:
//   {small}  a data directory with the small control file (fast runs)
//   {ex}     the earlier leak-off example's data directory with its fall-off and case file
//   {here}   a scratch directory for the case's own files
//   {out}    the output folder (not there before the run)
struct Scene {
    // Default member initialisers run in declaration order, so here exists before out is built
    // from it. out lies inside here, which is why userFiles must skip it.
    ScratchDirectory small = smallDataDirectory();
    ScratchDirectory ex = exampleDataDirectory();
    ScratchDirectory here;
    std::string out = here + "out";
    // The example directory also gets the leak-off fall-off and case file, which the fit cases
    // name through {ex}.
    Scene() {
        const std::string leakOff = kSourceDir + "/tests/data/leak-off/";
        fs::copy_file(leakOff + "falloff.csv", ex + "falloff.csv");
        fs::copy_file(leakOff + "case.toml", ex + "case.toml");
    }
    // This replaces every occurrence of each placeholder by its path, so one argument may hold
    // several. Expected fragments go through it too, which lets them name {out}.
    std::string resolve(std::string arg) const {
        for (const auto& [key, value] : std::map<std::string, std::string>{
                 {"{small}", small.path()}, {"{ex}", ex.path()}, {"{here}", here.path()}, {"{out}", out}}) {
            for (std::size_t at; (at = arg.find(key)) != std::string::npos;) arg.replace(at, key.size(), value);
        }
        return arg;
    }
};

// Every regular file under the scene's directories with its text: what
// must be the same after a run (the output folder aside).
std::map<std::string, std::string> userFiles(const Scene& s) {
    // This maps each path to its content; the test takes one snapshot before a run and compares it
    // with one taken after.
    std::map<std::string, std::string> files;
    for (const std::string& dir : {s.small.path(), s.ex.path(), s.here.path()}) {
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
            // This is a prefix test. The output folder is left out and not descended into, since a
            // run may create or fill it.
            if (it->path().string().rfind(s.out, 0) == 0) {
                it.disable_recursion_pending();
                continue;
            }
            // Links are checked first and recorded by their target rather than read through.
            // is_regular_file follows a link, so a link would otherwise be stored as its target's
            // text, and a retargeted link would go unseen.
            if (fs::is_symlink(it->symlink_status()))
                files[it->path().string()] = "-> " + fs::read_symlink(*it).string();
            else if (it->is_regular_file())
                files[it->path().string()] = readText(it->path().string());
        }
    }
    return files;
}

enum class Output { none, any };  // may the output folder exist afterwards?

struct Hostile {
    const char* name;
    std::function<void(const Scene&)> plant;  // files the case needs, or nullptr
    std::vector<std::string> args;
    int exitCode;
    // The fragment may hold placeholders; it is resolved against the scene before matching.
    const char* fragment;  // in standard error
    // Output::any is for cases that plant the output folder, or a file at its name, themselves, so
    // its existence afterwards proves nothing.
    Output output = Output::none;
    // A case keeps the default limits unless it sets its own, as the unwritable-output case does.
    RunLimits limits = {};
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.name; }

// This makes a named pipe with mode 0644. An ASSERT in a void helper returns only from the helper,
// so a failed mkfifo is reported and the test runs on.
void mkfifoAt(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

// A control file line: the small file with record 32 (sweep steps) set.
std::string sweepStepsControl(const std::string& field) { return editedControl({{32, " sweepSteps" + field}}); }

const std::string kFit = "fit";
const std::vector<std::string> kFitArgs = {"{ex}falloff.csv", "--case", "{ex}case.toml", "--data", "{ex}",
                                           "--fit",           "Xf",     "--no-plots",    "-o",     "{out}"};

// The base fit arguments come first and the extra ones after them. A repeated option such as a
// second --fit therefore follows the base "--fit Xf".
std::vector<std::string> fitWith(std::vector<std::string> extra) {
    std::vector<std::string> a = {kFit};
    a.insert(a.end(), kFitArgs.begin(), kFitArgs.end());
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// This is a simulate run on the small data directory, with plots off and output into {out}, plus
// the extra arguments.
std::vector<std::string> simulateWith(std::vector<std::string> extra) {
    std::vector<std::string> a = {"simulate", "--data", "{small}", "--no-plots", "-o", "{out}"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

class HostileInput : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, EndsSoundlyWithOneClearMessageAndNoFileLost) {
    const Hostile& c = GetParam();
    // Each case gets a fresh scene, so no case sees another's files.
    const Scene scene;
    // Files are planted before the snapshot, so they count among the user's files that must
    // survive the run.
    if (c.plant) c.plant(scene);
    const std::map<std::string, std::string> before = userFiles(scene);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(scene.resolve(a));
    // The command runs with the scene's scratch directory as its working directory and under the
    // case's limits.
    const CommandResult r = runQuenlor(args, scene.here, {}, c.limits);
    // A run stopped by its time limit fails here, before checks that would only judge its partial
    // output.
    ASSERT_FALSE(r.timedOut) << "the command hung";
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(contains(r.err, scene.resolve(c.fragment))) << "expected '" << c.fragment << "' in:\n" << r.err;
    // Each hostile input must meet a handled message, never the internal-error path.
    EXPECT_FALSE(contains(r.err, "internal error")) << r.err;
    // Standard error is capped at 4000 bytes: one clear line is wanted, not a flood.
    EXPECT_LT(r.err.size(), 4000u) << "a flood of messages";
    // A refusal must begin with the program's prefix at the very start of standard error; rfind at
    // position 0 tests for the prefix.
    if (c.exitCode == kExitRefused) {
        EXPECT_EQ(r.err.rfind("quenlor: ", 0), 0u) << r.err;
        // Unless the case planted the folder itself, a refused run must not have created it.
        if (c.output == Output::none) {
            EXPECT_FALSE(fs::exists(scene.out)) << "a refused run made its output folder";
        }
    }
    // The paths, contents and link targets must all match the snapshot taken before the run.
    EXPECT_EQ(userFiles(scene), before) << "a user's file was changed, replaced or removed";
}

// A case file whose keys nest `depth` levels.
std::string nested(const std::string& head, const std::string& unit, const std::string& tail, int depth) {
    // For example, nested("", "a.", "a = 1\n", 3) gives "a.a.a.a = 1\n". The cases use depth 50000
    // to build keys and headers nested that deep on a single line.
    std::string s = head;
    for (int i = 0; i < depth; ++i) s += unit;
    return s + tail;
}

// Each case gives its planted files, arguments, expected status and a fragment of the expected
// message. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Why, HostileInput,
    ::testing::Values(
        // Crashes: the TOML parser descends once per level.
        Hostile{"ADottedKeyFiftyThousandDeep",
                [](const Scene& s) { writeText(s.here + "deep.toml", nested("", "a.", "a = 1\n", 50000)); },
                simulateWith({"--case", "{here}deep.toml"}), kExitRefused, "deep.toml line 1: the keys and brackets nest"},
        Hostile{"ATableHeaderFiftyThousandDeep",
                [](const Scene& s) { writeText(s.here + "deep.toml", nested("[a", ".a", "]\nx = 1\n", 50000)); },
                simulateWith({"--case", "{here}deep.toml"}), kExitRefused, "deep.toml line 1: the keys and brackets nest"},
        Hostile{"ArraysFiftyThousandDeep",
                [](const Scene& s) {
                    writeText(s.here + "deep.toml", "Xf = " + std::string(50000, '[') + std::string(50000, ']') + "\n");
                },
                simulateWith({"--case", "{here}deep.toml"}), kExitRefused, "deep.toml line 1: the keys and brackets nest"},

        // Hangs: special files are refused before they are read.
        Hostile{"CheckWithAGridThatIsAFifo",
                [](const Scene& s) {
                    // The grid is swapped for a named pipe. Opening a FIFO for reading blocks
                    // until a writer comes, and none ever does, so only a refusal before opening
                    // stays within the time limit.
                    fs::remove(s.small + kGridName);
                    mkfifoAt(s.small + kGridName);
                },
                {"check", "{small}"}, kExitNotGood, "e_Quenlor Sapp.txt: it is a pipe (FIFO)"},
        Hostile{"CheckWithAControlFileThatIsAFifo",
                [](const Scene& s) {
                    // The same is done for the control file. check reports it as a found problem,
                    // status 1, while simulate refuses the same pipe with status 2.
                    fs::remove(s.small + kControlName);
                    mkfifoAt(s.small + kControlName);
                },
                {"check", "{small}"}, kExitNotGood, "e_Quenlor Input.dat: it is a pipe (FIFO)"},
        Hostile{"SimulateWithAGridThatIsAFifo",
                [](const Scene& s) {
                    fs::remove(s.small + kGridName);
                    mkfifoAt(s.small + kGridName);
                },
                simulateWith({}), kExitRefused, "e_Quenlor Sapp.txt is a pipe (FIFO)"},
        Hostile{"ACaseFileThatIsAFifo", [](const Scene& s) { mkfifoAt(s.here + "case.toml"); },
                simulateWith({"--case", "{here}case.toml"}), kExitRefused, "case.toml is a pipe (FIFO)"},
        Hostile{"MeasuredDataThatIsAFifo", [](const Scene& s) { mkfifoAt(s.here + "falloff.csv"); },
                {"fit", "{here}falloff.csv", "--case", "{ex}case.toml", "--data", "{ex}", "--fit", "Xf", "-o", "{out}"},
                kExitRefused, "falloff.csv is a pipe (FIFO)"},
        Hostile{"MeasuredDataFromDevZero", nullptr,
                {"fit", "/dev/zero", "--case", "{ex}case.toml", "--data", "{ex}", "--fit", "Xf", "-o", "{out}"},
                kExitRefused, "/dev/zero is a character device"},
        Hostile{"ALibraryThatIsAFifo", [](const Scene& s) { mkfifoAt(s.here + "libquenlor.so"); },
                {"catalogue", "--library", "{here}libquenlor.so"}, kExitRefused,
                "libquenlor.so is not a regular file; the model library is one"},
        Hostile{"AGaugeFileThatIsAFifo", [](const Scene& s) { mkfifoAt(s.here + "test.csv"); },
                {"analyze", "{here}test.csv", "-o", "{out}"}, kExitRefused, "test.csv is a pipe (FIFO)"},

        // Data loss.
        Hostile{"AnOutputThatIsTheMeasuredData",
                [](const Scene& s) { fs::copy_file(s.ex + "falloff.csv", s.ex + "fit.csv"); },
                {"fit", "{ex}fit.csv", "--case", "{ex}case.toml", "--data", "{ex}", "--fit", "Xf", "-o", "{ex}"},
                kExitRefused, "{ex}fit.csv is one of this command's inputs", Output::any},
        Hostile{"AnOutputNameThatIsALinkToAUsersFile",
                [](const Scene& s) {
                    // response.csv in the output folder becomes a link to mine.txt, which lies
                    // outside the output folder and so sits in the snapshot. Writing through the
                    // link would change the user's file.
                    fs::create_directory(s.out);
                    writeText(s.here + "mine.txt", "my notes\n");
                    fs::create_symlink(s.here + "mine.txt", s.out + "/response.csv");
                },
                simulateWith({}), kExitRefused, "response.csv is a symbolic link", Output::any},
        Hostile{"AResponseTableQuenlorDidNotWrite",
                [](const Scene& s) {
                    // A table sits at the name a run writes, holding the user's own text; the run
                    // must refuse rather than replace it.
                    fs::create_directory(s.out);
                    writeText(s.out + "/response.csv", "my own table\n");
                },
                simulateWith({}), kExitRefused, "response.csv exists and was not written by quenlor", Output::any},
        Hostile{"AGnuplotScriptTheUserEdited",
                [](const Scene& s) {
                    fs::create_directory(s.out);
                    // The same rule applies to a plot script the user edited.
                    writeText(s.out + "/response.gp", "plot 'response.csv' using 3:4 with lines\n");
                },
                simulateWith({}), kExitRefused, "response.gp exists and was not written by quenlor", Output::any},
        Hostile{"AFitReportQuenlorDidNotWrite",
                [](const Scene& s) {
                    fs::create_directory(s.out);
                    // The same rule applies to a fit report.
                    writeText(s.out + "/fit-report.txt", "last week's report\n");
                },
                fitWith({}), kExitRefused, "fit-report.txt exists and was not written by quenlor", Output::any},
        Hostile{"ASensitivityTableQuenlorDidNotWrite",
                [](const Scene& s) {
                    fs::create_directory(s.out);
                    writeText(s.out + "/sensitivity.csv", "mine\n");
                },
                {"sensitivity", "Xf", "--data", "{small}", "--no-plots", "-o", "{out}"}, kExitRefused,
                "sensitivity.csv exists and was not written by quenlor", Output::any},
        Hostile{"AnOutputFolderThatIsAFile", [](const Scene& s) { writeText(s.out, "not a folder\n"); }, fitWith({}),
                kExitRefused, "the output folder {out} is a file, not a folder", Output::any},
        Hostile{"ASensitivityValueRefusedAfterAGoodOne", nullptr,
                {"sensitivity", "Xf", "--values", "100,-5", "--data", "{small}", "--no-plots", "-o", "{out}"},
                kExitRefused, "--values: Xf is -5; it must be above 0"},

        // Nonsense refused, not computed and reported as success.
        Hostile{"SmoothingNaN", nullptr, fitWith({"--smoothing", "nan"}), kExitRefused, "--smoothing: 'nan' is not a number"},
        Hostile{"ConfidenceNaN", nullptr, fitWith({"--confidence", "nan"}), kExitRefused, "--confidence: 'nan' is not a number"},
        Hostile{"ShutInPressureNaN", nullptr, fitWith({"--shut-in-pressure", "nan"}), kExitRefused,
                "--shut-in-pressure: 'nan' is not a number"},
        Hostile{"ShutInPressureInfinite", nullptr, fitWith({"--shut-in-pressure", "inf"}), kExitRefused,
                "--shut-in-pressure: 'inf' is not a number"},
        Hostile{"ShutInPressureNegative", nullptr, fitWith({"--shut-in-pressure", "-5000"}), kExitRefused,
                "--shut-in-pressure: -5000 is out of range; give a number above 0 and at most 1e6 psi"},
        Hostile{"DerivativeWeightNaN", nullptr, fitWith({"--derivative-weight", "nan"}), kExitRefused,
                "--derivative-weight: 'nan' is not a number"},
        Hostile{"DerivativeWeightHuge", nullptr, fitWith({"--derivative-weight", "1e308"}), kExitRefused,
                "--derivative-weight: 1e308 is out of range; give a number from 0 to 1e6"},
        Hostile{"InjectionHoursNaN", nullptr, fitWith({"--injection-hours", "nan"}), kExitRefused,
                "--injection-hours: 'nan' is not a number"},
        Hostile{"RateNaNIsBlamedOnTheRate", nullptr, fitWith({"--rate", "nan"}), kExitRefused,
                "--rate: 'nan' is not a number"},
        Hostile{"PermeabilityHuge", nullptr, simulateWith({"-p", "k=1e308"}), kExitRefused,
                "-p k=1e308: the permeability (k) is 1e308; it must be from 1e-12 to 1e7 md"},
        Hostile{"RateFactorHuge", nullptr, simulateWith({"-p", "qB=1e308"}), kExitRefused,
                "-p qB=1e308: the rate times formation volume factor (qB) is 1e308"},
        Hostile{"ViscosityHuge", nullptr, simulateWith({"-p", "mu=1e308"}), kExitRefused,
                "-p mu=1e308: the viscosity (mu) is 1e308"},
        Hostile{"ConductivityNegative", nullptr, simulateWith({"-p", "FcD=-1"}), kExitRefused,
                "-p FcD=-1: FcD is -1; it must be above 0"},
        Hostile{"PorosityAsAPercentage", nullptr, simulateWith({"-p", "phi=5"}), kExitRefused,
                "the porosity (phi) is 5; it must be from 0.0001 to 1 (a fraction, not per cent)"},
        Hostile{"ThicknessTiny", nullptr, simulateWith({"-p", "h=1e-300"}), kExitRefused,
                "the layer thickness (h) is 1e-300; it must be from 0.001 to 100000 ft"},
        Hostile{"HalfLengthHuge", nullptr, simulateWith({"-p", "Xf=1e30"}), kExitRefused,
                "-p Xf=1e30: Xf is 1e30; it must be above 0 and at most 100000 ft"},
        Hostile{"WellRadiusHuge", nullptr, simulateWith({"--well-radius", "1e30"}), kExitRefused,
                "--well-radius=1e30: the well radius (rw) is 1e30"},
        Hostile{"HexadecimalParameter", nullptr, simulateWith({"-p", "Xf=0x10"}), kExitRefused,
                "-p Xf=0x10: '0x10' is not a number"},
        Hostile{"HexadecimalCount", nullptr, simulateWith({"--per-decade", "0x10"}), kExitRefused,
                "--per-decade: '0x10' is not a whole number from 2 to 2000"},
        Hostile{"HexadecimalOption", nullptr, fitWith({"--smoothing", "0x1p-3"}), kExitRefused,
                "--smoothing: '0x1p-3' is not a number"},
        Hostile{"HexadecimalInACaseFile", [](const Scene& s) { writeText(s.here + "hex.toml", "Xf = 0x10\n"); },
                simulateWith({"--case", "{here}hex.toml"}), kExitRefused,
                "hex.toml line 1: the value of Xf is written in hexadecimal, octal or binary"},
        Hostile{"AMeasuredPressureOf1e308",
                [](const Scene& s) { writeText(s.here + "huge.csv", "0,5000\n0.5,4990\n1,1e308\n2,4980\n"); },
                {"fit", "{here}huge.csv", "--case", "{ex}case.toml", "--data", "{ex}", "--fit", "Xf", "-o", "{out}"},
                kExitRefused, "huge.csv line 3: column 2 holds 1e308 psi, beyond any measurement"},
        Hostile{"ACaseFileThatIsADirectory", [](const Scene& s) { fs::create_directory(s.here + "case.toml"); },
                simulateWith({"--case", "{here}case.toml"}), kExitRefused,
                "case.toml is a directory; the case file must be a regular file"},
        Hostile{"AnEmptyItemInTheFittedNames", nullptr, fitWith({"--fit", "Xf,,FcD"}), kExitRefused,
                "--fit: 'Xf,,FcD': item 2 is empty"},
        Hostile{"AnEmptyItemInTheValues", nullptr,
                {"sensitivity", "Xf", "--values", "1,,2", "--data", "{small}", "-o", "{out}"}, kExitRefused,
                "--values: '1,,2': item 2 is empty"},
        Hostile{"AScaleForAParameterNotFitted", nullptr, fitWith({"--scale", "FcD=log"}), kExitRefused,
                "--scale FcD=log: FcD is not fitted"},
        Hostile{"CheckAGridTwiceOver",
                [](const Scene& s) {
                    // The grid is written twice, so the second copy puts 201 × 201 = 40401 values
                    // past the grid's end, the count the message gives.
                    const std::string grid = readText(s.small + kGridName);
                    writeText(s.small + kGridName, grid + grid);
                },
                {"check", "{small}"}, kExitNotGood, "40401 more values follow the grid's 201 x 201"},
        Hostile{"CheckAGridWithHalfAMillionValuesInFront",
                [](const Scene& s) {
                    std::string front;
                    // 50000 lines of 10 values make 500000 values ahead of the real grid. The
                    // message is matched without its count.
                    for (int i = 0; i < 50000; ++i) front += "1 1 1 1 1 1 1 1 1 1\n";
                    writeText(s.small + kGridName, front + readText(s.small + kGridName));
                },
                {"check", "{small}"}, kExitNotGood, "more values follow the grid's 201 x 201"},

        // Unclear messages made clear.
        Hostile{"OutOfRangeWrittenAsPeopleWriteNumbers", nullptr, fitWith({"--confidence", "1e308"}), kExitRefused,
                "--confidence: 1e308 is out of range; give a number from 0.5 to 0.9999"},
        Hostile{"TextForANumberOption", nullptr, fitWith({"--confidence", "abc"}), kExitRefused,
                "--confidence: 'abc' is not a number"},
        Hostile{"CheckAControlFileThatIsADirectory",
                [](const Scene& s) {
                    fs::remove(s.small + kControlName);
                    // A directory stands where the control file should be.
                    fs::create_directory(s.small + kControlName);
                },
                {"check", "{small}"}, kExitNotGood, "e_Quenlor Input.dat: it is a directory"},
        Hostile{"CheckAnEmptyDirectoryName", nullptr, {"check", ""}, kExitRefused,
                "the data directory is named by an empty text"},
        Hostile{"AnEmptyCaseFileNameIsNotTakenForNone", nullptr, simulateWith({"--case", ""}), kExitRefused,
                "--case: an empty text names no file or folder"},
        Hostile{"AnEmptyDataDirectoryIsNotTakenForTheDefault", nullptr,
                {"simulate", "--data", "", "-o", "{out}"}, kExitRefused, "--data: an empty text names no file or folder"},
        Hostile{"ANameGivenTwiceIsBlamedOnItsSecondLine",
                [](const Scene& s) { writeText(s.here + "twice.toml", "xf = 300\nk = 1\nXf = 200\n"); },
                simulateWith({"--case", "{here}twice.toml"}), kExitRefused,
                "twice.toml line 3: Xf names a value that line 1 has already set"},
        Hostile{"AMissingDataFileSaysWhy", nullptr,
                {"fit", "{here}falloff.csv", "--case", "{ex}case.toml", "--data", "{ex}", "--fit", "Xf", "-o", "{out}"},
                kExitRefused, "cannot read the gauge file {here}falloff.csv: it does not exist"},

        // The library's work is bounded: a field written too long.
        Hostile{"CheckSweepStepsWrittenTooLong",
                [](const Scene& s) { writeText(s.small + kControlName, sweepStepsControl("21474836")); },
                {"check", "{small}"}, kExitNotGood, "e_Quenlor Input.dat line 32"},
        Hostile{"SimulateSweepStepsWrittenTooLong",
                [](const Scene& s) { writeText(s.small + kControlName, sweepStepsControl("21474836")); },
                simulateWith({}), kExitRefused, "e_Quenlor Input.dat line 32"},

        // A file that cannot be written is the machine's failure: here the
        // process may write no file larger than 100 bytes, as on a full disk.
        Hostile{"AnOutputThatCannotBeWritten", nullptr, simulateWith({}), kExitFailed, "cannot write {out}/response.csv",
                Output::any, RunLimits{120, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A rerun into its own folder replaces its own files without a word; a
// refused input leaves an earlier run's files as they were.
TEST(HostileInput, ARerunReplacesItsOwnFilesAndARefusedOneTouchesNothing) {
    const Scene scene;
    // Paths are given directly here, since this test does not go through resolve.
    const std::vector<std::string> args = {"simulate", "--data", scene.small, "--no-plots", "-o", scene.out};
    ASSERT_EQ(runQuenlor(args).exitCode, kExitOk);
    // The second run writes into the folder the first made and must still succeed.
    ASSERT_EQ(runQuenlor(args).exitCode, kExitOk);
    // The table is kept from the second run, to compare after the refused one.
    const std::string table = readText(scene.out + "/response.csv");
    std::vector<std::string> bad = args;
    // phi=5 is a per cent where a fraction is due, the same refusal as in PorosityAsAPercentage.
    bad.insert(bad.end(), {"-p", "phi=5"});
    EXPECT_EQ(runQuenlor(bad).exitCode, kExitRefused);
    // The refused run left the table exactly as it was.
    EXPECT_EQ(readText(scene.out + "/response.csv"), table);
    // The earlier run's manifest is still present as well.
    EXPECT_TRUE(fs::exists(scene.out + "/" + kManifestName));
}

}  // namespace
}  // namespace quenlor
