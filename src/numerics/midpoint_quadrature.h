// Extended open midpoint rule with tripling refinement (the "midpnt"
// scheme of Press et al., Numerical Recipes, section 4.4).
//
// integrateMidpoint(f, a, b, eps) integrates f over [a, b] (b < a gives
// the negative of the integral from b to a). Stage n evaluates the
// midpoint rule with 3^(n-1) equal panels, reusing every earlier point, and
// never samples the end points, so an integrand that is singular or
// non-smooth at an end (such as |x - b| ln|x - b|) is handled. Successive
// stages are combined as (4 s_n - s_(n-1))/3 and the iteration stops when
// two combined estimates agree to the relative tolerance eps (strictly),
// or after 10 stages (3^9 = 19683 evaluations). The first stages start
// from -1e30 (rounded to single precision) so that the test cannot pass
// before stage 3 (9 evaluations).
//
// Kept for compatibility with the curves hosts already have: the
// combination weights 4 and 1/3 are those of step halving (Richardson for
// an h^2 error with h halved), although the stages triple the points. With
// s_n = I + e and s_(n-1) = I + 9 e (the h^2 error grows ninefold when the
// panels are three times wider), (4 s_n - s_(n-1))/3 = I - (5/3) e: the
// combined estimate carries 5/3 of the raw stage's error, with the other
// sign, where the weights for tripling, (9 s_n - s_(n-1))/8, would cancel
// it. Measured on the integral of sin x over [0, pi]: with eps = 1e-3 the
// rule stops after 5 stages (4 with the tripling weights) with an error of
// 2.1e-4 (4.0e-6); with eps = 1e-6 after 9 stages (6) with 3.2e-8 (6.1e-10).
// So it spends more evaluations and returns a less accurate result than
// its last stage alone.
//
// The integrand is any callable double(double); a lambda keeps its
// parameters explicit and lets the compiler inline the kernel.
#pragma once

#include <cmath>

#include "numerics/widened_constants.h"

namespace quenlor {

inline constexpr int kMaxMidpointStages = 10;

// Runs stages 1, 2, ... (runStage(s, n) carries the running estimate s to
// stage n) and combines each with the one before until two combined
// estimates agree to eps or ten stages are spent.
template <class RunStage>
double combineMidpointStages(RunStage&& runStage, double eps) {
    double previousStage = kFMinus1e30;
    double previousCombined = kFMinus1e30;
    double stage = 0.0;
    double result = 0.0;
    for (int n = 1; n <= kMaxMidpointStages; ++n) {
        runStage(stage, n);
        const double combined = (4.0 * stage - previousStage) * (1.0 / 3.0);
        result = combined;
        if (std::fabs(combined - previousCombined) < eps * std::fabs(previousCombined)) break;
        previousCombined = combined;
        previousStage = stage;
    }
    return result;
}

// Stage n (1, 2, ... in order) of the open midpoint rule for an integrand
// evaluated at many points at once: batch(x, out, count) writes f(x[i]) to
// out[i] for count <= kMidpointBatch points. s carries the estimate from
// stage n-1 to stage n. The stage's points are formed in order by repeated
// additions of the two spacings, evaluated a batch at a time, and added to
// the stage sum one by one in their order.
inline constexpr int kMidpointBatch = 256;

template <class Batch>
void midpointStageInBatches(Batch& batch, double a, double b, double& s, int n) {
    if (n == 1) {
        const double x = (a + b) * 0.5;
        double v;
        batch(&x, &v, 1);
        s = (b - a) * v;
        return;
    }
    int it = 1;
    for (int j = 2; j < n; ++j) it *= 3;
    const double tnm = it;
    const double del = (b - a) / (3.0 * tnm);
    const double ddel = 2.0 * del;
    double x = a + 0.5 * del;
    double sum = 0.0;
    double points[kMidpointBatch];
    double values[kMidpointBatch];
    for (int left = 2 * it; left > 0;) {
        const int count = left < kMidpointBatch ? left : kMidpointBatch;  // even, as both are
        for (int j = 0; j < count; j += 2) {
            points[j] = x;
            x = x + ddel;
            points[j + 1] = x;
            x = x + del;
        }
        batch(points, values, count);
        for (int j = 0; j < count; ++j) sum = sum + values[j];
        left -= count;
    }
    s = ((b - a) / tnm * sum + s) * (1.0 / 3.0);
}

template <class Batch>
double integrateMidpointInBatches(Batch&& batch, double a, double b, double eps) {
    return combineMidpointStages([&](double& s, int n) { midpointStageInBatches(batch, a, b, s, n); }, eps);
}

// The same stage and rule with a callable double(double) evaluated point
// by point, in the order of the points: the bits of the batch form with
// the same integrand.
template <class F>
void midpointStage(F& f, double a, double b, double& s, int n) {
    auto pointByPoint = [&f](const double* x, double* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = f(x[i]);
    };
    midpointStageInBatches(pointByPoint, a, b, s, n);
}

template <class F>
double integrateMidpoint(F&& f, double a, double b, double eps) {
    return combineMidpointStages([&](double& s, int n) { midpointStage(f, a, b, s, n); }, eps);
}

}  // namespace quenlor
