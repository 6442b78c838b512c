// Synthetic tests with known injection, ISIP, closure and after-closure
// flow (synthetic_dfit.h), read as gauge exports and analysed with no
// option but the file.
#include <gtest/gtest.h>

#include <cmath>

#include "gauge/gauge_file.h"
#include "gauge/injection.h"
#include "synthetic_dfit.h"
#include "welltest/falloff_analysis.h"

namespace quenlor::gauge {
namespace {

using testing::SyntheticDfit;

// Tolerances, with the reason for each.
constexpr double kOneSample = 1.0;           // s: start and stop are found to within a sample
constexpr double kVolume = 1e-3;             // relative: the trapezoids over a step are exact to rounding
constexpr double kIsip = 1.0;                // psi: gauge noise 0.5 psi, averaged over the normal-leak-off stretch
constexpr double kTangentClosure = 0.02;     // relative dt: the pressure places the departure within a bin
constexpr double kComplianceClosure = 0.08;  // relative dt: one bin at 40 per decade is 5.9 %
constexpr double kClosurePressure = 1.0;     // psi
constexpr double kEfficiency = 0.01;
constexpr double kNoltePore = 0.01;    // of (p_c - p_r): the synthetic's late limit is Nolte's to second order
constexpr double kNolteKh = 0.02;      // relative
constexpr double kSolimanPore = 0.02;  // of (p_c - p_r): the impulse limit lacks the next-order term
constexpr double kSolimanKh = 0.10;    // relative: likewise

struct Analysed {
    GaugeRecord record;
    Injection injection;
    FallOffAnalysis analysis;
};

Analysed analyse(const SyntheticDfit& s, bool withRate = true, FallOffAnalysisOptions options = {}) {
    Analysed r;
    r.record = parseGaugeText(s.csv(withRate), "synthetic.csv", {});
    r.injection = findInjection(r.record, {});
    const FallOffSamples f = fallOffSamples(r.record, r.injection);
    r.analysis =
        analyseFallOff(thinFallOff(f.dt, f.psi, 40), r.injection.injectionSeconds(), r.injection.volumeBbl, options);
    return r;
}

SyntheticDfit radial() {
    SyntheticDfit s;
    s.after = SyntheticDfit::After::radial;
    return s;
}

TEST(SyntheticDfit, TheInjectionIsFoundFromTheRateColumn) {
    const SyntheticDfit s;
    const Analysed r = analyse(s);
    EXPECT_NEAR(r.injection.startSeconds, s.pumpStart - 0.5, kOneSample);
    EXPECT_NEAR(r.injection.shutInSeconds, s.pumpStart + s.injection - 0.5, kOneSample);
    ASSERT_TRUE(r.injection.volumeBbl);
    EXPECT_NEAR(*r.injection.volumeBbl, s.volume(), kVolume * s.volume());
    EXPECT_EQ(r.injection.pumpingPeriods, 1);
}

TEST(SyntheticDfit, WithoutARateTheInjectionIsFoundFromThePressure) {
    const SyntheticDfit s;
    const Analysed r = analyse(s, false);
    EXPECT_NEAR(r.injection.startSeconds, s.pumpStart - 0.5, 2.0 * kOneSample);
    EXPECT_NEAR(r.injection.shutInSeconds, s.pumpStart + s.injection - 0.5, kOneSample);
    EXPECT_FALSE(r.injection.volumeBbl);
    EXPECT_NEAR(r.analysis.isip, s.isip, kIsip);
    EXPECT_NEAR(r.analysis.closure.dt, s.closureDt, 2.0 * kTangentClosure * s.closureDt);
}

TEST(SyntheticDfit, IsipClosureNetPressureAndEfficiencyAreRecoveredByTheTangent) {
    for (const SyntheticDfit& s : {SyntheticDfit{}, radial()}) {
        const FallOffAnalysis a = analyse(s).analysis;
        EXPECT_NEAR(a.isip, s.isip, kIsip);
        ASSERT_TRUE(a.tangentClosure.found);
        EXPECT_FALSE(a.complianceClosure.found) << a.complianceClosure.note;
        EXPECT_EQ(a.closureChoice, "tangent method");
        EXPECT_NEAR(a.closure.dt, s.closureDt, kTangentClosure * s.closureDt);
        EXPECT_NEAR(a.closure.p, s.closurePressure(), kClosurePressure);
        EXPECT_NEAR(a.tangent.slope, s.m(), 0.01 * s.m());
        ASSERT_TRUE(a.netPressure && a.efficiency);
        EXPECT_NEAR(*a.netPressure, s.isip - s.closurePressure(), 2.0 * kClosurePressure);
        // Nolte's efficiency for alpha = 1 at the true G of closure.
        EXPECT_NEAR(*a.efficiency, s.closureG() / (s.closureG() + 16.0 / (3.0 * std::numbers::pi)), kEfficiency);
    }
}

TEST(SyntheticDfit, TheSquareRootGFunctionReadsAHighLeakOffDecline) {
    // Nolte's alpha = 1/2 decline, analysed with alpha = 1/2: the same picks,
    // and the efficiency Gc / (2 + Gc).
    SyntheticDfit s;
    s.alpha = GAlpha::squareRoot;
    FallOffAnalysisOptions options;
    options.alpha = GAlpha::squareRoot;
    const FallOffAnalysis a = analyse(s, true, options).analysis;
    EXPECT_NEAR(a.isip, s.isip, kIsip);
    ASSERT_TRUE(a.tangentClosure.found);
    EXPECT_NEAR(a.closure.dt, s.closureDt, kTangentClosure * s.closureDt);
    ASSERT_TRUE(a.efficiency);
    EXPECT_NEAR(*a.efficiency, s.closureG() / (2.0 + s.closureG()), kEfficiency);
}

TEST(SyntheticDfit, TheComplianceMethodFindsTheMinimumOfDpdG) {
    SyntheticDfit s;
    s.compliance = true;
    s.duration = 4.0 * s.closureDt;
    const FallOffAnalysis a = analyse(s).analysis;
    ASSERT_TRUE(a.complianceClosure.found) << a.complianceClosure.note;
    EXPECT_EQ(a.closureChoice, "compliance method (its signature shows)");
    EXPECT_NEAR(a.closure.dt, s.closureDt, kComplianceClosure * s.closureDt);
    EXPECT_NEAR(a.isip, s.isip, 5.0 * kIsip);  // from the early G line: dp/dG is not flat here
}

TEST(SyntheticDfit, LinearFlowAfterClosureGivesThePorePressureAndNoRadialFlow) {
    const SyntheticDfit s;
    const FallOffAnalysis a = analyse(s).analysis;
    const double span = s.closurePressure() - s.porePressure();
    ASSERT_TRUE(a.nolteLinear.reached) << a.nolteLinear.check;
    EXPECT_NEAR(a.nolteLinear.porePressure, s.porePressure(), kNoltePore * span);
    ASSERT_TRUE(a.solimanLinear.reached) << a.solimanLinear.check;
    EXPECT_NEAR(a.solimanLinear.porePressure, s.porePressure(), kSolimanPore * span);
    EXPECT_FALSE(a.nolteRadial.reached) << a.nolteRadial.check;
    EXPECT_FALSE(a.solimanRadial.reached) << a.solimanRadial.check;
}

TEST(SyntheticDfit, RadialFlowAfterClosureGivesPermeabilityAndPorePressure) {
    const SyntheticDfit s = radial();
    const FallOffAnalysis a = analyse(s).analysis;
    const double span = s.closurePressure() - s.porePressure();
    ASSERT_TRUE(a.nolteRadial.reached) << a.nolteRadial.check;
    EXPECT_NEAR(a.nolteRadial.porePressure, s.porePressure(), kNoltePore * span);
    ASSERT_TRUE(a.nolteRadial.khOverMu);
    EXPECT_NEAR(*a.nolteRadial.khOverMu, s.khOverMu, kNolteKh * s.khOverMu);
    ASSERT_TRUE(a.solimanRadial.reached) << a.solimanRadial.check;
    EXPECT_NEAR(a.solimanRadial.porePressure, s.porePressure(), kSolimanPore * span);
    ASSERT_TRUE(a.solimanRadial.khOverMu);
    EXPECT_NEAR(*a.solimanRadial.khOverMu, s.khOverMu, kSolimanKh * s.khOverMu);
    EXPECT_FALSE(a.nolteLinear.reached) << a.nolteLinear.check;
}

TEST(SyntheticDfit, WithoutAVolumeThereIsNoPermeability) {
    const FallOffAnalysis a = analyse(radial(), false).analysis;
    ASSERT_TRUE(a.nolteRadial.reached);
    EXPECT_FALSE(a.nolteRadial.khOverMu);
}

TEST(SyntheticDfit, TheEngineersClosureOverridesThePicks) {
    const SyntheticDfit s;
    FallOffAnalysisOptions options;
    options.closureSeconds = 5000.0;
    const FallOffAnalysis a = analyse(s, true, options).analysis;
    EXPECT_EQ(a.closureChoice, "the closure time given");
    EXPECT_EQ(a.closure.dt, 5000.0);
    EXPECT_NEAR(a.closure.p, s.fallOff(5000.0), kClosurePressure);
    EXPECT_NEAR(a.tangentClosure.dt, s.closureDt, kTangentClosure * s.closureDt);  // still reported
}

TEST(SyntheticDfit, AClosureThatTheDataCannotShowIsNotInvented) {
    // The record stops before closure: the tangent has nothing to leave.
    SyntheticDfit s;
    s.duration = 0.8 * s.closureDt;
    const FallOffAnalysis a = analyse(s).analysis;
    EXPECT_FALSE(a.closure.found);
    EXPECT_FALSE(a.efficiency);
    EXPECT_FALSE(a.warnings.empty());
    EXPECT_NEAR(a.isip, s.isip, kIsip);
}

}  // namespace
}  // namespace quenlor::gauge
