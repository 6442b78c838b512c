// GSL's trust-region nonlinear least squares (gsl_multifit_nlinear:
// Levenberg-Marquardt steps, More's scaling, QR linear solver) on a
// LeastSquaresProblem, in the unbounded variables z of its transforms.
//
// The solver stops when GSL's step test (relative 1e-5) or gradient test
// (1e-8) is met, when the misfit falls by less than 1e-4 of itself in two
// iterations running, or when GSL can make no step that lowers the misfit
// (a minimum to the problem's resolution); not within maxIterations is
// reported as not converged.
//
// The problem's residuals and Jacobian are called from inside GSL's
// frames: an exception they throw is caught there, GSL is told the
// evaluation failed, and the exception is thrown again from
// solveLeastSquares once GSL has returned and its objects are freed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fit/least_squares.h"

namespace quenlor {

struct SolverSettings {
    int maxIterations = 100;
    bool trace = false;  // print the misfit and values at every iteration
    // Asked after every iteration with the solver's point: true abandons
    // the solve (not converged), as when a restart comes back to where an
    // earlier solve ended.
    std::function<bool(const std::vector<double>& y)> abandon;
};

struct SolveOutcome {
    std::vector<double> y;               // the solver's point, or the best point reached
    double startCost = 0.0, cost = 0.0;  // half the sum of squared residuals
    int iterations = 0;
    bool converged = false;
    std::string stopReason;
};

SolveOutcome solveLeastSquares(LeastSquaresProblem& problem, const std::vector<double>& y0,
                               const SolverSettings& settings);

}  // namespace quenlor
