// Case files: read once, with their sections, and refused with the file
// and line of each kind of mistake.
#include <gtest/gtest.h>

#include "errors.h"
#include "inputs/case_file.h"
#include "inputs/gather.h"
#include "support/library.h"

namespace quenlor {
namespace {

using namespace cli_testing;

ModelInputs applied(const std::string& path, CaseSections sections = CaseSections::inputs) {
    const auto catalogue = publishedCatalogue();
    ModelInputs in = defaultInputs(catalogue);
    applyCaseFile(readCaseFile(path, catalogue, sections), in);
    return in;
}

TEST(CaseFile, ReadsSectionsAndTopLevelNames) {
    const ScratchDirectory dir;
    writeText(dir + "case.toml",
              "# a case\n"
              "[parameters]\n"
              "Xf = 320\n"
              "\"Young's modulus\" = 1.5e6\n"
              "tclose = 0.02\n"
              "[layer]\n"
              "k = 0.25\n"
              "thickness = 35.0\n");
    const ModelInputs in = applied(dir + "case.toml");
    EXPECT_EQ(in.parameters[2], 320.0);
    EXPECT_EQ(in.parameters[10], 1.5e6);
    EXPECT_EQ(in.parameters[8], 0.02);
    EXPECT_EQ(in.layer[kPermeability], 0.25);
    EXPECT_EQ(in.layer[kThickness], 35.0);
    EXPECT_EQ(in.parameters[3], kDefaultCaseParameters[3]) << "names the file leaves out keep their values";

    writeText(dir + "flat.toml", "FcD = 3\nphi = 0.12\n");
    const ModelInputs flat = applied(dir + "flat.toml");
    EXPECT_EQ(flat.parameters[5], 3.0);
    EXPECT_EQ(flat.layer[kPorosity], 0.12);
}

TEST(CaseFile, TheCommandLineWinsOverTheFile) {
    const ScratchDirectory dir;
    writeText(dir + "case.toml", "Xf = 320\nk = 0.25\nh = 35\n");
    const auto catalogue = publishedCatalogue();
    const CaseFile caseFile = readCaseFile(dir + "case.toml", catalogue, CaseSections::inputs);
    const InputOptions options{"", {"permeability=0.5"}, {"Xf=250", "permeability=0.75"}};
    const ModelInputs in = gatherInputs(catalogue, caseFile, options);
    EXPECT_EQ(in.parameters[2], 250.0);
    EXPECT_EQ(in.layer[kPermeability], 0.75) << "-p comes after the layer options";
    EXPECT_EQ(in.layer[kThickness], 35.0);
}

TEST(CaseFile, NamesTheLineOfEachKindOfMistake) {
    const struct {
        const char* text;
        const char* expected;  // in the message
    } cases[] = {
        {"Xf = 300\nXq = 2\n", "line 2: unknown name 'Xq'"},
        {"[layer]\nXf = 300\n", "line 2: unknown layer value 'Xf'"},
        {"[parameters]\nk = 1\n", "line 2: unknown parameter 'k'"},
        {"Xf = 300\n\nhf1 = \"tall\"\n", "line 3: the value of hf1 is not a number"},
        {"[wells]\nXf = 1\n", "unknown section [wells]"},
        {"[injection]\nhours = 1\n", "unknown section [injection] (the sections are [parameters] and [layer])"},
        {"Xf = 300\nhf1 = 1..5\n", "line 2"},
        {"Xf 300\n", "line 1"},
        {"Xf = 300\n[parameters]\n\"Fracture Half Length\" = 250\n", "line 3: Fracture Half Length names a value"},
    };
    const ScratchDirectory dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeText(dir + "case.toml", c.text);
        try {
            applied(dir + "case.toml");
            ADD_FAILURE() << "accepted";
        } catch (const InputFileError& e) {
            EXPECT_TRUE(contains(e.what(), c.expected)) << e.what();
            EXPECT_TRUE(contains(e.what(), dir + "case.toml")) << e.what();
            EXPECT_FALSE(contains(e.what(), "\n")) << "one line: " << e.what();
        }
    }
    EXPECT_THROW(applied(dir + "missing.toml"), InputFileError);
}

TEST(CaseFile, TheInjectionSectionHoldsTheDurationAndTheRateAsQB) {
    const ScratchDirectory dir;
    writeText(dir + "ok.toml", "Xf = 300\n[injection]\nhours = 1.5\nrate = 900\n");
    const CaseFile ok = readCaseFile(dir + "ok.toml", publishedCatalogue(), CaseSections::inputsAndInjection);
    EXPECT_EQ(ok.injectionHours, 1.5);
    EXPECT_EQ(ok.injectionRate, 900.0);
    EXPECT_EQ(applied(dir + "ok.toml", CaseSections::inputsAndInjection).layer[kRateFactor], 900.0);
    const struct {
        const char* text;
        const char* fragment;
    } bad[] = {
        {"[injection]\nminutes = 90\n", "line 2: unknown name 'minutes' in [injection]"},
        {"[injection]\nhours = -1\n", "the injection hours is -1; it must be above 0"},
        {"[injection]\nhours = \"two\"\n", "is not a number"},
        {"qB = 300\n[injection]\nrate = 900\n",
         "line 3: the injection rate and the layer's qB are the same value, which line 1 sets as well"},
        {"[layer]\nrateFactor = 300\n[injection]\nrate = 900\n", "which line 2 sets as well"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        writeText(dir + "bad.toml", c.text);
        try {
            readCaseFile(dir + "bad.toml", publishedCatalogue(), CaseSections::inputsAndInjection);
            ADD_FAILURE() << "accepted";
        } catch (const InputFileError& e) {
            EXPECT_TRUE(contains(e.what(), c.fragment)) << e.what();
        }
    }
}

TEST(CaseFile, NoPathReadsNothing) {
    const CaseFile none = readCaseFile("", publishedCatalogue(), CaseSections::inputsAndInjection);
    EXPECT_TRUE(none.values.empty());
    EXPECT_FALSE(none.injectionHours);
    EXPECT_FALSE(none.injectionRate);
}

}  // namespace
}  // namespace quenlor
