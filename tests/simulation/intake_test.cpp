/*
 * Tests how the intake step takes the host's parameters and layer values into a model state and
 * decides whether to run. Each test gets a fresh heap-held state and its own scratch directory.
 * The directory text is set first, then give hands over the parameters and layer. A run happens
 * only when the control and grid files both sit under that directory. When a call does not run,
 * the earlier table stays as it was, even though the new parameters are still stored.
 */
#include "simulation/intake.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "model/catalogue.h"
#include "model/default_case.h"
#include "support/test_files.h"

namespace quenlor {
namespace {

using testing_support::controlFileText;
using testing_support::ScratchDirectory;
using testing_support::writeDefaultGrid;
using testing_support::writeText;

// Computed once and shared by every test, which copies it before changing entries.
const std::array<double, kParameterCount> kCatalogueDefaults = catalogueDefaults();
// Entries 1, 5 and 8 come back as thickness, viscosity and rate factor. Entries 3 and 4 are the
// ones a later test shows to leave a finished run untouched.
constexpr double kLayer[kLayerValueCount] = {0.1, 20.0, 0.3, 111.0, 222.0, 1.0, 1e-5, 0.1, 10.0};

class IntakeTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelState> state = std::make_unique<ModelState>();
    ScratchDirectory scratch;
    std::string dir = scratch.path();

    // The length is passed explicitly, so the text needs no terminator and a zero or negative
    // length blanks the directory.
    void setDirectory(const std::string& d) { setDataDirectory(*state, d.data(), static_cast<int>(d.size())); }
    // Problems found while taking the values in are printed to stderr; the layer defaults to
    // kLayer.
    void give(const double* p, const double (&l)[kLayerValueCount] = kLayer) {
        PrintFirstProblem stderrProblems(stderr);
        setActiveLayer(*state, p, l, stderrProblems);
    }
};

// Heights arrive as 10 and 20 with contrasts 30 and 10. They are stored with the taller height
// first, and each contrast moves with its own height, so height1 = 20 pairs with contrast 10.
TEST_F(IntakeTest, StoresOrdersAndDerivesWithoutData) {
    double p[kParameterCount];
    std::memcpy(p, kCatalogueDefaults.data(), sizeof p);
    p[3] = 10.0;  // height1
    p[4] = 20.0;  // height2
    p[6] = 30.0;  // stressContrast1
    p[7] = 10.0;  // stressContrast2
    p[10] = 130000.0;
    p[11] = 0.25;
    give(p);
    EXPECT_EQ(state->parameters.height1, 20.0);
    EXPECT_EQ(state->parameters.height2, 10.0);
    EXPECT_EQ(state->parameters.stressContrast1, 10.0);
    EXPECT_EQ(state->parameters.stressContrast2, 30.0);
    EXPECT_DOUBLE_EQ(state->effectiveCompressibility, 1e-5 + 3.0 * 0.5 / (130000.0 * 0.1));
    EXPECT_EQ(state->layer.thickness, 20.0);
    EXPECT_EQ(state->layer.viscosity, 1.0);
    EXPECT_EQ(state->layer.rateFactor, 10.0);
    EXPECT_EQ(state->table.count, 0);  // no data files: no run
}

// A 120-character directory keeps 100 characters, and the working path built from it keeps 80.
// Built file paths start from those 80 characters.
TEST_F(IntakeTest, DirectoryTextIsCutAtAHundredThenEightyAndBlankWhenEmpty) {
    setDataDirectory(*state, "ignored", 0);
    EXPECT_EQ(state->dllPath.trimmedLength(), 0);
    std::string longText(120, 'd');
    setDataDirectory(*state, longText.data(), 120);
    EXPECT_EQ(state->dllPath.trimmedLength(), 100);
    give(kCatalogueDefaults.data());
    EXPECT_EQ(state->workingPath.trimmedLength(), 80);
    char path[kFilePathLength + 1];
    buildDataFilePath(*state, kControlFileName, path);
    EXPECT_EQ(std::string(path), std::string(80, 'd') + "e_Quenlor Input.dat");
    setDataDirectory(*state, "abc", -4);
    EXPECT_EQ(state->dllPath.trimmedLength(), 0);
}

// The expected count is one origin row plus 12 steps for each of the 2 + 2 periods, which gives
// 49.
TEST_F(IntakeTest, RunsOnlyWhenBothFilesExistInTheDirectoryWithItsSeparator) {
    writeText(dir + kControlFileName, controlFileText(smallRunControls()));
    // Only the control file: no run.
    setDirectory(dir);
    give(kCatalogueDefaults.data());
    EXPECT_EQ(state->table.count, 0);
    writeDefaultGrid(dir);
    // Without the trailing separator the names run together: no run.
    setDirectory(dir.substr(0, dir.size() - 1));
    give(kCatalogueDefaults.data());
    EXPECT_EQ(state->table.count, 0);
    setDirectory(dir);
    give(kCatalogueDefaults.data());
    EXPECT_EQ(state->table.count, 1 + 12 * (2 + 2));
}

// Row numbering starts at 1, so value[count] is the last row.
TEST_F(IntakeTest, IgnoredLayerValuesAndTheTableOfAMissingFileRunStayPut) {
    writeText(dir + kControlFileName, controlFileText(smallRunControls()));
    writeDefaultGrid(dir);
    setDirectory(dir);
    give(kCatalogueDefaults.data());
    const int count = state->table.count;
    const double last = state->table.value[count];
    double other[kLayerValueCount];
    std::memcpy(other, kLayer, sizeof other);
    other[3] = -1e300;
    other[4] = NAN;
    give(kCatalogueDefaults.data(), other);
    EXPECT_EQ(state->table.count, count);
    EXPECT_EQ(state->table.value[count], last);
    // The grid file disappears: the rows of the last run stay.
    std::remove((dir + kGridFileName).c_str());
    double p[kParameterCount];
    std::memcpy(p, kCatalogueDefaults.data(), sizeof p);
    p[2] = 50.0;
    give(p);
    EXPECT_EQ(state->table.count, count);
    EXPECT_EQ(state->table.value[count], last);
    EXPECT_EQ(state->parameters.halfLength, 50.0);
}

}  // namespace
}  // namespace quenlor
