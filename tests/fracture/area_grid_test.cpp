// The section areas interpolated on a grid of net pressures, against the
// areas evaluated one by one and a slope by central differences over
// steps far larger than the evaluated areas' own roughness.
#include "fracture/area_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fracture/section_area.h"

namespace quenlor {
namespace {

constexpr double kAreaFloor = 0.001;
// Largest differences measured over 4000 net pressures for each case
// below: 9.2e-9 of the closure-start area and 3.3e-6 of the closure-start
// slope.
constexpr double kAreaTolerance = 2e-8;
constexpr double kSlopeTolerance = 1e-5;
// The reference slope's steps: a five-point central difference over
// +-5e-4 and +-1e-3 (its truncation error below 1e-10 of the slope here;
// the areas' steps of about 1e-9 of themselves move it by about 1e-6).
constexpr double kReferenceStep = 5e-4;

struct GridCase {
    const char* name;
    double contrastRatio;        // S1/S2
    double equilibrium1;         // the tip-1 equilibrium pressure over S1
    double closureStart;         // the closure-start net pressure over S2, the grid's high end
    double interpolatedAtLeast;  // share of the points the grid interpolates
};

// Groups of the set-ups of catalogue cases (the DFIT-scale test, the
// shipped defaults, unequal contrasts and heights); the pinned tip's
// branch begins inside the range of the asymmetric ones, and in "mostlyHeld"
// the interfaces are held at their clamp over half the range.
const GridCase kGridCases[] = {
    {"dfitScale", 1.0, 0.372858997, 0.372858997, 0.95},   {"shippedDefaults", 1.0, 0.535440946, 0.535440946, 0.95},
    {"weakerBarrier1", 0.3, 0.39731, 0.36553, 0.9},       {"weakerBarrier2", 0.2, 0.41477, 0.36448, 0.9},
    {"tallFracture", 1.0, 0.92021, 0.92021, 0.95},        {"unequalHeights", 0.5, 0.93957, 0.19145, 0.9},
    {"barelyInTheBarriers", 1.0, 0.17714, 0.17714, 0.95}, {"mostlyHeld", 0.25, 0.76056, 0.03321, 0.4},
};

class AreaGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(AreaGrid, InterpolatesTheEvaluatedAreasAndTheirSlope) {
    const GridCase& k = GetParam();
    auto s = std::make_unique<ModelState>();
    s->derived.stressContrastRatio = k.contrastRatio;
    s->derived.equilibriumPressureRatio1 = k.equilibrium1;
    resetAreaGrid(s->areaGrid);
    const double high = k.closureStart;
    auto slopeAt = [&s](double p, bool& oneBranch) {
        const double h = kReferenceStep;
        unsigned b[4];
        const double a1 = fractureSectionArea(*s, p + h, &b[0]);
        const double a2 = fractureSectionArea(*s, p - h, &b[1]);
        const double a3 = fractureSectionArea(*s, p + 2 * h, &b[2]);
        const double a4 = fractureSectionArea(*s, p - 2 * h, &b[3]);
        oneBranch = b[0] == b[1] && b[1] == b[2] && b[2] == b[3];
        return (8.0 * (a1 - a2) - (a3 - a4)) / (12.0 * h);
    };
    bool startOnOneBranch = false;
    const double startArea = fractureSectionArea(*s, high);
    const double startSlope = slopeAt(high - 2 * kReferenceStep, startOnOneBranch);
    const int points = 2000;
    int interpolated = 0, compared = 0;
    for (int i = 0; i < points; ++i) {
        const double p = kAreaFloor + (high - kAreaFloor) * (i + 0.5) / points;
        AreaAndSlope at{};
        if (!interpolateAreaAndSlope(*s, p, kAreaFloor, high, at)) continue;
        ++interpolated;
        EXPECT_NEAR(at.area, fractureSectionArea(*s, p), kAreaTolerance * startArea) << "pn " << p;
        bool oneBranch = false;
        const double reference = slopeAt(p, oneBranch);
        if (!oneBranch || p - 2 * kReferenceStep < kAreaFloor || p + 2 * kReferenceStep > high) continue;
        ++compared;
        EXPECT_NEAR(at.slope, reference, kSlopeTolerance * std::fabs(startSlope)) << "pn " << p;
    }
    EXPECT_GE(interpolated, k.interpolatedAtLeast * points);
    EXPECT_GE(compared, interpolated / 2);
}

INSTANTIATE_TEST_SUITE_P(CatalogueGroups, AreaGrid, ::testing::ValuesIn(kGridCases),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST(AreaGridLayout, AShortRangeOrAPressureOutsideItIsEvaluatedDirectly) {
    auto s = std::make_unique<ModelState>();
    s->derived.stressContrastRatio = 1.0;
    s->derived.equilibriumPressureRatio1 = 0.3;
    AreaAndSlope at{};
    resetAreaGrid(s->areaGrid);
    EXPECT_FALSE(interpolateAreaAndSlope(*s, 0.30002, 0.3, 0.30005, at));  // 5e-5 wide
    resetAreaGrid(s->areaGrid);
    EXPECT_TRUE(interpolateAreaAndSlope(*s, 0.2, kAreaFloor, 0.3, at));
    EXPECT_FALSE(interpolateAreaAndSlope(*s, 0.31, kAreaFloor, 0.3, at));
    EXPECT_FALSE(interpolateAreaAndSlope(*s, std::nan(""), kAreaFloor, 0.3, at));
}

TEST(AreaGridLayout, EvaluatesOnlyTheNodesAroundTheAskedPressures) {
    auto s = std::make_unique<ModelState>();
    s->derived.stressContrastRatio = 1.0;
    s->derived.equilibriumPressureRatio1 = 0.5;
    resetAreaGrid(s->areaGrid);
    AreaAndSlope at{};
    // Net pressures falling by 0.001 over 0.1 from the closure start: each new panel
    // adds about one node.
    for (int i = 0; i < 100; ++i) {
        const double p = 0.5 - 1e-3 * i;
        ASSERT_TRUE(interpolateAreaAndSlope(*s, p, kAreaFloor, 0.5, at)) << p;
    }
    int evaluated = 0;
    for (int i = 0; i <= s->areaGrid.panels; ++i) evaluated += s->areaGrid.branches[i] >= 0 ? 1 : 0;
    const double spacing = (0.5 - kAreaFloor) / s->areaGrid.panels;
    EXPECT_LE(spacing, kAreaGridSpacing);
    EXPECT_LE(evaluated, static_cast<int>(0.1 / spacing) + 8);
}

}  // namespace
}  // namespace quenlor
