// Numerical Laplace inversion by the Stehfest algorithm (H. Stehfest,
// "Algorithm 368: Numerical inversion of Laplace transforms", Comm. ACM
// 13(1), 1970, with the remark of 13(10)).
//
// f(t) ~ (ln 2 / t) sum_{i=1..N} V(i) F(i ln2 / t), with the Stehfest
// weights V(i) = (-1)^(N/2+i) sum_k k^(N/2) (2k)! / ((N/2-k)! k! (k-1)!
// (i-k)! (2k-i)!). N is even, 2..18 (the power k^(N/2) is formed in 32-bit
// integers, exact up to N/2 = 9). The weights alternate in sign and grow
// quickly (largest magnitude 3.8e5 for N = 10, 8.0e6 for N = 12, 7.9e10
// for N = 18), so the sum loses about that factor of precision by
// cancellation: N = 10..14 suits smooth transforms in double precision. The same cancellation magnifies a
// last-bit difference in the transform's elementary functions, which is
// why the model computes them itself (numerics/elementary_functions.h).
//
// One inversion yields four values at t: the pressure p (inverse of the
// transform), its time derivative (inverse of s p), the pressure with a
// storage coefficient C (inverse of p / (1 + C s^2 p)) and its derivative.
//
// The weights are kept in a StehfestTable and rebuilt whenever the table
// was not built for the requested N in this process, whatever the term
// count that the caller claims for it; that count is then set to N.
#pragma once

#include <cstdint>

#include "numerics/elementary_functions.h"

namespace quenlor {

inline constexpr int kMaxStehfestTerms = 18;

// Stehfest weights V(1..N) and the term count they were built for in this
// process (0: never built).
struct StehfestTable {
    double weights[kMaxStehfestTerms + 1];  // index 0 unused
    std::int32_t builtFor;
};

struct InversionResult {
    double pressure;
    double pressureDerivative;
    double storagePressure;
    double storagePressureDerivative;
};

// Rebuilds table for N terms (N even, 2..18).
void buildStehfestWeights(int terms, StehfestTable& table);

// Whether N is a term count the weights can be built for.
inline bool isValidStehfestTermCount(int terms) { return terms >= 2 && terms <= kMaxStehfestTerms && terms % 2 == 0; }

// Makes sure table holds the weights for N; claimedTerms is the caller's
// record of the N the weights were built for, updated to N.
inline void ensureStehfestWeights(int terms, StehfestTable& table, std::int32_t& claimedTerms) {
    if (table.builtFor != terms) buildStehfestWeights(terms, table);
    claimedTerms = terms;
}

// Inverts a transform F at t > 0, F evaluated at all N points at once:
// transformBatch(s, out, N) writes F(s[i]) to out[i].
template <class TransformBatch>
InversionResult invertTransformBatch(TransformBatch&& transformBatch, int terms, double t, double storage,
                                     StehfestTable& table, std::int32_t& claimedTerms) {
    InversionResult r{0.0, 0.0, 0.0, 0.0};
    if (!isValidStehfestTermCount(terms)) return r;  // callers reject such counts first
    ensureStehfestWeights(terms, table, claimedTerms);
    const double a = portableLog(2.0) / t;
    double points[kMaxStehfestTerms];
    double values[kMaxStehfestTerms];
    for (int i = 1; i <= terms; ++i) points[i - 1] = i * a;
    transformBatch(points, values, terms);
    for (int i = 1; i <= terms; ++i) {
        const double s = points[i - 1];
        const double v = table.weights[i];
        const double p = values[i - 1];
        r.pressure += v * p;
        r.pressureDerivative += v * p * s;
        const double pw = p / (1.0 + storage * p * s * s);
        r.storagePressure += v * pw;
        r.storagePressureDerivative += v * pw * s;
    }
    r.pressure *= a;
    r.pressureDerivative *= a;
    r.storagePressure *= a;
    r.storagePressureDerivative *= a;
    return r;
}

// The same with a callable double(double) evaluated point by point (the
// points in increasing order): the same bits as the batch with the same F.
template <class Transform>
InversionResult invertTransform(Transform&& transform, int terms, double t, double storage, StehfestTable& table,
                                std::int32_t& claimedTerms) {
    return invertTransformBatch(
        [&transform](const double* s, double* out, int count) {
            for (int i = 0; i < count; ++i) out[i] = transform(s[i]);
        },
        terms, t, storage, table, claimedTerms);
}

}  // namespace quenlor
