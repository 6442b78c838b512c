// Matching the model to a measured fall-off: nonlinear least squares over
// the parameters the user names, with the other inputs held.
//
// The problem (fit/falloff_problem.h) is solved by GSL's trust-region
// solver (fit/solver.h) in the bounded transforms of fit/parameters.h.
// The closure time moves the curve in stairs, and the smooth parameters
// can settle on a stair next to the best one: after the first solution
// the solver is restarted from the neighbouring stairs of t(close), as
// long as one of them lowers the misfit. The statistics at the solution
// (fit/statistics.h) give each parameter's interval; the interval of
// t(close) is widened to the whole step that holds the fitted value.
#pragma once

#include <string>
#include <vector>

#include "fit/evaluator.h"
#include "fit/setup.h"
#include "fit/statistics.h"

namespace quenlor {

struct FittedParameter {
    double value = 0.0;
    double low = 0.0, high = 0.0;  // the interval on the value
    double standardError = 0.0;    // of y (ln v for log scale)
    bool determined = true;        // false: the data cannot see it
    bool atBound = false;
    std::string note;  // how the interval was formed, when not as above
};

struct FitResult {
    bool converged = false;
    std::string stopReason;
    int iterations = 0;
    int closureStairsTried = 0;  // solves restarted from a neighbouring closure stair
    int modelRuns = 0;
    int threads = 1;
    double seconds = 0.0;
    ModelInputs best;  // the fitted inputs (the best point reached)
    std::vector<FittedParameter> parameters;
    std::vector<std::vector<double>> correlation;  // NaN where not determined
    int degreesOfFreedom = 0;
    double studentT = 0.0;
    double standardError = 0.0;          // s, of the residuals as weighted
    double startCost = 0.0, cost = 0.0;  // half the sum of squared residuals
    ResidualStatistics pressure, derivative;
    ModelFallOff model;  // at the best point, derivative included
    std::vector<double> dataDerivative;
    std::vector<std::string> warnings;
};

// Throws InputError when the fit cannot start (too few points, a model
// that gives no response or does not reach the data at the start values).
FitResult fitFallOff(const FitSetup& setup);

}  // namespace quenlor
