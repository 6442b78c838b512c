#include "flow/laplace_solution.h"

#include <cmath>

#include "numerics/elementary_functions.h"
#include "numerics/processor_features.h"
#include "numerics/special_functions.h"

#if defined(QUENLOR_HAVE_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace quenlor {

namespace {

// Up to here exponentialIntegralE1 is finite (see below).
constexpr double kLargestFiniteE1Argument = 1e60;

// The solution's pieces at count points: the tangent's argument a and the
// E1 correction's argument x.
struct Pieces {
    double a[kMaxSolutionBatch];
    double tangent[kMaxSolutionBatch];
    double x[kMaxSolutionBatch];
};

// a = sqrt(s/eta + (2/FcD) u / (1 + F u)), u = sqrt(s + sqrt(s)), from
// point `from` on.
void tangentArguments(const LaplaceSolutionParameters& q, const double* s, Pieces& w, int from, int count) {
    for (int i = from; i < count; ++i) {
        const double u = std::sqrt(s[i] + std::sqrt(s[i]));
        w.a[i] = std::sqrt(s[i] / q.fractureDiffusivity + (2.0 / q.conductivity) * u / (1.0 + q.faceSkinFactor * u));
    }
}

// pi / (FcD s a tanh a) and x = sqrt(H s), from point `from` on.
void uncorrectedSolutions(const LaplaceSolutionParameters& q, const double* s, Pieces& w, double* out, int from,
                          int count) {
    const double pi = portableAcos(-1.0);
    for (int i = from; i < count; ++i) {
        // w.tangent[0, count) was written by portableTanhBatch, in another
        // translation unit, which the static analyser does not follow.
        // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
        out[i] = pi / (q.conductivity * s[i] * w.a[i] * w.tangent[i]);
        w.x[i] = std::sqrt(q.e1ArgumentScale * s[i]);
    }
}

#if defined(QUENLOR_HAVE_AVX2_PATHS)
// The same four points at a time: the same IEEE operations in the same
// order (square roots and quotients are correctly rounded in every lane),
// so the same bits. Both return the first point left for the plain loop.
__attribute__((target("avx2"))) int tangentArgumentsAvx2(const LaplaceSolutionParameters& q, const double* s, Pieces& w,
                                                         int count) {
    const __m256d eta = _mm256_set1_pd(q.fractureDiffusivity);
    const __m256d twoOverConductivity = _mm256_set1_pd(2.0 / q.conductivity);
    const __m256d skin = _mm256_set1_pd(q.faceSkinFactor);
    const __m256d one = _mm256_set1_pd(1.0);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d si = _mm256_loadu_pd(s + i);
        const __m256d u = _mm256_sqrt_pd(_mm256_add_pd(si, _mm256_sqrt_pd(si)));
        const __m256d flow =
            _mm256_div_pd(_mm256_mul_pd(twoOverConductivity, u), _mm256_add_pd(one, _mm256_mul_pd(skin, u)));
        _mm256_storeu_pd(w.a + i, _mm256_sqrt_pd(_mm256_add_pd(_mm256_div_pd(si, eta), flow)));
    }
    return i;
}

__attribute__((target("avx2"))) int uncorrectedSolutionsAvx2(const LaplaceSolutionParameters& q, const double* s,
                                                             Pieces& w, double* out, int count) {
    const __m256d pi = _mm256_set1_pd(portableAcos(-1.0));
    const __m256d conductivity = _mm256_set1_pd(q.conductivity);
    const __m256d scale = _mm256_set1_pd(q.e1ArgumentScale);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d si = _mm256_loadu_pd(s + i);
        const __m256d denominator = _mm256_mul_pd(
            _mm256_mul_pd(_mm256_mul_pd(conductivity, si), _mm256_loadu_pd(w.a + i)), _mm256_loadu_pd(w.tangent + i));
        _mm256_storeu_pd(out + i, _mm256_div_pd(pi, denominator));
        _mm256_storeu_pd(w.x + i, _mm256_sqrt_pd(_mm256_mul_pd(scale, si)));
    }
    return i;
}
#endif

}  // namespace

double laplaceWellboreSolution(const LaplaceSolutionParameters& parameters, double s) {
    double p;
    laplaceWellboreSolutionBatch(parameters, &s, &p, 1);
    return p;
}

void laplaceWellboreSolutionBatch(const LaplaceSolutionParameters& parameters, const double* s, double* out,
                                  int count) {
    Pieces w;
    int done = 0;
#if defined(QUENLOR_HAVE_AVX2_PATHS)
    if (processorHasAvx2()) done = tangentArgumentsAvx2(parameters, s, w, count);
#endif
    tangentArguments(parameters, s, w, done, count);
    portableTanhBatch(w.a, w.tangent, count);
    done = 0;
#if defined(QUENLOR_HAVE_AVX2_PATHS)
    if (processorHasAvx2()) done = uncorrectedSolutionsAvx2(parameters, s, w, out, count);
#endif
    uncorrectedSolutions(parameters, s, w, out, done, count);
    // Without the correction (a zero weight, as shipped) the factor is
    // 1 - 0 E1 = 1 exactly wherever E1(x) is finite, and E1 is skipped (by
    // callgrind's count 30 % of the solution's instructions). For
    // 0 < x <= 1 it is a polynomial less ln x, and up to 1e60
    // e^-x P(x) / (x Q(x)) with P and Q quartics far from overflow; outside
    // that range (NaN, 0, or so large that P overflows to a NaN factor) the
    // product is formed as always.
    const double weight = parameters.e1CorrectionWeight;
    for (int i = 0; i < count; ++i) {
        const double x = w.x[i];
        if (weight == 0.0 && x > 0.0 && x <= kLargestFiniteE1Argument) continue;
        out[i] = out[i] * (1.0 - weight * exponentialIntegralE1(x));
    }
}

}  // namespace quenlor
