#include "simulation/marches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "flow/stehfest_inversion.h"
#include "support/model_run.h"

namespace quenlor {
namespace {

using testing_support::ModelRun;

TEST(TailHistory, ScalesTheFirstIntervalAndDifferencesAgainstThePreviousStep) {
    double memory = 0.0;
    EXPECT_NEAR(scaledTailHistory(0.3, 41, memory), 12.0, 1e-14);
    EXPECT_EQ(memory, 0.3);
    EXPECT_NEAR(scaledTailHistory(0.2, 42, memory), 7.7, 1e-14);
    EXPECT_EQ(memory, 0.2);
    // One interval or fewer: the term itself, memory untouched.
    EXPECT_EQ(scaledTailHistory(0.5, 2, memory), 0.5);
    EXPECT_EQ(memory, 0.2);
}

TEST(TailStart, ExtrapolatesTheThirdSlopeBack) {
    // Record linear in time with equal steps, p = 1 + 2 t at t = 1..6: the
    // slopes against ln t are 2 t_mid (9, 7, 5, 3 for the four intervals
    // before the new one), their changes all 2, the extrapolated slope
    // 2 * 1 + 5 = 7, the extrapolated point 7 / 5.5 + p(5); p(6) = p(5) + 2.
    double t[7], p[7];
    for (int i = 0; i <= 6; ++i) {
        t[i] = i;
        p[i] = 1.0 + 2.0 * i;
    }
    EXPECT_NEAR(tailStartCorrection(t, p, 6), 2.0 - 7.0 / 5.5, 1e-13);
}

// Whole runs looked at inside the record: the injection march's rows and
// its records against the inversion it is built on.

TEST(InjectionMarch, ConstantStorageRowsAreTheSolutionWithStorage) {
    ModelRun r;
    ControlRecord c = smallRunControls();
    c.closureModel = kConstantStorageCode;
    c.stepsPerInjection = 4;
    c.injectionDuration = 1.0;
    c.falloffPeriods = 2;
    c.simulationEndTime = 10.0;
    c.firstPassEndTime = 10.0;
    c.linearPassEndTime = 10.0;
    EXPECT_EQ(r.run(c), "");
    ASSERT_EQ(r.table().count, 1 + 4 * 4);
    StehfestTable table{};
    std::int32_t claimed = 0;
    for (int i = 0; i < 4; ++i) {
        const double t = 0.25 * (i + 1);
        const InversionResult v =
            invertLaplace(r.state->laplace, 12, t, r.state->derived.dimensionlessFractureStorage, table, claimed);
        EXPECT_EQ(r.table().time[i + 2], t);
        EXPECT_EQ(r.table().value[i + 2], v.storagePressure) << t;
    }
}

TEST(InjectionMarch, FirstClosureStepTakesTheSolutionWithStorageAndMeasuresTheOffset) {
    ModelRun r;
    ControlRecord c = smallRunControls();
    c.passCount = 2;  // injection only
    c.stepsPerInjection = 1;
    EXPECT_EQ(r.run(c), "");
    ASSERT_EQ(r.table().count, 3);
    const ModelState& s = *r.state;
    StehfestTable table{};
    std::int32_t claimed = 0;
    const InversionResult v =
        invertLaplace(s.laplace, 12, c.injectionDuration, s.derived.dimensionlessFractureStorage, table, claimed);
    const double w = (1.0 + c.fractureStorageFactor) * s.derived.dimensionlessWellboreStorage +
                     s.derived.dimensionlessFractureStorage;
    const double g =
        s.fits.pressureFitScale * std::pow(c.injectionDuration, s.fits.pressureFitExponent) / c.injectionDuration;
    EXPECT_EQ(r.table().value[3], v.storagePressure);
    EXPECT_NEAR(s.march.pressureOffset, v.storagePressure - v.pressure / (1.0 + w * g), 1e-15);
}

}  // namespace
}  // namespace quenlor
