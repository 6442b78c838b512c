// The constant-storage response (closure model 0) against an independent
// computation of the same response.
//
// With constant storage the model's table is the unit-rate response with
// storage: during injection the fracture's storage C_fD, after shut-in the
// wellbore's C_D. When the two are equal, the whole table is the inverse
// Laplace transform of p(s) / (1 + C s^2 p(s)), which this test computes
// itself: its own trilinear Laplace-space solution and its own Stehfest
// weights (Stehfest 1970, 12 terms), inverted at the row times. The
// injection rows are that inversion in the model too; the fall-off rows
// come from a different method, a march that convolves the pressure
// changes after shut-in with fitted power laws and the injection period
// with convolution integrals, then a tail that scales one interval per
// step. The run is the constant-storage reference run with the wellbore
// volume that makes C_D = C_fD.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "support/reference_runs.h"
#include "support/test_files.h"

namespace quenlor {
namespace {

// The injection rows: the same inversion in other elementary functions,
// whose last-bit differences the alternating weights (up to 8e6) magnify;
// measured 8.6e-11.
constexpr double kInversionAgreement = 1e-9;

// The equal-step fall-off: each earlier step's pressure change is weighted
// by a power law fitted to the inverted derivative over the second sweep
// (T/20 to T here) and read at one point of each interval (the current
// step's midpoint, each earlier step's start). The derivative grows
// without bound at short times, so that point rule is only first order;
// the fitted law's bias at the controls' step size partly offsets it, and
// past T the law is extrapolated. Measured on these controls, with either
// integrand: 3.2 % at the last equal step, growing about 0.1 % a step as
// the history reaches past the fitted range. Replacing parts of the same
// march: exact derivatives instead of the fitted law, 18 % off; exact
// injection-period integrals instead of the fitted integrands, still
// 3.2 %; the integrals by a fine quadrature instead of to the tolerance of
// 1e-4 and 1e-3, within 3e-6 of the march. The fits and the point rule set
// the error, not the quadrature.
constexpr double kEqualStepAgreement = 0.04;

// The tail: one earlier interval evaluated per step and scaled to the
// whole history, the curve shifted by the constant that puts the first
// tail row on the extrapolated equal steps. Measured: 4.7 % at the first
// tail row, 14.9 % at the last; the full history with the point rule on
// the tail's long geometric steps would be 48 % off.
constexpr double kTailAgreement = 0.16;

// The host's values of the run, by name.
struct Inputs {
    double halfLength, faceSkin, conductivity, height1, height2, young, poisson;
    double thickness, totalCompressibility, porosity;
    explicit Inputs(const testing_support::ReferenceRun& run)
        : halfLength(run.parameters[2]),
          faceSkin(run.parameters[1]),
          conductivity(run.parameters[5]),
          height1(run.parameters[3]),
          height2(run.parameters[4]),
          young(run.parameters[10]),
          poisson(run.parameters[11]),
          thickness(run.layer[1]),
          totalCompressibility(run.layer[6]),
          porosity(run.layer[7]) {}
};

const double kPi = std::acos(-1.0);

// Complete elliptic integral of the second kind by the arithmetic-geometric
// mean (Abramowitz and Stegun 17.6), for the modulus k with k^2 = 1 - m^2.
double ellipticE(double m) {
    double a = 1.0, b = m, sum = 0.5 * (1.0 - m * m), power = 1.0;
    for (int i = 0; i < 20; ++i) {
        const double c = 0.5 * (a - b);
        const double next = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = next;
        sum += power * c * c;
        power *= 2.0;
    }
    return kPi / (2.0 * a) * (1.0 - sum);
}

// The open fracture's volume change per unit net pressure (ft^3/psi): an
// elliptical crack of half length Xf and height H in an elastic solid
// (Green and Sneddon 1950), with the shorter of 2 Xf and H across it.
double fractureCompliance(const Inputs& in) {
    const double xf = in.halfLength, h = in.height1 + in.height2;
    const double m = std::fmin(xf, 0.5 * h) / std::fmax(xf, 0.5 * h);
    return 2.0 / 3.0 * kPi * xf * h * std::fmin(2.0 * xf, h) * (1.0 - in.poisson * in.poisson) /
           (in.young * ellipticE(m));
}

// A storage volume (ft^3/psi) made dimensionless on the pay zone the
// fracture reaches: C / (2 pi phi ce min(H, h) Xf^2), ce the total
// compressibility with the rock's uniaxial share.
double dimensionlessStorage(double storage, const Inputs& in) {
    const double ce = in.totalCompressibility + 3.0 * (1.0 - 2.0 * in.poisson) / (in.young * in.porosity);
    const double h = std::fmin(in.height1 + in.height2, in.thickness);
    return storage / (2.0 * kPi * in.porosity * ce * h * in.halfLength * in.halfLength);
}

// The wellbore volume (bbl) whose storage ct V equals the fracture's.
constexpr double kCubicFeetPerBarrel = 5.614583;
double matchingWellboreVolume(const Inputs& in) {
    return fractureCompliance(in) / (kCubicFeetPerBarrel * in.totalCompressibility);
}

// The Stehfest weights V(1..n) in long double from their closed form.
std::vector<double> stehfestWeights(int n) {
    auto factorial = [](int k) {
        long double f = 1.0L;
        for (int i = 2; i <= k; ++i) f *= i;
        return f;
    };
    const int half = n / 2;
    std::vector<double> v(static_cast<std::size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        long double sum = 0.0L;
        for (int k = (i + 1) / 2; k <= std::min(i, half); ++k)
            sum += std::pow(static_cast<long double>(k), half) * factorial(2 * k) /
                   (factorial(half - k) * factorial(k) * factorial(k - 1) * factorial(i - k) * factorial(2 * k - i));
        v[static_cast<std::size_t>(i)] = static_cast<double>((half + i) % 2 == 0 ? sum : -sum);
    }
    return v;
}

// The unit-rate wellbore pressure with constant storage C at time t: the
// Stehfest inversion of pw(s) = p(s) / (1 + C s^2 p(s)), p(s) the trilinear
// solution of a finite-conductivity fracture (Lee and Brockenbrough 1986)
// with face skin S, fracture diffusivity eta and conductivity FcD:
// u = sqrt(s + sqrt s), a = sqrt(s / eta + (2 / FcD) u / (1 + 2 S u / pi)),
// p(s) = pi / (FcD s a tanh a).
class StorageSolution {
public:
    StorageSolution(double conductivity, double diffusivity, double skin, double storage)
        : fcd_(conductivity),
          eta_(diffusivity),
          skinFactor_(2.0 * skin / kPi),
          storage_(storage),
          weights_(stehfestWeights(kTerms)) {}

