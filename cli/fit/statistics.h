// Statistics of a least-squares solution.
//
// At the solution y (in the transformed variables): J the Jacobian of the
// residuals by central differences, s^2 = SSR/(n - p), the covariance
// C = s^2 (J^T J)^-1 by a singular value decomposition of J with its
// columns scaled to unit length, and the interval
//   y +- t(1 - (1 - c)/2, n - p) sqrt(C_jj),
// Student's t at confidence c, mapped back to the value (multiplicative
// for log scale). These are the usual linearised intervals: they hold when
// the problem is nearly linear in y over the interval and the residuals
// are independent with equal variance. A direction of J whose singular
// value is below 1e-10 of the largest is one the data cannot see: the
// parameters it involves are not determined and get no interval.
#pragma once

#include <string>
#include <vector>

#include "fit/least_squares.h"

namespace quenlor {

struct ParameterEstimate {
    double y = 0.0;  // transformed value
    double value = 0.0;
    double standardError = 0.0;    // of y; infinite when not determined
    double halfWidth = 0.0;        // of the interval in y
    double low = 0.0, high = 0.0;  // the interval on the value; infinite when not determined
    bool determined = true;
};

struct SolutionStatistics {
    std::vector<double> residuals;
    std::vector<double> jacobian;  // dr/dy, row-major, by central differences
    double sumOfSquares = 0.0;
    int degreesOfFreedom = 0;
    double standardError = 0.0;  // s
    double studentT = 0.0;
    std::vector<ParameterEstimate> parameters;
    std::vector<std::vector<double>> correlation;  // NaN where not determined
};

// Evaluates the residuals and the central Jacobian at y.
SolutionStatistics solutionStatistics(LeastSquaresProblem& problem, const std::vector<double>& y, double confidence);

struct ResidualStatistics {
    int count = 0;
    double rms = 0.0, mean = 0.0, maxAbs = 0.0;
    double maxAtHours = 0.0;  // the shut-in time of the largest
};

// Of r[from .. from + count), each divided by scale; hours[i] is the time
// of r[from + i].
ResidualStatistics residualStatistics(const std::vector<double>& r, std::size_t from, std::size_t count, double scale,
                                      const std::vector<double>& hours);

// The runs test (Wald and Wolfowitz 1940) on the signs of r[0 .. n): random
// errors change sign often; a model that misses the data's shape, or a fit
// stopped in a local minimum, leaves long runs of one sign. With n1 and n2
// residuals of each sign and R runs, R is about normal with mean
// mu = 2 n1 n2 / n + 1 and variance (mu - 1)(mu - 2)/(n - 1). Empty unless
// z = (R - mu)/sigma is below -3 (and there are ten or more signs).
std::string runsTestWarning(const std::vector<double>& r, int n);

}  // namespace quenlor
