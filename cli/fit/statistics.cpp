#include "fit/statistics.h"

#include <fmt/format.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_linalg.h>

#include <cmath>
#include <limits>

#include "fit/gsl_handles.h"

namespace quenlor {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Singular values below this fraction of the largest are directions the
// data cannot see; a parameter with a component above kInvolved in such a
// direction is not determined.
constexpr double kSingularFraction = 1e-10;
constexpr double kInvolved = 1e-6;

struct Covariance {
    int p = 0;
    std::vector<double> inverse;  // (A^T A)^-1 of the unit-column matrix A, p x p
    std::vector<double> norm;     // the column norms of J
    std::vector<bool> determined;
    double s2 = 0.0;
    double operator()(int a, int b) const { return s2 * inverse[a * p + b] / (norm[a] * norm[b]); }
};

// C = s^2 (J^T J)^-1 by the SVD of J with unit columns: J = U S V^T D.
Covariance covarianceOf(const std::vector<double>& J, int m, int p, double s2) {
    Covariance c;
    c.p = p;
    c.s2 = s2;
    c.norm.assign(p, 0.0);
    const auto jAt = [&](int i, int j) { return J[static_cast<std::size_t>(i) * p + j]; };
    for (int j = 0; j < p; ++j) {
        for (int i = 0; i < m; ++i) c.norm[j] += jAt(i, j) * jAt(i, j);
        c.norm[j] = std::sqrt(c.norm[j]);
    }
    const gsl::ErrorHandlerOff errorHandlerOff;
    const gsl::Matrix A = gsl::matrix(m, p), V = gsl::matrix(p, p);
    const gsl::Vector S = gsl::vector(p), work = gsl::vector(p);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < p; ++j) gsl_matrix_set(A.get(), i, j, c.norm[j] > 0.0 ? jAt(i, j) / c.norm[j] : 0.0);
    gsl_linalg_SV_decomp(A.get(), V.get(), S.get(), work.get());
    const double sMax = gsl_vector_get(S.get(), 0);
    c.determined.assign(p, true);
    c.inverse.assign(static_cast<std::size_t>(p) * p, 0.0);
    for (int k = 0; k < p; ++k) {
        const double sk = gsl_vector_get(S.get(), k);
        if (!(sMax > 0.0) || sk <= kSingularFraction * sMax) {
            for (int j = 0; j < p; ++j)
                if (std::fabs(gsl_matrix_get(V.get(), j, k)) > kInvolved || c.norm[j] == 0.0) c.determined[j] = false;
            continue;
        }
        for (int a = 0; a < p; ++a)
            for (int b = 0; b < p; ++b)
                c.inverse[a * p + b] += gsl_matrix_get(V.get(), a, k) * gsl_matrix_get(V.get(), b, k) / (sk * sk);
    }
    for (int j = 0; j < p; ++j)
        if (c.norm[j] == 0.0) c.determined[j] = false;
    return c;
}

}  // namespace

SolutionStatistics solutionStatistics(LeastSquaresProblem& problem, const std::vector<double>& y, double confidence) {
    const int p = problem.parameterCount();
    const int m = problem.residualCount();
    SolutionStatistics s;
    s.residuals = problem.residuals(y);
    s.jacobian = problem.jacobian(y, s.residuals, true);
    for (double v : s.residuals) s.sumOfSquares += v * v;
    s.degreesOfFreedom = m - p;
    s.standardError = std::sqrt(s.sumOfSquares / s.degreesOfFreedom);
    const double alpha = 1.0 - confidence;
    s.studentT = gsl_cdf_tdist_Pinv(1.0 - alpha / 2.0, s.degreesOfFreedom);
    const Covariance covariance = covarianceOf(s.jacobian, m, p, s.sumOfSquares / s.degreesOfFreedom);

    s.correlation.assign(p, std::vector<double>(p, kNaN));
    for (int j = 0; j < p; ++j) {
        const FitTransform& t = problem.transforms()[j];
        ParameterEstimate e;
        e.y = y[j];
        e.value = t.toValue(y[j]);
        e.determined = covariance.determined[j];
        if (e.determined) {
            e.standardError = std::sqrt(covariance(j, j));
            e.halfWidth = s.studentT * e.standardError;
            e.low = t.toValue(y[j] - e.halfWidth);
            e.high = t.toValue(y[j] + e.halfWidth);
            for (int k = 0; k < p; ++k)
                if (covariance.determined[k])
                    s.correlation[j][k] = covariance(j, k) / std::sqrt(covariance(j, j) * covariance(k, k));
        } else {
            e.standardError = kInfinity;
            e.low = -kInfinity;
            e.high = kInfinity;
        }
        s.parameters.push_back(e);
    }
    return s;
}

ResidualStatistics residualStatistics(const std::vector<double>& r, std::size_t from, std::size_t count, double scale,
                                      const std::vector<double>& hours) {
    ResidualStatistics s;
    s.count = static_cast<int>(count);
    if (count == 0) return s;
    double sum = 0.0, squares = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double v = r[from + i] / scale;
        sum += v;
        squares += v * v;
        if (std::fabs(v) >= s.maxAbs) {
            s.maxAbs = std::fabs(v);
            s.maxAtHours = hours[i];
        }
    }
    s.mean = sum / static_cast<double>(count);
    s.rms = std::sqrt(squares / static_cast<double>(count));
    return s;
}

std::string runsTestWarning(const std::vector<double>& r, int n) {
    int positive = 0, negative = 0, runs = 0;
    int previous = 0;
    for (int i = 0; i < n; ++i) {
        const int sign = r[i] > 0.0 ? 1 : r[i] < 0.0 ? -1 : 0;
        if (sign == 0) continue;
        (sign > 0 ? positive : negative)++;
        if (sign != previous) ++runs;
        previous = sign;
    }
    const double total = positive + negative;
    if (positive == 0 || negative == 0 || total < 10) return {};
    const double mu = 2.0 * positive * negative / total + 1.0;
    const double variance = (mu - 1.0) * (mu - 2.0) / (total - 1.0);
    if (!(variance > 0.0)) return {};
    const double z = (runs - mu) / std::sqrt(variance);
    if (z >= -3.0) return {};
    return fmt::format(
        "the pressure residuals change sign {} times where about {:.0f} would be expected of random "
        "errors (runs test z = {:.1f}): the model does not follow the data's shape, so the intervals "
        "understate the uncertainty; the fit may have stopped at a local minimum (try other start "
        "values)",
        runs - 1, mu - 1.0, z);
}

}  // namespace quenlor
