// The marched shut-in: injection at unit rate, then shut-in, with the
// fracture's storage convolved in time.
//
// References: the constant-storage injection and shut-in superposed here
// from inversions of the flow solution (the march takes it from a table of
// its own), the same run with finer steps, and Nolte's G-function computed
// here from its closed form.
#include "simulation/shut_in_march.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flow/stehfest_inversion.h"
#include "model/catalogue.h"
#include "model/default_case.h"
#include "model/model.h"
#include "simulation/intake.h"
#include "state/evaluation_probe.h"
#include "support/dfit_scale_test.h"
#include "support/earlier_default.h"
#include "support/test_files.h"

namespace quenlor {
namespace {

// Rounding of the superposition against the pressure at shut-in. The
// march takes t - T as (n - S) h, the test as n h - T; the Stehfest
// weights (up to 8e6 for 12 terms) turn that last-bit difference into
// about 1e-11 of the unit-rate response, which late in the fall-off is
// about a thousand times the shut-in pressure and cancels in the
// difference. Measured: 8.4e-9 at most over the 977 rows.
constexpr double kSuperpositionTolerance = 2e-8;
// A rise after shut-in smaller than this fraction of the shut-in pressure
// is rounding: where the fall-off is flat (no leak-off to speak of) the
// differenced inversions wander by about 1e-8 of it.
constexpr double kRoundingRise = 1e-7;

using testing_support::dfitScaleTest;
using testing_support::PhysicalTest;

// A model state whose runs march the shut-in with controls held in memory,
// and the grid file in a scratch directory removed at the end.
class MarchedRun {
public:
    MarchedRun() {
        state_->marchedShutIn = true;
        testing_support::writeDefaultGrid(dir_);
        setDataDirectory(*state_, dir_.data(), static_cast<int>(dir_.size()));
    }
    MarchedRun(const MarchedRun&) = delete;
    MarchedRun& operator=(const MarchedRun&) = delete;

