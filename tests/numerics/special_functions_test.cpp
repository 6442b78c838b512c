#include "numerics/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quenlor {
namespace {

// E1 reference values: Abramowitz and Stegun, Table 5.1 (and the
// convergent series -gamma - ln x - sum (-x)^k/(k k!) evaluated in
// extended precision), rounded to 16 digits.
struct E1Case {
    double x;
    double exact;
};
constexpr E1Case kE1Cases[] = {
    {0.01, 4.037929576538113}, {0.1, 1.822923958419391},   {0.5, 0.5597735947761608},   {1.0, 0.2193839343955205},
    {1.5, 0.1000195824066325}, {2.0, 0.04890051070806112}, {5.0, 0.001148295591275326}, {10.0, 4.156968929685324e-06},
};

TEST(ExponentialIntegral, StaysWithinTheApproximationBoundsAgainstReferenceValues) {
    for (const E1Case& c : kE1Cases) {
        const double e1 = exponentialIntegralE1(c.x);
        if (c.x <= 1.0) {
            EXPECT_NEAR(e1, c.exact, 2.5e-7) << "x = " << c.x;  // A&S 5.1.53: 2e-7, plus coefficient rounding
        } else {
            EXPECT_NEAR(e1 / c.exact, 1.0, 5e-8) << "x = " << c.x;  // A&S 5.1.56: 5e-8 relative
        }
    }
}

TEST(ExponentialIntegral, OneTakesThePolynomialBranchAndJoinsTheRationalBranch) {
    // At x = 1 the first branch is the signed sum of its single-precision coefficients.
    const double sum = static_cast<double>(0.99999193f) + static_cast<double>(-0.24991055f) +
                       static_cast<double>(0.05519968f) + static_cast<double>(-0.00976004f) +
                       static_cast<double>(0.00107857f) - static_cast<double>(0.57721566f);
    EXPECT_NEAR(exponentialIntegralE1(1.0), sum, 1e-15);
    EXPECT_NEAR(exponentialIntegralE1(std::nextafter(1.0, 2.0)), exponentialIntegralE1(1.0), 1e-7);
}

TEST(EllipticIntegral, CircularOutlineGivesHalfPi) {
    EXPECT_NEAR(ellipticIntegralE(50.0, 100.0), std::acos(-1.0) / 2.0, 1e-15);
}

TEST(EllipticIntegral, MatchesTabulatedValuesAndDependsOnlyOnTheAspectRatio) {
    // E(m) for the parameter m = k^2 = 1 - aspect^2, from the arithmetic-
    // geometric mean (E(0.75) also in Abramowitz and Stegun Table 17.6):
    // E(0.75) = 1.21105602756846 (aspect 0.5), E(0.9375) = 1.07230272189460 (aspect 0.25).
    EXPECT_NEAR(ellipticIntegralE(100.0, 100.0), 1.21105602756846, 1e-12);
    EXPECT_NEAR(ellipticIntegralE(100.0, 50.0), 1.07230272189460, 1e-12);
    EXPECT_DOUBLE_EQ(ellipticIntegralE(100.0, 50.0), ellipticIntegralE(12.5, 100.0));
}

TEST(EllipticIntegral, FallsFromHalfPiTowardsOneAsTheOutlineStretches) {
    double previous = ellipticIntegralE(50.0, 100.0);
    // (A 100-panel rule cannot resolve the integrand's corner near pi/2 for
    // aspects far below 0.01, so the check stops at 0.025.)
    for (double xf : {60.0, 100.0, 400.0, 2000.0}) {
        const double e = ellipticIntegralE(xf, 100.0);
        EXPECT_LT(e, previous) << xf;
        EXPECT_GT(e, 1.0) << xf;
        previous = e;
    }
    EXPECT_NEAR(previous, 1.0, 2e-3);
}

}  // namespace
}  // namespace quenlor
