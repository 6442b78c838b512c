// The after-closure time functions, the constants and the fluid efficiency
// against closed forms and published values; the flow-period search on
// curves that are exactly one flow.
#include "welltest/falloff_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quenlor {
namespace {

constexpr double kExact = 1e-12;

TEST(AfterClosureTimes, NolteFunctionsHaveTheirLimits) {
    // F_L = 1 at closure and (2/pi) sqrt(tc/t) late; F_R ~ (chi/4) tc/t late.
    EXPECT_NEAR(nolteLinearTime(7.0, 7.0), 1.0, kExact);
    const double chi = 16.0 / (std::numbers::pi * std::numbers::pi);
    for (double ratio : {1e4, 1e6}) {
        EXPECT_NEAR(nolteLinearTime(ratio, 1.0) / (2.0 / std::numbers::pi / std::sqrt(ratio)), 1.0, 1.0 / ratio);
        EXPECT_NEAR(nolteRadialTime(ratio, 1.0) / (chi / 4.0 / ratio), 1.0, 2.0 / ratio);
    }
    EXPECT_NEAR(nolteRadialTime(3.0, 1.0), 0.25 * std::log(1.0 + chi / 2.0), kExact);
}

TEST(AfterClosureTimes, FieldConstantsAreThePublishedOnes) {
    // Nolte, Maniere and Owens (1997): kh/mu = 251,000 Vi/(m_R tc), bbl,
    // psi, min (rounded to three figures); Soliman et al. (2005): 1694.4.
    EXPECT_NEAR(nolteRadialConstant(), 251000.0, 0.5e3);
    EXPECT_NEAR(solimanRadialConstant(), 1694.4, 1e-9);
}

TEST(FluidEfficiency, IsNoltesVolumeBalance) {
    // alpha = 1/2: the widely quoted Gc/(2 + Gc); alpha = 1: g0 = 4/3.
    for (double gc : {0.3, 1.0, 4.0}) {
        EXPECT_NEAR(fluidEfficiency(gc, GAlpha::squareRoot), gc / (2.0 + gc), kExact);
        EXPECT_NEAR(fluidEfficiency(gc, GAlpha::linear), gc / (gc + 16.0 / (3.0 * std::numbers::pi)), kExact);
    }
}

TEST(ThinFallOff, AveragesEachLogBinAndEstimatesTheNoise) {
    // 1 s samples of a straight line: each bin's mean time and mean pressure
    // lie on the line, and second differences of a line are zero noise.
    std::vector<double> dt, p;
    for (int i = 1; i <= 100000; ++i) {
        dt.push_back(i);
        p.push_back(5000.0 - 0.01 * i);
    }
    const ThinnedFallOff t = thinFallOff(dt, p, 10);
    // Five decades of ten bins and the last sample's own bin; the first
    // decade's 1-second samples leave some bins empty (none fall in
    // [1.26, 2) s or [3.16, 4) s).
    EXPECT_EQ(t.dt.size(), 48u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < t.dt.size(); ++i) {
        EXPECT_NEAR(t.p[i], 5000.0 - 0.01 * t.dt[i], 1e-9);
        total += t.samples[i];
    }
    EXPECT_EQ(total, dt.size());
    EXPECT_NEAR(t.noise, 0.0, 1e-9);
}

// A fall-off that is Nolte's normal leak-off to closure and then exactly
// one after-closure flow: p = p_r + m F(t, tc).
ThinnedFallOff exactFallOff(double tp, double closureDt, bool radial) {
    ThinnedFallOff f;
    const double pr = 4000.0, m = 300.0, tc = tp + closureDt;
    const double pc = pr + m * (radial ? nolteRadialTime(tc * 1.05, tc) : 1.0);
    for (double dt : logSpacedTimes(1.0, 200.0 * tc, 40)) {
        const double t = tp + dt;
        double p = 0.0;
        if (dt <= closureDt * (radial ? 1.05 : 1.0))
            p = pc + 20.0 * (nolteG(closureDt / tp, GAlpha::linear) - nolteG(dt / tp, GAlpha::linear));
        else
            p = pr + m * (radial ? nolteRadialTime(t, tc) : nolteLinearTime(t, tc));
        f.dt.push_back(dt);
        f.p.push_back(p);
        f.samples.push_back(100);
    }
    return f;
}

TEST(AfterClosureFlow, AnExactLinearFlowGivesItsPorePressure) {
    FallOffAnalysisOptions o;
    o.closureSeconds = 1800.0;
    const FallOffAnalysis a = analyseFallOff(exactFallOff(600.0, 1800.0, false), 600.0, 20.0, o);
    ASSERT_TRUE(a.nolteLinear.reached) << a.nolteLinear.check;
    EXPECT_NEAR(a.nolteLinear.porePressure, 4000.0, 1e-6);
    EXPECT_NEAR(a.nolteLinear.slope, 300.0, 1e-6);
    EXPECT_NEAR(a.nolteLinear.checkSlope, 0.5, 0.02);
    EXPECT_FALSE(a.nolteRadial.reached) << a.nolteRadial.check;
}

TEST(AfterClosureFlow, AnExactRadialFlowGivesPermeabilityFromTheVolume) {
    FallOffAnalysisOptions o;
    o.closureSeconds = 1800.0;
    const double volume = 20.0, tp = 600.0, tc = tp + 1800.0;
    const FallOffAnalysis a = analyseFallOff(exactFallOff(tp, 1800.0, true), tp, volume, o);
    ASSERT_TRUE(a.nolteRadial.reached) << a.nolteRadial.check;
    EXPECT_NEAR(a.nolteRadial.porePressure, 4000.0, 1e-6);
    ASSERT_TRUE(a.nolteRadial.khOverMu);
    // 251,000 Vi / (m_R tc) with tc in minutes, to the published constant's three figures.
    EXPECT_NEAR(*a.nolteRadial.khOverMu, 251000.0 * volume / (300.0 * tc / 60.0), 2e-3 * *a.nolteRadial.khOverMu);
    EXPECT_FALSE(a.nolteLinear.reached) << a.nolteLinear.check;
}

}  // namespace
}  // namespace quenlor
