#include "numerics/midpoint_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace quenlor {
namespace {

const double kPi = std::acos(-1.0);

TEST(MidpointQuadrature, IntegratesKnownIntegralsIncludingEndSingularities) {
    struct Case {
        const char* name;
        double (*f)(double);
        double a, b, exact, tolerance;  // relative
    };
    const Case cases[] = {
        {"x^2 on [0,1]", [](double x) { return x * x; }, 0.0, 1.0, 1.0 / 3.0, 1e-6},
        {"sin on [0,pi]", [](double x) { return std::sin(x); }, 0.0, kPi, 2.0, 1e-6},
        {"ln x on [0,1]", [](double x) { return std::log(x); }, 0.0, 1.0, -1.0, 2e-4},
        // An inverse square-root end singularity converges slowly: the
        // extrapolation weights do not match its error expansion.
        {"1/sqrt(x) on [0,4]", [](double x) { return 1.0 / std::sqrt(x); }, 0.0, 4.0, 4.0, 3e-3},
        {"exp on [1,0] (reversed)", [](double x) { return std::exp(x); }, 1.0, 0.0, 1.0 - std::exp(1.0), 1e-6},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(integrateMidpoint(c.f, c.a, c.b, 1e-6), c.exact, c.tolerance * std::fabs(c.exact)) << c.name;
    }
}

TEST(MidpointQuadrature, StagesSampleTheMidpointsOfTheOuterThirds) {
    std::vector<double> points;
    auto record = [&points](double x) {
        points.push_back(x);
        return 1.0;
    };
    double s = 0.0;
    midpointStage(record, 0.0, 9.0, s, 1);
    midpointStage(record, 0.0, 9.0, s, 2);
    midpointStage(record, 0.0, 9.0, s, 3);
    const std::vector<double> expected = {4.5, 1.5, 7.5, 0.5, 2.5, 3.5, 5.5, 6.5, 8.5};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(points[i], expected[i], 1e-12) << i;
    EXPECT_NEAR(s, 9.0, 1e-12);
}

TEST(MidpointQuadrature, StopsAfterNineEvaluationsAtTheEarliest) {
    int evaluations = 0;
    const double r = integrateMidpoint(
        [&evaluations](double x) {
            ++evaluations;
            return 2.0 * x + 1.0;
        },
        0.0, 2.0, 1e-12);
    EXPECT_EQ(evaluations, 9);
    EXPECT_NEAR(r, 6.0, 1e-12);
}

TEST(MidpointQuadrature, EmptyIntervalRunsAllTenStagesAndGivesZero) {
    int evaluations = 0;
    const double r = integrateMidpoint(
        [&evaluations](double) {
            ++evaluations;
            return 5.0;
        },
        1.0, 1.0, 1e-3);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(evaluations, 19683);
}

TEST(MidpointQuadrature, InBatchesGivesTheBitsOfThePointByPointRule) {
    // The points, the order of the stage sums and the stopping test are
    // the same; a tolerance no stage meets runs all ten stages, so stages
    // of more than one batch (13122 points) are summed across batches.
    struct Case {
        double a, b, eps;
    };
    const auto f = [](double x) { return std::sqrt(std::fabs(x)) * std::log(1.0 + x * x) + 1.0 / (1.5 - x); };
    for (const Case& c : {Case{0.0, 1.0, 1e-3}, Case{-1.0, 0.999, 1e-9}, Case{1.0, -0.5, 0.0}, Case{0.3, 0.3, 1e-3}}) {
        int stages = 0;
        const double batched = integrateMidpointInBatches(
            [&](const double* x, double* out, int count) {
                ++stages;
                for (int i = 0; i < count; ++i) out[i] = f(x[i]);
            },
            c.a, c.b, c.eps);
        const double pointwise = integrateMidpoint(f, c.a, c.b, c.eps);
        EXPECT_EQ(std::memcmp(&batched, &pointwise, sizeof batched), 0) << c.a << " " << c.b << " " << c.eps;
        if (c.eps == 0.0) {
            EXPECT_GT(stages, kMaxMidpointStages);
        }
    }
}

}  // namespace
}  // namespace quenlor
