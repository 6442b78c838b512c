// The measured fall-off as the fit reads it: through the gauge reader,
// in the documented two-column format or with the units its header names,
// thinned to log-spaced points with the raw samples kept.
#include <gtest/gtest.h>

#include <cmath>

#include "errors.h"
#include "fit/measured.h"
#include "support/scratch.h"

namespace quenlor {
namespace {

using namespace cli_testing;

MeasuredOptions gauge(std::optional<double> shutIn = std::nullopt) {
    MeasuredOptions o;
    o.shutInPressure = shutIn;
    return o;
}

MeasuredOptions change() {
    MeasuredOptions o;
    o.column = PressureColumn::change;
    return o;
}

// Comments, a header, blanks around fields, the shut-in row as the
// reference, and an explicit shut-in pressure.
TEST(MeasuredFallOff, GaugePressuresBecomeTheChangeSinceShutIn) {
    const ScratchDirectory work;
    writeText(work + "a.csv", "# gauge\n\ntime,pressure,temperature\n0, 3000, 80\n 0.5 ,2990, 81\n1.5,2975.5,81\n");
    const MeasuredFallOff a = readMeasuredFallOff(work + "a.csv", gauge());
    EXPECT_EQ(a.shutInHours, (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(a.pressureChange, (std::vector<double>{10.0, 24.5}));
    EXPECT_EQ(a.rawLines, (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(a.shutInPressure, 3000.0);
    const MeasuredFallOff b = readMeasuredFallOff(work + "a.csv", gauge(3001.0));
    EXPECT_EQ(b.pressureChange, (std::vector<double>{11.0, 25.5}));
    const MeasuredFallOff c = readMeasuredFallOff(work + "a.csv", change());
    EXPECT_EQ(c.pressureChange, (std::vector<double>{2990.0, 2975.5}));
}

// The header's units are the file's: minutes and kPa are not read as
// hours and psi (1 psi = 6.894757293168361 kPa, exact by definition).
TEST(MeasuredFallOff, UnitsNamedInTheHeaderAreHonoured) {
    const ScratchDirectory work;
    writeText(work + "kpa.csv", "time (min),pressure (kPa)\n0,34473.786465841805\n30,34404.83889291\n90,34335.89132\n");
    const MeasuredFallOff m = readMeasuredFallOff(work + "kpa.csv", gauge());
    ASSERT_EQ(m.shutInHours.size(), 2u);
    EXPECT_DOUBLE_EQ(m.shutInHours[0], 0.5);
    EXPECT_DOUBLE_EQ(m.shutInHours[1], 1.5);
    EXPECT_NEAR(*m.shutInPressure, 5000.0, 1e-9);
    EXPECT_NEAR(m.pressureChange[0], 68.94757293168361 / 6.894757293168361, 1e-6);
}

// A spreadsheet's export: a byte-order mark does not cost the first row,
// semicolons with decimal commas are read, and an unquoted thousands
// separator in a comma-separated file is refused, not read as 4 psi.
TEST(MeasuredFallOff, SpreadsheetExportsAreReadOrRefusedNeverMisread) {
    const ScratchDirectory work;
    writeText(work + "bom.csv",
              "\xEF\xBB\xBF"
              "0;5000,5\n0,5;4990,25\n1;4985\n");
    const MeasuredFallOff m = readMeasuredFallOff(work + "bom.csv", gauge());
    EXPECT_EQ(*m.shutInPressure, 5000.5);
    EXPECT_EQ(m.pressureChange, (std::vector<double>{10.25, 15.5}));
    writeText(work + "thousands.csv", "0,4,957.40\n0.5,4,950.00\n");
    try {
        readMeasuredFallOff(work + "thousands.csv", gauge());
        ADD_FAILURE() << "an unquoted thousands separator was read";
    } catch (const InputFileError& e) {
        EXPECT_TRUE(contains(e.what(), "thousands separator must be quoted")) << e.what();
    }
}

// Samples that share a log-spaced bin are averaged; a sample alone in its
// bin stays as it is, and every raw sample is kept with its line.
TEST(MeasuredFallOff, DenseSamplesAreThinnedToLogSpacedMeans) {
    const ScratchDirectory work;
    std::string csv = "0,1000\n";
    const int n = 10000;
    for (int i = 1; i <= n; ++i) csv += std::to_string(0.001 * i) + "," + std::to_string(1000.0 - i) + "\n";
    writeText(work + "dense.csv", csv);
    MeasuredOptions o = gauge();
    o.pointsPerDecade = 10;
    const MeasuredFallOff m = readMeasuredFallOff(work + "dense.csv", o);
    EXPECT_EQ(m.rawHours.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(m.rawLines.front(), 2u);
    // Four decades (1e-3 to 10 h) at 10 per decade: at most 41 bins.
    EXPECT_LE(m.shutInHours.size(), 41u);
    EXPECT_GE(m.shutInHours.size(), 35u);
    std::size_t total = 0;
    for (std::size_t k = 0; k < m.samples.size(); ++k) {
        total += m.samples[k];
        // The change is 1000 dt in psi per hour: the mean of a bin lies on the line.
        EXPECT_NEAR(m.pressureChange[k], 1000.0 * m.shutInHours[k], 1e-6);
    }
    EXPECT_EQ(total, static_cast<std::size_t>(n));
    EXPECT_EQ(m.samples.front(), 1u);
    EXPECT_EQ(m.shutInHours.front(), 0.001);
}

TEST(MeasuredFallOff, EachKindOfMistakeNamesItsLine) {
    const struct {
        const char* what;
        const char* csv;
        MeasuredOptions options;
        const char* fragment;
    } cases[] = {
        {"text in the data", "0.5,10\n1.0,abc\n2.0,30\n", change(), "line 2: column 2: 'abc' is not a number"},
        {"text as a time", "0.5,10\n1.O,20\n2.0,30\n", change(), "line 2: column 1: '1.O' is not a number"},
        {"unsorted times", "0.5,10\n2.0,20\n1.0,30\n", change(), "line 3: the time goes back before that of line 2"},
        {"a repeated time", "0.5,10\n1.0,20\n1.0,30\n", change(), "line 3: the time repeats that of line 2"},
        {"a negative time", "-0.5,10\n1.0,20\n", change(), "line 1: the time -0.5 h is negative"},
        {"one field", "0.5,10\n1.0\n", change(), "line 2: it has 1 fields where at least 2 are needed"},
        {"no shut-in row for gauge pressures", "0.5,10\n1.0,20\n", gauge(),
         "no row at time 0 for the shut-in pressure"},
        {"only the shut-in row", "time,p\n0,3000\n", gauge(), "fewer than two usable rows"},
        {"a pressure beyond any gauge", "0,5000\n0.5,1e308\n", gauge(), "line 2: column 2 holds 1e308 psi"},
        {"a whole test read as a fall-off", "t (s),p (psi),q (bbl/min)\n0,5000,0\n1,5100,5\n2,5200,5\n3,5000,0\n",
         gauge(), "line 3: the rate column shows pumping, so the file holds the injection; give --whole-test"},
    };
    const ScratchDirectory work;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(work + "data.csv", c.csv);
        try {
            readMeasuredFallOff(work + "data.csv", c.options);
            ADD_FAILURE() << "accepted";
        } catch (const InputFileError& e) {
            EXPECT_TRUE(contains(e.what(), c.fragment)) << e.what();
            EXPECT_TRUE(contains(e.what(), work + "data.csv")) << e.what();
        }
    }
    EXPECT_THROW(readMeasuredFallOff(work + "missing.csv", change()), InputFileError);
}

}  // namespace
}  // namespace quenlor
