// The least-squares solver and its statistics, apart from the model, on
// a problem with certified results: Misra1a of NIST's Statistical
// Reference Datasets for nonlinear regression (Misra 1978; dental
// research monomolecular adsorption, y = b1 (1 - exp(-b2 x)), 14 points,
// difficulty "lower"), whose certified values, standard deviations and
// residual sum of squares NIST computed to 11 digits in 128-bit
// arithmetic. And the guarantees around GSL: an exception from the
// problem comes back out of the solver, and GSL's error handler is left
// as it was.
#include <gsl/gsl_errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>

#include "fit/parallel.h"
#include "fit/solver.h"
#include "fit/statistics.h"

namespace quenlor {
namespace {

// NIST StRD Misra1a: (x, y).
constexpr double kMisra1a[14][2] = {
    {77.6, 10.07},  {114.9, 14.73}, {141.1, 17.94}, {190.8, 23.93}, {239.9, 29.61}, {289.0, 35.18}, {332.8, 40.02},
    {378.4, 44.82}, {434.8, 50.76}, {477.3, 55.05}, {536.8, 61.01}, {593.1, 66.40}, {689.1, 75.47}, {760.0, 81.78},
};
// Certified values.
constexpr double kB1 = 2.3894212918E+02, kB1Deviation = 2.7070075241E+00;
constexpr double kB2 = 5.5015643181E-04, kB2Deviation = 7.2668688436E-06;
constexpr double kResidualSumOfSquares = 1.2455138894E-01;
constexpr double kResidualDeviation = 1.0187876330E-01;
constexpr int kDegreesOfFreedom = 12;
// Student's t for 12 degrees of freedom at 97.5 %, as tabulated.
constexpr double kStudentT12 = 2.178813;

// The solver stops at a relative step of 1e-5 in its variables, when the
// remaining error is far smaller: from either start the values came within
// 6e-8 of the certified ones and the deviations within 1.4e-7 (relative).
constexpr double kValueTolerance = 1e-6;      // relative
constexpr double kDeviationTolerance = 1e-6;  // relative, through the estimates
constexpr double kTableTolerance = 1e-6;      // the table's six decimals

constexpr double kInfinity = std::numeric_limits<double>::infinity();

class Misra1a final : public LeastSquaresProblem {
public:
    Misra1a(double b1, double b2, FitScale scale, double lower1 = -kInfinity, double upper1 = kInfinity) {
        const double lower = scale == FitScale::log ? 0.0 : -kInfinity;
        parameters_ = {{0, "b1", scale, std::max(lower, lower1), upper1, b1}, {1, "b2", scale, lower, kInfinity, b2}};
        for (const FitParameter& p : parameters_) transforms_.push_back(fitTransform(p));
    }

    int parameterCount() const override { return 2; }
    int residualCount() const override { return 14; }
    const std::vector<FitTransform>& transforms() const override { return transforms_; }
    const std::string& parameterName(int j) const override { return parameters_[j].name; }
    int evaluations() const override { return evaluations_; }

    std::vector<double> start() const {
        return {transforms_[0].toY(parameters_[0].start), transforms_[1].toY(parameters_[1].start)};
    }

    std::vector<double> residuals(const std::vector<double>& y) override {
        ++evaluations_;
        const double b1 = transforms_[0].toValue(y[0]), b2 = transforms_[1].toValue(y[1]);
        std::vector<double> r(14);
        for (int i = 0; i < 14; ++i) r[i] = b1 * (1.0 - std::exp(-b2 * kMisra1a[i][0])) - kMisra1a[i][1];
        return r;
    }

