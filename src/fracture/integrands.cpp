#include "fracture/integrands.h"

#include <algorithm>
#include <cmath>

#include "numerics/processor_features.h"

#if defined(QUENLOR_HAVE_AVX2_PATHS)
#include <immintrin.h>
#endif

#include "numerics/elementary_functions.h"
#include "numerics/midpoint_quadrature.h"

namespace quenlor {

namespace {

struct ConvolutionTerms {
    double storageDerivative;  // L
    double kernel;             // K
};

ConvolutionTerms convolutionTerms(const ModelState& state, double tau) {
    const SweepFits& f = state.fits;
    const double l =
        f.storageDerivativeFitIntercept + f.storageDerivativeFitSlope * portableLog(std::max(tau, kArgumentFloor));
    const double lag = std::max(state.march.currentTime - tau, kArgumentFloor);
    if (state.probe) state.probe->power(lag, f.pressureDerivativeFitExponent);
    const double k = f.pressureDerivativeFitScale * portablePow(lag, f.pressureDerivativeFitExponent);
    return {l, k};
}

}  // namespace

namespace {

// The arcosh argument y + sqrt(y^2 - 1), y = max(N, 1e-20)/max(D, 1e-20),
// and D of the kernel at count points, as crackOpeningKernel forms them.
void kernelArguments(double c, double d, double e, const double* x, double* den, double* argument, int count) {
    for (int i = 0; i < count; ++i) {
        den[i] = x[i] * e + d * c;
        const double num = x[i] * d * e * c + 1.0;
        const double y =
            (num > kDivisionFloor ? num : kDivisionFloor) / (den[i] > kDivisionFloor ? den[i] : kDivisionFloor);
        argument[i] = y + std::sqrt(y * y - 1.0);
    }
}

#if defined(QUENLOR_HAVE_AVX2_PATHS)
// The same four at a time: the same operations in the same order, each
// lane rounded as the scalar code rounds (no fused multiply-add). max_pd
// returns its second operand unless the first is greater, as the scalar
// floors do, NaN included.
__attribute__((target("avx2"))) void kernelArgumentsAvx2(double c, double d, double e, const double* x, double* den,
                                                         double* argument, int count) {
    const __m256d vd = _mm256_set1_pd(d);
    const __m256d ve = _mm256_set1_pd(e);
    const __m256d vc = _mm256_set1_pd(c);
    const __m256d dc = _mm256_set1_pd(d * c);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d floor = _mm256_set1_pd(kDivisionFloor);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d xi = _mm256_loadu_pd(x + i);
        const __m256d di = _mm256_add_pd(_mm256_mul_pd(xi, ve), dc);
        const __m256d ni = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(xi, vd), ve), vc), one);
        const __m256d y = _mm256_div_pd(_mm256_max_pd(ni, floor), _mm256_max_pd(di, floor));
        const __m256d root = _mm256_sqrt_pd(_mm256_sub_pd(_mm256_mul_pd(y, y), one));
        _mm256_storeu_pd(den + i, di);
        _mm256_storeu_pd(argument + i, _mm256_add_pd(y, root));
    }
    kernelArguments(c, d, e, x + i, den + i, argument + i, count - i);
}
#endif

}  // namespace

void crackOpeningKernelBatch(const KernelParameters& k, const double* x, double* out, int count) {
    double den[kMidpointBatch];
#if defined(QUENLOR_HAVE_AVX2_PATHS)
    if (processorHasAvx2())
        kernelArgumentsAvx2(k.kernelPosition, k.kernelPositionSign, k.kernelSideSign, x, den, out, count);
    else
#endif
        kernelArguments(k.kernelPosition, k.kernelPositionSign, k.kernelSideSign, x, den, out, count);
    portableLogBatch(out, out, count);
    for (int i = 0; i < count; ++i) out[i] = den[i] * out[i];
}

double rateConvolutionIntegrand(const ModelState& state, double tau) {
    const ConvolutionTerms c = convolutionTerms(state, tau);
    return (1.0 - state.derived.dimensionlessFractureStorage * c.storageDerivative) * c.kernel;
}

double storageConvolutionIntegrand(const ModelState& state, double tau) {
    const ConvolutionTerms c = convolutionTerms(state, tau);
    return -(c.kernel * state.derived.dimensionlessFractureStorage * c.storageDerivative);
}

}  // namespace quenlor
