// The shipped default data with the documented default case (its
// parameters and layer, model/default_case.h), through the model object;
// and what a host sees on the same files with the catalogue's defaults.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "model/catalogue.h"
#include "model/default_case.h"
#include "model/model.h"

namespace quenlor {
namespace {

const std::string kDataDirectory = std::string(QUENLOR_SOURCE_DIR) + "/data/";
// A flat fall-off may wobble by rounding: the marched pressure may rise by
// this part of the shut-in pressure without rising.
constexpr double kRoundingRise = 1e-7;

std::array<double, kCatalogueSize> defaultCase() {
    std::array<double, kCatalogueSize> p{};
    for (int i = 0; i < kCatalogueSize; ++i) p[static_cast<std::size_t>(i)] = kDefaultCaseParameters[i];
    return p;
}

void runDefaults(Model& model, const std::array<double, kCatalogueSize>& parameters) {
    model.setDataDirectory(kDataDirectory);
    ASSERT_EQ(model.setActiveLayer(parameters.data(), kDefaultLayerValues), RunResult::ran);
}

TEST(DefaultData, GivesTheDefaultCaseAWholeResponseWithClosureInsideTheEqualSteps) {
    Model model;
    runDefaults(model, defaultCase());
    const ControlRecord c = model.controls();
    EXPECT_EQ(c.passCount, 1);
    EXPECT_EQ(c.timeSpacingMode, kEqualStepsCode);
    EXPECT_EQ(c.closureModel, kClosureByPressureCode);
    EXPECT_LT(c.closedFractureCompliance, -10.0);
    EXPECT_EQ(c.stehfestTerms, 12);
    EXPECT_EQ(c.stehfestTermsCached, 12);  // built during the run from a file value of 0

    const RunSummary summary = model.summary();
    const auto values = model.rowValues();
    const auto times = model.rowTimes();
    ASSERT_EQ(summary.rows, 1 + c.stepsPerInjection * (2 + c.falloffPeriods));
    ASSERT_EQ(static_cast<int>(values.size()), summary.rows);
    EXPECT_TRUE(summary.fullResponse);
    // The unit-rate response rises through the equal steps (the tail's
    // first row scales one earlier interval and may fall back a little).
    for (int i = 2; i < summary.firstTailRow - 1; ++i) {
        ASSERT_TRUE(std::isfinite(values[static_cast<std::size_t>(i)])) << "row " << i + 1;
        ASSERT_GT(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i - 1)]) << "row " << i + 1;
    }
    // Closure after shut-in and before the last equal step.
    EXPECT_GT(summary.closureTime, c.injectionDuration);
    EXPECT_LT(summary.closureTime, summary.tailStartTime);
    EXPECT_EQ(summary.tailStartTime, times[static_cast<std::size_t>(summary.firstTailRow - 2)]);
}

// The default case's test, marched: the pressure rises while it injects,
// and its fall-off never rises after shut-in.
TEST(DefaultData, TheDefaultCasesFallOffNeverRisesAfterShutIn) {
    Model model;
    model.setRunMode(RunMode::marchedShutIn);
    runDefaults(model, defaultCase());
    const auto v = model.rowValues();
    const int shutIn = model.controls().stepsPerInjection;  // 0-based row of the shut-in
    ASSERT_EQ(static_cast<int>(v.size()), model.summary().rows);
    for (int i = 2; i <= shutIn; ++i) EXPECT_GT(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i - 1)]);
    for (std::size_t i = static_cast<std::size_t>(shutIn) + 1; i < v.size(); ++i) {
        EXPECT_LE(v[i], v[i - 1] + kRoundingRise * v[static_cast<std::size_t>(shutIn)]) << "row " << i + 1;
        EXPECT_GT(v[i], 0.0) << "row " << i + 1;
    }
    // It falls by most of the shut-in pressure over the four days.
    EXPECT_LT(v.back(), 0.5 * v[static_cast<std::size_t>(shutIn)]);
}

// A host that hands the catalogue's defaults over with the shipped files
// gets a whole, rising response.
TEST(DefaultData, GivesTheCataloguesDefaultsARisingResponse) {
    Model model;
    runDefaults(model, catalogueDefaults());
    const auto values = model.rowValues();
    ASSERT_TRUE(model.summary().fullResponse);
    for (std::size_t i = 2; i < values.size(); ++i) {
        ASSERT_TRUE(std::isfinite(values[i])) << "row " << i + 1;
        EXPECT_GT(values[i], values[i - 1]) << "row " << i + 1;
    }
}

TEST(DefaultData, EveryCatalogueParameterMovesTheCurve) {
    Model base;
    runDefaults(base, defaultCase());
    // Host times across the table: rows spread over injection, closure and the tail.
    const auto rows = base.rowTimes();
    const double scale = base.summary().hostTimePerModelTime;
    double times[6];
    const std::size_t picks[6] = {4, 12, 60, 150, rows.size() / 2, rows.size() - 3};
    for (std::size_t i = 0; i < std::size(times); ++i) times[i] = rows[picks[i]] * scale;
    double reference[std::size(times)];
    for (std::size_t i = 0; i < std::size(times); ++i) reference[i] = base.solve(times[i]);
    for (int k = 0; k < kCatalogueSize; ++k) {
        auto changed = defaultCase();
        changed[static_cast<std::size_t>(k)] =
            k == 1 ? 0.5 : changed[static_cast<std::size_t>(k)] * 1.2;  // the face skin's default is 0
        Model model;
        runDefaults(model, changed);
        // The same host times, which the half length's change moves on the table.
        double largest = 0.0;
        for (std::size_t i = 0; i < std::size(times); ++i)
            largest = std::fmax(largest, std::fabs(model.solve(times[i]) / reference[i] - 1.0));
        EXPECT_GT(largest, 1e-4) << "parameter " << k + 1;
    }
}

}  // namespace
}  // namespace quenlor