    // Analytic: dr/db1 = 1 - exp(-b2 x), dr/db2 = b1 x exp(-b2 x); times
    // db/dy = b on log scale.
    std::vector<double> jacobian(const std::vector<double>& y, const std::vector<double>&, bool) override {
        const double b1 = transforms_[0].toValue(y[0]), b2 = transforms_[1].toValue(y[1]);
        const double d1 = transforms_[0].scale == FitScale::log ? b1 : 1.0;
        const double d2 = transforms_[1].scale == FitScale::log ? b2 : 1.0;
        std::vector<double> J(28);
        for (std::size_t i = 0; i < 14; ++i) {
            const double e = std::exp(-b2 * kMisra1a[i][0]);
            J[2 * i] = (1.0 - e) * d1;
            J[2 * i + 1] = b1 * kMisra1a[i][0] * e * d2;
        }
        return J;
    }

private:
    std::vector<FitParameter> parameters_;
    std::vector<FitTransform> transforms_;
    int evaluations_ = 0;
};

struct Misra1aStart {
    const char* name;
    double b1, b2;
    FitScale scale;
    double upper1;  // a bound on b1 that does not bind, or none
};

void PrintTo(const Misra1aStart& s, std::ostream* out) { *out << s.name; }

class CertifiedMisra1a : public ::testing::TestWithParam<Misra1aStart> {};

TEST_P(CertifiedMisra1a, ValuesDeviationsAndResidualsAreTheCertifiedOnes) {
    const Misra1aStart& s = GetParam();
    Misra1a problem(s.b1, s.b2, s.scale, -kInfinity, s.upper1);
    const SolveOutcome outcome = solveLeastSquares(problem, problem.start(), {200, false, {}});
    ASSERT_TRUE(outcome.converged) << outcome.stopReason;
    const SolutionStatistics stats = solutionStatistics(problem, outcome.y, 0.95);
    const ParameterEstimate& b1 = stats.parameters[0];
    const ParameterEstimate& b2 = stats.parameters[1];
    EXPECT_NEAR(b1.value, kB1, kValueTolerance * kB1);
    EXPECT_NEAR(b2.value, kB2, kValueTolerance * kB2);
    EXPECT_NEAR(stats.sumOfSquares, kResidualSumOfSquares, kValueTolerance * kResidualSumOfSquares);
    EXPECT_NEAR(outcome.cost, 0.5 * kResidualSumOfSquares, kValueTolerance * kResidualSumOfSquares);
    EXPECT_NEAR(stats.standardError, kResidualDeviation, kValueTolerance * kResidualDeviation);
    EXPECT_EQ(stats.degreesOfFreedom, kDegreesOfFreedom);
    EXPECT_NEAR(stats.studentT, kStudentT12, kTableTolerance);
    // On log scale the standard error is of ln b: the certified deviation
    // divided by b, to first order (exactly, for a linearised covariance).
    const double scale1 = s.scale == FitScale::log ? b1.value : 1.0;
    const double scale2 = s.scale == FitScale::log ? b2.value : 1.0;
    EXPECT_NEAR(b1.standardError * scale1, kB1Deviation, kDeviationTolerance * kB1Deviation);
    EXPECT_NEAR(b2.standardError * scale2, kB2Deviation, kDeviationTolerance * kB2Deviation);
    EXPECT_TRUE(b1.determined && b2.determined);
    if (s.scale == FitScale::linear) {
        EXPECT_NEAR(b1.low, kB1 - kStudentT12 * kB1Deviation, 1e-5 * kB1);
        EXPECT_NEAR(b1.high, kB1 + kStudentT12 * kB1Deviation, 1e-5 * kB1);
    } else {
        EXPECT_NEAR(b1.low * b1.high, b1.value * b1.value, 1e-12 * b1.value * b1.value) << "symmetric in ln b1";
    }
    EXPECT_NEAR(stats.correlation[0][1], stats.correlation[1][0], 1e-15);
    EXPECT_LT(stats.correlation[0][1], -0.9) << "b1 and b2 trade against each other";
}

INSTANTIATE_TEST_SUITE_P(Starts, CertifiedMisra1a,
                         ::testing::Values(Misra1aStart{"FarLinear", 500.0, 1e-4, FitScale::linear, kInfinity},
                                           Misra1aStart{"NearLinear", 250.0, 5e-4, FitScale::linear, kInfinity},
                                           Misra1aStart{"NearLogBounded", 250.0, 5e-4, FitScale::log, 1000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The problem's residuals fail on their third call.
class FailingProblem final : public LeastSquaresProblem {
public:
    explicit FailingProblem(bool inJacobian) : misra_(250.0, 5e-4, FitScale::linear), inJacobian_(inJacobian) {}
    int parameterCount() const override { return 2; }
    int residualCount() const override { return 14; }
    const std::vector<FitTransform>& transforms() const override { return misra_.transforms(); }
    const std::string& parameterName(int j) const override { return misra_.parameterName(j); }
    int evaluations() const override { return misra_.evaluations(); }
    std::vector<double> residuals(const std::vector<double>& y) override {
        if (!inJacobian_ && misra_.evaluations() == 2) throw std::runtime_error("the model fell over");
        return misra_.residuals(y);
    }
    std::vector<double> jacobian(const std::vector<double>& y, const std::vector<double>& base, bool c) override {
        if (inJacobian_) throw std::length_error("no room for the Jacobian");
        return misra_.jacobian(y, base, c);
    }
    std::vector<double> start() const { return misra_.start(); }

private:
    Misra1a misra_;
    bool inJacobian_;
};

int handlerCalls = 0;
void countingHandler(const char*, const char*, int, int) { ++handlerCalls; }

TEST(SolverCallbacks, AnExceptionInTheResidualsComesOutOfTheSolverAndLeavesGslAsItWas) {
    gsl_error_handler_t* before = gsl_set_error_handler(&countingHandler);
    FailingProblem problem(false);
    try {
        solveLeastSquares(problem, problem.start(), {100, false, {}});
        ADD_FAILURE() << "the failure was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the model fell over");
    }
    EXPECT_EQ(gsl_set_error_handler(before), &countingHandler) << "GSL's error handler was not restored";
    EXPECT_EQ(handlerCalls, 0) << "GSL reported through the handler instead of its status";
}

TEST(SolverCallbacks, AnExceptionInTheJacobianComesOutOfTheSolver) {
    FailingProblem problem(true);
    EXPECT_THROW(solveLeastSquares(problem, problem.start(), {100, false, {}}), std::length_error);
}

TEST(ParallelTasks, RunEveryIndexOnceOnAtMostTheGivenWorkers) {
    constexpr std::size_t kTasks = 57;
    std::vector<std::atomic<int>> runs(kTasks);
    std::atomic<int> busiestWorker{0};
    forEachInParallel(kTasks, 3, [&](std::size_t k, int worker) {
        ++runs[k];
        int seen = busiestWorker.load();
        while (worker > seen && !busiestWorker.compare_exchange_weak(seen, worker)) {
        }
    });
    for (std::size_t k = 0; k < kTasks; ++k) EXPECT_EQ(runs[k].load(), 1) << "task " << k;
    EXPECT_LE(busiestWorker.load(), 2);
}

TEST(ParallelTasks, AnExceptionInAWorkerThreadReachesTheCaller) {
    std::atomic<int> started{0};
    try {
        forEachInParallel(100, 4, [&](std::size_t k, int) {
            ++started;
            if (k == 5) throw std::invalid_argument("task 5 failed");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ADD_FAILURE() << "the failure was lost";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "task 5 failed");
    }
    EXPECT_LT(started.load(), 100) << "the tasks after the failure are skipped";
}

}  // namespace
}  // namespace quenlor
