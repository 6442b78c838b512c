#include "flow/laplace_solution.h"

#include <cmath>

#include "numerics/elementary_functions.h"
#include "numerics/special_functions.h"

namespace quenlor {

namespace {

// Up to here exponentialIntegralE1 is finite (see below).
constexpr double kLargestFiniteE1Argument = 1e60;

}  // namespace

double laplaceWellboreSolution(const LaplaceSolutionParameters& parameters, double s) {
    const double g = parameters.conductivity;
    const double d = parameters.fractureDiffusivity;
    const double f = parameters.faceSkinFactor;
    const double pi = portableAcos(-1.0);
    const double u = std::sqrt(s + std::sqrt(s));
    const double a = std::sqrt(s / d + (2.0 / g) * u / (1.0 + f * u));
    double p = pi / (g * s * a * portableTanh(a));
    const double x = std::sqrt(parameters.e1ArgumentScale * s);
    // Without the correction (a zero weight, as shipped) the factor is 1 -
    // 0 E1 = 1 exactly wherever E1(x) is finite, and E1 is skipped (by
    // callgrind's count 30 % of the solution's instructions). For 0 < x <= 1 it is a polynomial
    // less ln x, and up to 1e60 e^-x P(x) / (x Q(x)) with P and Q quartics
    // far from overflow; outside that range (NaN, 0, or so large that P
    // overflows to a NaN factor) the product is formed as always.
    if (parameters.e1CorrectionWeight == 0.0 && x > 0.0 && x <= kLargestFiniteE1Argument) return p;
    p = p * (1.0 - parameters.e1CorrectionWeight * exponentialIntegralE1(x));
    return p;
}

}  // namespace quenlor