    RunStatus run(const PhysicalTest& test, const ControlRecord& controls) {
        state_->heldControls = controls;
        state_->controlsHeld = true;
        FirstProblem problems;
        const RunStatus status = setActiveLayer(*state_, test.parameters, test.layer, problems);
        problem_ = problems.count() > 0 ? problems.first().message : "";
        return status;
    }
    const ModelState& state() const { return *state_; }
    ModelState& state() { return *state_; }
    const ResponseTable& table() const { return state_->table; }
    const std::string& problem() const { return problem_; }

private:
    std::unique_ptr<ModelState> state_ = std::make_unique<ModelState>();
    testing_support::ScratchDirectory scratch_;
    std::string dir_ = scratch_.path();
    std::string problem_;
};

// The open fracture's storage with the wellbore's, as the host's marches
// give it to an open fracture under closure model 5.
double openStorageOfModelFive(const ModelState& s) {
    return (1.0 + s.control.fractureStorageFactor) * s.derived.dimensionlessWellboreStorage +
           s.derived.dimensionlessFractureStorage;
}

// Injection at unit rate for the control file's duration, then shut-in,
// with constant storage c: the superposition of two inversions.
double superposedConstantStorage(const ModelState& s, double c, double t) {
    StehfestTable table{};
    std::int32_t claimed = 0;
    const double duration = s.control.injectionDuration;
    auto response = [&](double x) {
        return invertLaplace(s.laplace, s.control.stehfestTerms, x, c, table, claimed).storagePressure;
    };
    return t > duration ? response(t) - response(t - duration) : response(t);
}

int shutInRow(const ControlRecord& c) { return 1 + c.stepsPerInjection; }

TEST(MarchedShutIn, WithClosureAfterTheDataEqualsTheConstantStorageSuperposition) {
    PhysicalTest test = dfitScaleTest();
    test.parameters[8] = 1e4;  // hours: closure long after the fall-off's 100 hours
    MarchedRun r;
    const ControlRecord c = test.controls(8, 5);
    ASSERT_EQ(r.run(test, c), RunStatus::ran) << r.problem();
    const ResponseTable& t = r.table();
    ASSERT_EQ(t.count, 1 + 8 * (2 + c.falloffPeriods));
    const double atShutIn = t.value[shutInRow(c)];
    const double storage = openStorageOfModelFive(r.state());
    for (int i = 2; i <= t.count; ++i)
        EXPECT_NEAR(t.value[i], superposedConstantStorage(r.state(), storage, t.time[i]),
                    kSuperpositionTolerance * atShutIn)
            << "row " << i;
}

TEST(MarchedShutIn, BeforeClosureEqualsTheConstantStorageSuperposition) {
    const PhysicalTest test = dfitScaleTest();
    MarchedRun r;
    const ControlRecord c = test.controls(8, 5);
    ASSERT_EQ(r.run(test, c), RunStatus::ran) << r.problem();
    const ResponseTable& t = r.table();
    const double closure = r.state().derived.dimensionlessClosureTime;
    const double atShutIn = t.value[shutInRow(c)];
    const double storage = openStorageOfModelFive(r.state());
    int compared = 0;
    for (int i = 2; i <= t.count && t.time[i] <= closure; ++i, ++compared)
        EXPECT_NEAR(t.value[i], superposedConstantStorage(r.state(), storage, t.time[i]),
                    kSuperpositionTolerance * atShutIn)
            << "row " << i;
    EXPECT_GT(compared, 2 * c.stepsPerInjection);  // the closure comes well after shut-in
    // After closure the fracture's storage falls: the pressure falls faster.
    const int last = t.count;
    EXPECT_LT(t.value[last], superposedConstantStorage(r.state(), storage, t.time[last]));
}

TEST(MarchedShutIn, WithConstantStorageTheInjectionRowsAreTheHostRows) {
    const PhysicalTest test = dfitScaleTest();
    const ControlRecord c = test.controls(8, 0);
    MarchedRun marched;
    ASSERT_EQ(marched.run(test, c), RunStatus::ran) << marched.problem();
    MarchedRun host;
    host.state().marchedShutIn = false;
    ASSERT_EQ(host.run(test, c), RunStatus::ran) << host.problem();
    ASSERT_EQ(marched.table().count, host.table().count);
    // The host adds the step up, the march multiplies it: the times agree
    // to rounding, and so do the injection rows (the solution with the
    // fracture's storage at those times).
    for (int i = 2; i <= marched.table().count; ++i)
        EXPECT_NEAR(marched.table().time[i], host.table().time[i], 1e-12 * host.table().time[i]) << i;
    for (int i = 2; i <= shutInRow(c); ++i)
        EXPECT_NEAR(marched.table().value[i], host.table().value[i], 1e-9 * host.table().value[i]) << i;
}

struct FallOffCase {
    const char* name;
    int closureModel;
    double closedFractureCompliance;
    int parameter;  // catalogue index 1..12 to change, 0 for none
    double value;
    int layerValue;  // host layer value 1..9 to change, 0 for none
    double layerSetting;
};

// The DFIT-scale test with one value taken towards an end of the
// catalogue's range (or of a plausible layer), under each closure model.
const FallOffCase kFallOffCases[] = {
    {"dfit", 5, -20.0, 0, 0.0, 0, 0.0},
    {"closedValueZero", 5, 0.0, 0, 0.0, 0, 0.0},
    {"areaOnly", 5, -5.0, 0, 0.0, 0, 0.0},
    {"closureByTime", 1, -20.0, 0, 0.0, 0, 0.0},
    {"smallWellbore", 5, -20.0, 1, 0.1, 0, 0.0},
    {"largeWellbore", 5, -20.0, 1, 3000.0, 0, 0.0},
    {"faceSkin", 5, -20.0, 2, 20.0, 0, 0.0},
    {"shortFracture", 5, -20.0, 3, 5.0, 0, 0.0},
    {"longFracture", 5, -20.0, 3, 1000.0, 0, 0.0},
    {"lowConductivity", 5, -20.0, 6, 0.2, 0, 0.0},
    {"highConductivity", 5, -20.0, 6, 1e4, 0, 0.0},
    {"noContrast", 5, -20.0, 8, 0.0, 0, 0.0},
    {"largeContrast", 5, -20.0, 8, 2e4, 0, 0.0},
    {"closureAtTheStart", 5, -20.0, 9, 0.0, 0, 0.0},
    {"closureDuringInjection", 5, -20.0, 9, 0.05, 0, 0.0},
    {"earlyClosureSharpRamp", 5, -20.0, 9, 0.2, 9, 200.0},
    {"softRock", 5, -20.0, 11, 1e4, 0, 0.0},
    {"stiffRock", 5, -20.0, 11, 1e7, 0, 0.0},
    {"highPoisson", 5, -20.0, 12, 0.45, 0, 0.0},
    {"permeable", 5, -20.0, 0, 0.0, 1, 10.0},
    {"thinLayer", 5, -20.0, 0, 0.0, 2, 10.0},
};

class FallOff : public ::testing::TestWithParam<FallOffCase> {};

PhysicalTest testOf(const FallOffCase& k) {
    PhysicalTest test = dfitScaleTest();
    if (k.parameter > 0) test.parameters[k.parameter - 1] = k.value;
    if (k.layerValue > 0) test.layer[k.layerValue - 1] = k.layerSetting;
    return test;
}

ControlRecord controlsOf(const FallOffCase& k, const PhysicalTest& test, int stepsPerInjection) {
    ControlRecord c = test.controls(stepsPerInjection, k.closureModel);
    c.closedFractureCompliance = k.closedFractureCompliance;
    return c;
}

TEST_P(FallOff, PressureNeverRisesAfterShutIn) {
    const PhysicalTest test = testOf(GetParam());
    const ControlRecord c = controlsOf(GetParam(), test, 8);
    MarchedRun r;
    ASSERT_EQ(r.run(test, c), RunStatus::ran) << r.problem();
    const ResponseTable& t = r.table();
    const int shutIn = shutInRow(c);
    const double atShutIn = t.value[shutIn];
    ASSERT_GT(atShutIn, 0.0);
    for (int i = 3; i <= shutIn; ++i) EXPECT_GT(t.value[i], t.value[i - 1]) << "injection row " << i;
    for (int i = shutIn + 1; i <= t.count; ++i) {
        ASSERT_TRUE(std::isfinite(t.value[i])) << i;
        EXPECT_LE(t.value[i], t.value[i - 1] + kRoundingRise * atShutIn) << "row " << i << ", t " << t.time[i];
        EXPECT_GE(t.value[i], -kRoundingRise * atShutIn) << "row " << i;
    }
}

// The storage's section areas interpolated on a grid of net pressures
// (fracture/area_grid.h) against every one evaluated: the largest change of
// a row measured on these cases with 4, 8 and 16 steps per injection is
// 6.9e-8 of the shut-in pressure, where refining from 8 to 16 steps changes
// rows by up to 4.4e-4 (docs/model.md has the table).
constexpr double kAreaInterpolationTolerance = 1e-6;

TEST_P(FallOff, InterpolatedSectionAreasMoveNoRowBeyondTheirTolerance) {
    const PhysicalTest test = testOf(GetParam());
    const ControlRecord c = controlsOf(GetParam(), test, 8);
    MarchedRun interpolated;
    ASSERT_EQ(interpolated.run(test, c), RunStatus::ran) << interpolated.problem();
    MarchedRun evaluated;
    evaluated.state().marchedAreasEvaluated = true;
    ASSERT_EQ(evaluated.run(test, c), RunStatus::ran) << evaluated.problem();
    const ResponseTable& a = interpolated.table();
    const ResponseTable& b = evaluated.table();
    ASSERT_EQ(a.count, b.count);
    const double atShutIn = b.value[shutInRow(c)];
    for (int i = 2; i <= a.count; ++i) {
        ASSERT_EQ(a.time[i], b.time[i]) << i;
        EXPECT_NEAR(a.value[i], b.value[i], kAreaInterpolationTolerance * atShutIn) << "row " << i;
    }
}

// Counts the section areas a run evaluates.
class AreaCounter final : public EvaluationProbe {
public:
    void sectionArea(double, double, double) override { ++areas; }
    void inversion(double, const LaplaceSolutionParameters&, int, double) override {}
    void power(double, double) override {}
    void historySum(int, bool) override {}
    long areas = 0;
};

TEST(MarchedShutIn, EvaluatesTheSectionAreasOfAGridRatherThanOfEveryInterval) {
    const PhysicalTest test = dfitScaleTest();
    const ControlRecord c = test.controls(8, 5);
    long counted[2] = {0, 0};
    for (bool evaluated : {false, true}) {
        MarchedRun r;
        AreaCounter counter;
        r.state().probe = &counter;
        r.state().marchedAreasEvaluated = evaluated;
        ASSERT_EQ(r.run(test, c), RunStatus::ran) << r.problem();
        r.state().probe = nullptr;
        counted[evaluated ? 1 : 0] = counter.areas;
    }
    // Three areas per interval after closure (about 880 intervals), against
    // one per node over the net pressures the fall-off reaches (0.373 down
    // to 0.143, nodes 0.0025 apart).
    EXPECT_GT(counted[1], 2000);
    EXPECT_LT(counted[0], 150);
}

INSTANTIATE_TEST_SUITE_P(CatalogueRanges, FallOff, ::testing::ValuesIn(kFallOffCases),
                         [](const ::testing::TestParamInfo<FallOffCase>& info) { return info.param.name; });

// The rows of a coarse run against the run with twice the steps per
// injection at the coarse times (every other equal-step row of the finer
// run has the coarse run's time; the tail is compared at its last row,
// where both end), relative to the shut-in pressure.
double largestChange(const ResponseTable& coarse, const ResponseTable& fine, const ControlRecord& c) {
    const int equalRows = c.stepsPerInjection * (1 + c.falloffPeriods);
    const double atShutIn = coarse.value[shutInRow(c)];
    double largest = std::fabs(coarse.value[coarse.count] - fine.value[fine.count]);
    for (int n = 1; n <= equalRows; ++n)
        largest = std::max(largest, std::fabs(coarse.value[1 + n] - fine.value[1 + 2 * n]));
    return largest / atShutIn;
}

// A permeable layer, a small fracture in soft rock and a low rate: the
// pressure rises far above the (floored) stress contrast, and after
// closure the fracture's storage falls to 0.2 % of its open value within
// one step of T/8.
PhysicalTest fullClosureTest() {
    return {{28.0, 0.08, 88.0, 17.6, 1.7, 3.3, 86.0, 117.0, 1.0, 1e-5, 75000.0, 0.42},
            {9.0, 22.0, 0.3, 0.0, 0.0, 0.96, 8.2e-6, 0.043, 1372.0},
            0.44,
            37.0};
}

// The change from 16 to 32 steps per injection, of the shut-in pressure.
constexpr double kRefinedChange = 1e-2;

struct RefinementCase {
    const char* name;
    PhysicalTest (*test)();
    int closureModel;
    // Whether every refinement at least halves the change. Where the
    // storage collapses within a fall of the pressure far shorter than a
    // step, the first closed interval's one storage value depends on how
    // the step meets the collapse until the steps resolve it: the changes
    // then only shrink in the end.
    bool smooth;
};

const RefinementCase kRefinementCases[] = {
    {"dfit", dfitScaleTest, 5, true},
    {"fullClosureWithinAStep", fullClosureTest, 5, false},
    {"closureByTime", dfitScaleTest, 1, true},
};

class Refinement : public ::testing::TestWithParam<RefinementCase> {};

TEST_P(Refinement, ChangesLessAsTheStepsAreRefined) {
    const RefinementCase& k = GetParam();
    const PhysicalTest test = k.test();
    std::vector<double> changes;
    auto previous = std::make_unique<MarchedRun>();
    ControlRecord coarse = test.controls(4, k.closureModel);
    ASSERT_EQ(previous->run(test, coarse), RunStatus::ran) << previous->problem();
    for (int steps = 8; steps <= 32; steps *= 2) {
        auto finer = std::make_unique<MarchedRun>();
        ControlRecord fine = coarse;
        fine.stepsPerInjection = steps;
        ASSERT_EQ(finer->run(test, fine), RunStatus::ran) << finer->problem();
        changes.push_back(largestChange(previous->table(), finer->table(), coarse));
        coarse = fine;
        previous = std::move(finer);
    }
    ASSERT_EQ(changes.size(), 3u);
    const std::string all =
        std::to_string(changes[0]) + " " + std::to_string(changes[1]) + " " + std::to_string(changes[2]);
    if (k.smooth) {
        EXPECT_LT(2.0 * changes[1], changes[0]) << all;
        EXPECT_LT(2.0 * changes[2], changes[1]) << all;
    }
    EXPECT_LT(changes[2], changes[0]) << all;
    EXPECT_LT(changes[2], kRefinedChange) << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, Refinement, ::testing::ValuesIn(kRefinementCases),
                         [](const ::testing::TestParamInfo<RefinementCase>& info) { return info.param.name; });

TEST(MarchedShutIn, IsAModeOfTheModelObjectThatMarchesOnePass) {
    const PhysicalTest test = dfitScaleTest();
    const testing_support::ScratchDirectory scratch;
    const std::string& dir = scratch.path();
    testing_support::writeDefaultGrid(dir);
    {
        Model model;
        model.printProblems(false);
        EXPECT_EQ(model.runMode(), RunMode::unitRate);
        model.setRunMode(RunMode::marchedShutIn);
        model.setDataDirectory(dir);
        ControlRecord c = test.controls(8, 5);
        model.holdControls(c);
        EXPECT_EQ(model.setActiveLayer(test.parameters, test.layer), RunResult::ran);
        EXPECT_EQ(model.summary().mode, RunMode::marchedShutIn);
        EXPECT_EQ(model.summary().rows, 1 + 8 * (2 + c.falloffPeriods));
        EXPECT_TRUE(model.checkControls(c).empty());

        c.passCount = 2;
        model.holdControls(c);
        EXPECT_EQ(model.setActiveLayer(test.parameters, test.layer), RunResult::controlsRejected);
        EXPECT_EQ(model.lastProblem().line, 31);  // passCount
        EXPECT_EQ(model.summary().rows, 1);
        const std::vector<ModelProblem> problems = model.checkControls(c);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 31);

        // The host's view accepts several passes.
        model.setRunMode(RunMode::unitRate);
        EXPECT_TRUE(model.checkControls(c).empty());
        EXPECT_EQ(model.setActiveLayer(test.parameters, test.layer), RunResult::ran);
        EXPECT_EQ(model.summary().mode, RunMode::unitRate);
    }
}

// The earlier default data (a long, storage-dominated run of 2017 rows,
// closure soon after shut-in) with the catalogue's defaults and its layer.
TEST(MarchedShutIn, OnTheEarlierDefaultsFallsAfterShutIn) {
    Model model;
    model.setRunMode(RunMode::marchedShutIn);
    model.setDataDirectory(testing_support::earlierDefaultDirectory());
    ASSERT_EQ(model.setActiveLayer(catalogueDefaults().data(), testing_support::kEarlierDefaultLayer), RunResult::ran);
    const std::span<const double> v = model.rowValues();
    const int shutIn = model.controls().stepsPerInjection;  // 0-based row of the shut-in
    ASSERT_EQ(static_cast<int>(v.size()), model.summary().rows);
    for (int i = 2; i <= shutIn; ++i) EXPECT_GT(v[i], v[i - 1]) << "injection row " << i + 1;
    for (std::size_t i = shutIn + 1; i < v.size(); ++i) {
        EXPECT_LE(v[i], v[i - 1] + kRoundingRise * v[shutIn]) << "row " << i + 1;
        EXPECT_GT(v[i], 0.0) << "row " << i + 1;
    }
}

// Nolte's G-function for a fracture whose area grew linearly during the
// injection (alpha = 1), at dt/T: (4/pi) [g(dtD) - 4/3] with
// g = (4/3) [(1 + dtD)^1.5 - dtD^1.5].
double nolteG(double dtD) {
    const double g = 4.0 / 3.0 * (std::pow(1.0 + dtD, 1.5) - std::pow(dtD, 1.5));
    return 4.0 / std::acos(-1.0) * (g - 4.0 / 3.0);
}

// A tangent pick: the line through the origin that touches G |dp/dG| from
// above has the slope of the largest |dp/dG| (by central differences over
// the equal-step rows after shut-in); the pick is the row where it
// touches, past which the curve falls away below the line. pressure(i) is
// the pressure of row i.
double rowG(const ResponseTable& t, const ControlRecord& c, int row) {
    return nolteG((t.time[row] - c.injectionDuration) / c.injectionDuration);
}

template <class Pressure>
int tangentPick(const ResponseTable& t, const ControlRecord& c, Pressure pressure) {
    const int lastEqual = 1 + c.stepsPerInjection * (1 + c.falloffPeriods);
    double steepest = 0.0;
    int pick = 0;
    for (int i = shutInRow(c) + 2; i < lastEqual; ++i) {
        const double decline = -(pressure(i + 1) - pressure(i - 1)) / (rowG(t, c, i + 1) - rowG(t, c, i - 1));
        if (decline > steepest) {
            steepest = decline;
            pick = i;
        }
    }
    return pick;
}

class TangentPick : public ::testing::TestWithParam<double> {};

// Where a tangent pick lands against the model's closure. The model's
// leak-off is the flow solution with the fracture's storage, not a
// constant-area fracture leaking as 1/sqrt(t): with constant storage
// G dp/dG already bends away from its tangent (the pick of the constant-
// storage fall-off). Closure takes storage away and steepens the decline
// after it, so a closure before that tangent point moves the pick later,
// past the closure; a later closure leaves the tangent where it was.
TEST_P(TangentPick, LandsPastTheClosureOrAtTheConstantStorageTangent) {
    PhysicalTest test = dfitScaleTest();
    test.parameters[8] = GetParam();
    MarchedRun r;
    const ControlRecord c = test.controls(8, 5);
    ASSERT_EQ(r.run(test, c), RunStatus::ran) << r.problem();
    const ResponseTable& t = r.table();
    const double storage = openStorageOfModelFive(r.state());
    const int marched = tangentPick(t, c, [&](int i) { return t.value[i]; });
    const int constant =
        tangentPick(t, c, [&](int i) { return superposedConstantStorage(r.state(), storage, t.time[i]); });
    const double duration = c.injectionDuration;
    const double closure = nolteG((r.state().derived.dimensionlessClosureTime - duration) / duration);
    const std::string picks = "closure at G " + std::to_string(closure) + ", pick at G " +
                              std::to_string(rowG(t, c, marched)) + ", constant storage's at G " +
                              std::to_string(rowG(t, c, constant));
    if (closure < rowG(t, c, constant)) {
        EXPECT_GT(marched, constant) << picks;
        EXPECT_GT(rowG(t, c, marched), closure) << picks;
    } else {
        EXPECT_LE(std::abs(marched - constant), 1) << picks;
    }
}

// Closure 0.1, 0.3, 1 and 3 hours after the start of a 5-minute injection
// (G 0.38, 2.8, 6.9 and 13.5).
INSTANTIATE_TEST_SUITE_P(ClosureHours, TangentPick, ::testing::Values(0.1, 0.3, 1.0, 3.0));

}  // namespace
}  // namespace quenlor
