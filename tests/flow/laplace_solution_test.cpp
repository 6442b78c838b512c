#include "flow/laplace_solution.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "flow/stehfest_inversion.h"
#include "numerics/elementary_functions.h"
#include "numerics/processor_features.h"
#include "numerics/special_functions.h"

namespace quenlor {
namespace {

const double kPi = std::acos(-1.0);

// pi / (G s a coth... ) written with the hyperbolic functions' definition,
// for the uncorrected solution with face-skin factor f.
double uncorrected(double g, double d, double f, double s) {
    const double u = std::sqrt(s + std::sqrt(s));
    const double a = std::sqrt(s / d + 2.0 * u / (g * (1.0 + f * u)));
    const double coth = (std::exp(2.0 * a) + 1.0) / (std::exp(2.0 * a) - 1.0);
    return kPi * coth / (g * s * a);
}

TEST(LaplaceSolution, WithoutCorrectionIsTheTrilinearForm) {
    for (double s : {0.01, 0.3, 2.0, 40.0}) {
        for (double f : {0.0, 2.0 / kPi, 1.5}) {
            const LaplaceSolutionParameters p{2.5, 50.0, f, 0.0, 3.7};
            EXPECT_NEAR(laplaceWellboreSolution(p, s) / uncorrected(2.5, 50.0, f, s), 1.0, 1e-13)
                << "s " << s << " f " << f;
        }
    }
}

TEST(LaplaceSolution, CorrectionScalesByOneMinusWeightedE1) {
    const LaplaceSolutionParameters with{1.0, 10.0, 0.0, 0.3, 1.15};
    const LaplaceSolutionParameters without{1.0, 10.0, 0.0, 0.0, 1.15};
    for (double s : {0.05, 1.0, 8.0}) {
        const double factor = 1.0 - 0.3 * exponentialIntegralE1(std::sqrt(1.15 * s));
        EXPECT_NEAR(laplaceWellboreSolution(with, s), laplaceWellboreSolution(without, s) * factor, 1e-15);
    }
    // E1 decreases, so the correction fades as s grows.
    EXPECT_GT(laplaceWellboreSolution(with, 100.0) / laplaceWellboreSolution(without, 100.0),
              laplaceWellboreSolution(with, 1.0) / laplaceWellboreSolution(without, 1.0));
}

TEST(LaplaceSolution, WithAZeroWeightGivesTheBitsOfTheFactorOneMinusZeroE1) {
    // The factor 1 - 0 E1 is not formed where it is exactly 1; where E1 is
    // infinite or NaN (x = 0, a negative or NaN argument, x beyond 1e60)
    // it is, and the solution is NaN as before.
    auto formed = [](const LaplaceSolutionParameters& p, double s) {
        const double u = std::sqrt(s + std::sqrt(s));
        const double a =
            std::sqrt(s / p.fractureDiffusivity + (2.0 / p.conductivity) * u / (1.0 + p.faceSkinFactor * u));
        const double bare = portableAcos(-1.0) / (p.conductivity * s * a * portableTanh(a));
        return bare * (1.0 - p.e1CorrectionWeight * exponentialIntegralE1(std::sqrt(p.e1ArgumentScale * s)));
    };
    for (double scale : {1.15, 0.0, -1.0, 1e130, std::nan("")}) {
        for (double weight : {0.0, -0.0}) {
            const LaplaceSolutionParameters p{3.0, 1e5, 0.4, weight, scale};
            for (double s : {1e-9, 0.02, 1.0, 7.5, 3e4, 1e12}) {
                const double got = laplaceWellboreSolution(p, s);
                const double expected = formed(p, s);
                EXPECT_TRUE(std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected) ||
                            (std::isnan(got) && std::isnan(expected)))
                    << "scale " << scale << " s " << s << ": " << got << " against " << expected;
            }
        }
    }
}

TEST(LaplaceSolution, TheBatchGivesTheBitsOfSingleSolutions) {
    // One inversion's points (i ln2 / t, i = 1..12) from early to late
    // times, where the solution's tangent argument runs from above 20 to
    // below 1/16, with and without the E1 correction.
    for (const LaplaceSolutionParameters& p :
         {LaplaceSolutionParameters{50.0, 1e5, 0.0, 0.0, 1.2}, LaplaceSolutionParameters{0.3, 1e3, 2.5, 0.3, 0.9}}) {
        for (bool wide : {true, false}) {
            useWidePaths(wide);
            for (double t : {1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6}) {
                double s[12], batch[12];
                for (int i = 0; i < 12; ++i) s[i] = (i + 1) * std::log(2.0) / t;
                laplaceWellboreSolutionBatch(p, s, batch, 12);
                for (int i = 0; i < 12; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[i]),
                              std::bit_cast<std::uint64_t>(laplaceWellboreSolution(p, s[i])))
                        << "s " << s[i];
            }
        }
    }
    useWidePaths(true);
}

