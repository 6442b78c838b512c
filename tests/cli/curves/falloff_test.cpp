// The fall-off view a host derives from a unit-rate response, on
// responses whose fall-off is known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "curves/falloff.h"

namespace quenlor {
namespace {

constexpr double kTight = 1e-12;  // relative, for sums of a few terms

std::vector<double> logTimes(double first, double last, int n) {
    std::vector<double> t(n);
    for (int i = 0; i < n; ++i) t[i] = first * std::pow(last / first, static_cast<double>(i) / (n - 1));
    return t;
}

// A semilog straight line p = m ln t + c superposes exactly into
// m ln te + c (Agarwal 1980), whose derivative over ln te is m.
TEST(FallOffView, ASemilogLineBecomesTheSameLineInEquivalentTime) {
    const double m = 12.5, c = 40.0, tp = 2.5;
    const auto response = [&](double t) { return m * std::log(t) + c; };
    const std::vector<double> dts = logTimes(0.01, 100.0, 60);
    const FallOffView view = fallOffView(response, tp, dts, 0.1, GAlpha::linear);
    ASSERT_EQ(view.points.size(), dts.size());
    for (std::size_t i = 0; i < dts.size(); ++i) {
        const double te = tp * dts[i] / (tp + dts[i]);
        EXPECT_NEAR(view.points[i].equivalentTime, te, kTight * te);
        EXPECT_NEAR(view.points[i].pressureChange, m * std::log(te) + c, 1e-10 * (std::fabs(m * std::log(te)) + c));
        EXPECT_NEAR(view.derivativeOverLnTe[i], m, 1e-9 * m) << "dt " << dts[i];
    }
    // The fit's derivative of measured values takes te from dt itself.
    std::vector<double> dp;
    for (const FallOffPoint& f : view.points) dp.push_back(f.pressureChange);
    for (double d : fallOffDerivative(tp, dts, dp, 0.1)) EXPECT_NEAR(d, m, 1e-9 * m);
}

// Nolte's G with alpha = 1 and 1/2 from its closed forms, and G dp/dG
// from the view's dp/dG and from gTimesDerivative, two arrangements of
// the same quotient.
TEST(FallOffView, GFunctionFollowsNoltesClosedForms) {
    const double tp = 1.5;
    const auto response = [](double t) { return 100.0 * std::sqrt(t) + 3.0 * t; };
    const std::vector<double> dts = logTimes(0.05, 40.0, 50);
    for (GAlpha alpha : {GAlpha::linear, GAlpha::squareRoot}) {
        const FallOffView view = fallOffView(response, tp, dts, 0.2, alpha);
        std::vector<double> dp;
        for (const FallOffPoint& f : view.points) dp.push_back(f.pressureChange);
        const std::vector<double> gdg = gTimesDerivative(tp, dts, dp, 0.2, alpha);
        for (std::size_t i = 0; i < dts.size(); ++i) {
            const double x = dts[i] / tp;
            const double g =
                alpha == GAlpha::linear
                    ? 4.0 / std::numbers::pi * (4.0 / 3.0) * (std::pow(1.0 + x, 1.5) - std::pow(x, 1.5) - 1.0)
                    : 4.0 / std::numbers::pi *
                          ((1.0 + x) * std::asin(1.0 / std::sqrt(1.0 + x)) + std::sqrt(x) - std::numbers::pi / 2.0);
            EXPECT_NEAR(view.g[i], g, 1e-12 * (1.0 + g)) << "x " << x;
            EXPECT_NEAR(gdg[i], view.g[i] * view.derivativeOverG[i], kTight * std::fabs(gdg[i]) + 1e-300);
        }
    }
    EXPECT_STREQ(alphaText(GAlpha::linear), "1");
    EXPECT_STREQ(alphaText(GAlpha::squareRoot), "1/2");
}

}  // namespace
}  // namespace quenlor
