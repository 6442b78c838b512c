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
    double p;
    laplaceWellboreSolutionBatch(parameters, &s, &p, 1);
    return p;
}

void laplaceWellboreSolutionBatch(const LaplaceSolutionParameters& parameters, const double* s, double* out,
                                  int count) {
    const double g = parameters.conductivity;
    const double d = parameters.fractureDiffusivity;
    const double f = parameters.faceSkinFactor;
    const double pi = portableAcos(-1.0);
    double a[kMaxSolutionBatch];
    double tangent[kMaxSolutionBatch];
    for (int i = 0; i < count; ++i) {
        const double u = std::sqrt(s[i] + std::sqrt(s[i]));
        a[i] = std::sqrt(s[i] / d + (2.0 / g) * u / (1.0 + f * u));
    }
    portableTanhBatch(a, tangent, count);
    for (int i = 0; i < count; ++i) {
        const double p = pi / (g * s[i] * a[i] * tangent[i]);
        const double x = std::sqrt(parameters.e1ArgumentScale * s[i]);
        // Without the correction (a zero weight, as shipped) the factor is
        // 1 - 0 E1 = 1 exactly wherever E1(x) is finite, and E1 is skipped
        // (by callgrind's count 30 % of the solution's instructions). For
        // 0 < x <= 1 it is a polynomial less ln x, and up to 1e60
        // e^-x P(x) / (x Q(x)) with P and Q quartics far from overflow;
        // outside that range (NaN, 0, or so large that P overflows to a NaN
        // factor) the product is formed as always.
        if (parameters.e1CorrectionWeight == 0.0 && x > 0.0 && x <= kLargestFiniteE1Argument)
            out[i] = p;
        else
            out[i] = p * (1.0 - parameters.e1CorrectionWeight * exponentialIntegralE1(x));
    }
}

}  // namespace quenlor