TEST(LaplaceSolution, EarlyTimeInvertsToBilinearFlow) {
    // Bilinear flow of a finite-conductivity fracture (Cinco-Ley and
    // Samaniego, 1981): pD = pi / (sqrt(2 FcD) Gamma(5/4)) tD^(1/4),
    // i.e. 2.45 / sqrt(FcD) tD^(1/4), when the fracture's own storage
    // (the s/eta term) is negligible.
    const double fcd = 2.0;
    const LaplaceSolutionParameters p{fcd, 1e12, 0.0, 0.0, 1.0};
    StehfestTable table{};
    std::int32_t claimed = 0;
    for (double t : {1e-6, 1e-5, 1e-4}) {
        const InversionResult r = invertLaplace(p, 12, t, 0.0, table, claimed);
        const double bilinear = kPi / (std::sqrt(2.0 * fcd) * std::tgamma(1.25)) * std::pow(t, 0.25);
        EXPECT_NEAR(r.pressure / bilinear, 1.0, 0.01) << "t " << t;
        // The log-log slope of the derivative: t p' / p = 1/4.
        EXPECT_NEAR(t * r.pressureDerivative / r.pressure, 0.25, 0.01) << "t " << t;
    }
}

TEST(LaplaceSolution, LargeDiffusivityMakesTheFractureTermNegligible) {
    const LaplaceSolutionParameters finite{1.0, 1e14, 0.5, 0.0, 1.0};
    const LaplaceSolutionParameters limit{1.0, INFINITY, 0.5, 0.0, 1.0};
    for (double s : {0.1, 10.0, 1000.0})
        EXPECT_NEAR(laplaceWellboreSolution(finite, s) / laplaceWellboreSolution(limit, s), 1.0, 1e-10);
}

// The limits of the flow solution. For small s, u = sqrt(s + sqrt(s))
// tends to s^(1/4) and a to sqrt(2 u / FcD), so p(s) tends to
// pi / (2 s u) = (pi/2) s^(-5/4), whose inverse is
// (pi/2) t^(1/4) / Gamma(5/4) whatever FcD: the late time keeps growing
// as the quarter power and never reaches the pseudo-radial period of a
// fractured well (p = ln(t / rw'^2)/2 + 0.40454, rw' the effective well
// radius).
constexpr double kLateTime = 1e8;
constexpr double kQuarterPowerSlopeTolerance = 0.002;
constexpr double kQuarterPowerAmplitudeTolerance = 0.01;

class LateTime : public ::testing::TestWithParam<double> {};

TEST_P(LateTime, GrowsAsTheQuarterPowerWhateverTheConductivity) {
    const double conductivity = GetParam();
    const LaplaceSolutionParameters p{conductivity, 1e5, 0.0, 0.0, 0.5 + 0.65 / std::sqrt(conductivity)};
    StehfestTable table{};
    std::int32_t claimed = 0;
    const InversionResult v = invertLaplace(p, 12, kLateTime, 0.0, table, claimed);
    EXPECT_NEAR(v.pressureDerivative * kLateTime / v.pressure, 0.25, kQuarterPowerSlopeTolerance);
    const double quarterPower = kPi / 2.0 / std::tgamma(1.25) * std::pow(kLateTime, 0.25);
    EXPECT_NEAR(v.pressure / quarterPower, 1.0, kQuarterPowerAmplitudeTolerance);
}

INSTANTIATE_TEST_SUITE_P(Conductivities, LateTime, ::testing::Values(1.0, 10.0, 100.0, 1000.0));

// Against the pseudo-radial solution with Cinco-Ley and Samaniego's
// effective well radius (1981), in the curve fit of their chart
//   ln(Xf / rw') = (1.65 - 0.328 x + 0.116 x^2) / (1 + 0.18 x + 0.064 x^2 + 0.005 x^3),  x = ln FcD,
// the solution lies above it from tD(Xf) = 1 on, and further above as time
// goes on (it has no pseudo-radial period to meet).
double pseudoRadial(double conductivity, double t) {
    const double x = std::log(conductivity);
    const double lnRatio = (1.65 - 0.328 * x + 0.116 * x * x) / (1.0 + 0.18 * x + 0.064 * x * x + 0.005 * x * x * x);
    return 0.5 * (std::log(t) + 2.0 * lnRatio + 0.80907);
}

TEST_P(LateTime, LiesIncreasinglyAboveThePseudoRadialSolution) {
    const double conductivity = GetParam();
    const LaplaceSolutionParameters p{conductivity, 1e5, 0.0, 0.0, 0.5 + 0.65 / std::sqrt(conductivity)};
    StehfestTable table{};
    std::int32_t claimed = 0;
    double previous = 0.0;
    for (double t : {1.0, 10.0, 100.0, 1000.0}) {
        const double excess =
            invertLaplace(p, 12, t, 0.0, table, claimed).pressure / pseudoRadial(conductivity, t) - 1.0;
        EXPECT_GT(excess, previous) << "tD " << t;
        previous = excess;
    }
}

}  // namespace
}  // namespace quenlor
