#include "fracture/integrands.h"

#include <gtest/gtest.h>
#include <bit>
#include <cstdint>

#include <cmath>
#include <cstring>
#include <memory>

#include "numerics/midpoint_quadrature.h"
#include "numerics/processor_features.h"

namespace quenlor {
namespace {

TEST(CrackOpeningKernel, IsTheStepLoadOpening) {
    // c = 0.5, d = +1, e = -1 at x = 0: D = 0.5, N = 1, y = 2.
    EXPECT_NEAR(crackOpeningKernel({0.5, 1.0, -1.0}, 0.0), 0.5 * std::log(2.0 + std::sqrt(3.0)), 1e-15);
    // On the integrated side it is |x - b| arcosh((1 - b x)/|x - b|), b = -d e c.
    const double b = 0.3;
    for (double x : {0.5, 0.8, 0.99}) {
        const double expected = (x - b) * std::acosh((1.0 - b * x) / (x - b));
        EXPECT_NEAR(crackOpeningKernel({b, -1.0, 1.0}, x), expected, 1e-14) << x;
    }
}

TEST(CrackOpeningKernel, InBatchesGivesTheBitsOfSinglePoints) {
    // The four settings of the section area's integrals, the points of a
    // midpoint stage on each side of the interface (the floors act where D
    // or N fall to 1e-20 or below, the wrong side gives NaN), and batch
    // lengths that leave every remainder of four.
    const KernelParameters settings[] = {{0.6, 1.0, -1.0}, {0.6, -1.0, 1.0}, {0.999, -1.0, -1.0}, {0.999, 1.0, 1.0}};
    double x[kMidpointBatch];
    for (int i = 0; i < kMidpointBatch; ++i) x[i] = -1.0 + (i + 0.5) * (2.0 / kMidpointBatch);
    x[7] = 0.6;      // D = 0 for the first two settings
    x[11] = -0.999;  // and for the last two
    x[13] = 1.0;
    for (bool wide : {true, false}) {
        useWidePaths(wide);
        for (const KernelParameters& k : settings) {
            for (int count : {kMidpointBatch, 1, 2, 3, 6, 18, 54, 162}) {
                double batch[kMidpointBatch];
                crackOpeningKernelBatch(k, x, batch, count);
                for (int i = 0; i < count; ++i) {
                    const double single = crackOpeningKernel(k, x[i]);
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[i]), std::bit_cast<std::uint64_t>(single))
                        << "x = " << x[i] << " c = " << k.kernelPosition << " count " << count << " wide " << wide;
                }
            }
        }
    }
    useWidePaths(true);
}

TEST(ConvolutionIntegrands, ClampBothTimeArgumentsAndCombineTheFits) {
    auto state = std::make_unique<ModelState>();
    state->march.currentTime = 2.0;
    state->fits.pressureDerivativeFitScale = 3.0;
    state->fits.pressureDerivativeFitExponent = -0.5;
    state->fits.storageDerivativeFitIntercept = 0.2;
    state->fits.storageDerivativeFitSlope = 0.1;
    state->derived.dimensionlessFractureStorage = 0.5;
    const double tau = 0.5;
    const double l = 0.2 + 0.1 * std::log(tau);
    const double k = 3.0 / std::sqrt(1.5);
    EXPECT_NEAR(rateConvolutionIntegrand(*state, tau), (1.0 - 0.5 * l) * k, 1e-15);
    EXPECT_NEAR(storageConvolutionIntegrand(*state, tau), -(k * 0.5 * l), 1e-15);
    // At tau = t the power takes 1e-15; at tau = 0 the logarithm does.
    EXPECT_NEAR(rateConvolutionIntegrand(*state, 2.0),
                (1.0 - 0.5 * (0.2 + 0.1 * std::log(2.0))) * 3.0 / std::sqrt(1e-15), 1e-6);
    EXPECT_TRUE(std::isfinite(storageConvolutionIntegrand(*state, 0.0)));
}

}  // namespace
}  // namespace quenlor