    double operator()(double t) const {
        const double a = std::log(2.0) / t;
        double sum = 0.0;
        for (int i = 1; i <= kTerms; ++i) {
            const double s = i * a;
            const double p = laplace(s);
            sum += weights_[static_cast<std::size_t>(i)] * p / (1.0 + storage_ * s * s * p);
        }
        return a * sum;
    }

private:
    static constexpr int kTerms = 12;
    double laplace(double s) const {
        const double u = std::sqrt(s + std::sqrt(s));
        const double a = std::sqrt(s / eta_ + (2.0 / fcd_) * u / (1.0 + skinFactor_ * u));
        return kPi / (fcd_ * s * a * std::tanh(a));
    }
    double fcd_, eta_, skinFactor_, storage_;
    std::vector<double> weights_;
};

double relative(double value, double expected) { return value / expected - 1.0; }

// The convolution integrand of the injection period: the rate or the
// storage form.
class ConstantStorage : public ::testing::TestWithParam<int> {};

TEST_P(ConstantStorage, FollowsTheSolutionWithStorageAsCloselyAsItsFitsAllow) {
    const testing_support::ReferenceRun run = testing_support::readReferenceRun("constant-storage-storage-integrand");
    ASSERT_FALSE(HasFailure());
    const Inputs in(run);
    const testing_support::ScratchDirectory data;
    testing_support::copyDataFiles(run, data.path());
    testing_support::writeDefaultGrid(data.path());  // apparent skin = face skin

    Model model;
    model.setDataDirectory(data.path());
    const std::optional<ControlRecord> fileControls = model.fileControls();
    ASSERT_TRUE(fileControls.has_value());
    ControlRecord c = *fileControls;
    ASSERT_EQ(c.closureModel, kConstantStorageCode);
    c.quadratureSwitch = GetParam();
    c.e1CorrectionWeight = 0.0;  // the solution above has no E1 correction
    // Every injection row and step pressure an inversion: below these times
    // the march takes fitted power laws instead (with the reference run's
    // 6e-4 its first row, at 4e-4, is 7.4 % off).
    c.minInjectionInversionTime = 0.0;
    c.minShutInInversionTime = 0.0;
    model.holdControls(c);

    std::array<double, kParameterCount> parameters = run.parameters;
    parameters[0] = matchingWellboreVolume(in);
    ASSERT_EQ(model.setActiveLayer(parameters.data(), run.layer.data()), RunResult::ran);
    const RunSummary summary = model.summary();
    ASSERT_TRUE(summary.fullResponse);

    const StorageSolution solution(in.conductivity, c.fractureDiffusivity, std::fabs(in.faceSkin),
                                   dimensionlessStorage(fractureCompliance(in), in));
    const auto times = model.rowTimes();
    const auto values = model.rowValues();
    const int lastInjectionRow = 1 + c.stepsPerInjection;
    double worstInjection = 0.0, worstEqualSteps = 0.0, worstTail = 0.0;
    for (int row = 2; row <= summary.rows; ++row) {
        const double t = times[static_cast<std::size_t>(row - 1)];
        const double e = relative(values[static_cast<std::size_t>(row - 1)], solution(t));
        if (row <= lastInjectionRow) {
            EXPECT_LT(std::fabs(e), kInversionAgreement) << "injection row " << row << " at t = " << t;
            worstInjection = std::fmax(worstInjection, std::fabs(e));
        } else if (row < summary.firstTailRow) {
            EXPECT_LT(std::fabs(e), kEqualStepAgreement) << "fall-off row " << row << " at t = " << t;
            worstEqualSteps = std::fmax(worstEqualSteps, std::fabs(e));
        } else {
            EXPECT_LT(std::fabs(e), kTailAgreement) << "tail row " << row << " at t = " << t;
            worstTail = std::fmax(worstTail, std::fabs(e));
        }
    }
    RecordProperty("largest_injection_difference", testing_support::differenceText(worstInjection));
    RecordProperty("largest_equal_step_difference", testing_support::differenceText(worstEqualSteps));
    RecordProperty("largest_tail_difference", testing_support::differenceText(worstTail));
}

INSTANTIATE_TEST_SUITE_P(Falloff, ConstantStorage, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("RateIntegrand") : std::string("StorageIntegrand");
                         });

}  // namespace
}  // namespace quenlor
