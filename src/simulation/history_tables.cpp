#include "simulation/history_tables.h"

#include "fracture/closure_storage.h"
#include "numerics/elementary_functions.h"
#include "numerics/processor_features.h"
#include "numerics/same_bits.h"

#if defined(QUENLOR_HAVE_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace quenlor {

namespace {

// Entry of lag j.
constexpr int lagEntry(int j) { return kRecordLastIndex - j; }

void refreshLagPower(ModelState& s, int entry, double x) {
    ReuseMemo& memo = s.memo;
    memo.lagValue[entry] = fittedPower(s, x, memo.lagExponent);
    memo.lagArgument[entry] = x;
}

// Makes the table one of powers with this exponent.
void useLagExponent(ModelState& s, double exponent) {
    ReuseMemo& memo = s.memo;
    if (memo.lagPowersReady && sameBits(memo.lagExponent, exponent)) return;
    const double zeroPower = portablePow(0.0, exponent);
    for (int i = 0; i <= kRecordLastIndex; ++i) {
        memo.lagArgument[i] = 0.0;
        memo.lagValue[i] = zeroPower;
    }
    memo.lagExponent = exponent;
    memo.lagPowersReady = true;
}

void refreshWeightedChange(ModelState& s, int k, bool keep) {
    ReuseMemo& memo = s.memo;
    memo.changeValue[k] = freshWeightedChange(s, k);
    memo.changeLow[k] = s.march.pressureRecord[k - 1];
    memo.changeHigh[k] = s.march.pressureRecord[k];
    if (keep && k == memo.weightedChangeCount + 1) memo.weightedChangeCount = k;
}

// Lags n-k for k = first..last, one at a time; false as for
// refreshLagPowers. previousBeyond carries whether the time at k-1 lies
// beyond the end.
bool refreshLagPowersPlain(ModelState& s, int n, int first, int last, bool bothEnds, bool previousBeyond) {
    const double* t = s.march.timeRecord;
    const double tn = t[n];
    const double end = s.control.simulationEndTime;
    const double* arguments = s.memo.lagArgument + lagEntry(n);  // lag n - k at arguments[k]
    for (int k = first; k <= last; ++k) {
        const double x = tn - t[k];
        const bool beyond = x > end;
        if (beyond && (previousBeyond || !bothEnds)) return false;
        previousBeyond = beyond;
        if (!sameBits(arguments[k], x)) refreshLagPower(s, lagEntry(n) + k, x);
    }
    return true;
}

bool isStaleChange(const ModelState& s, int k) {
    const ReuseMemo& memo = s.memo;
    return !sameBits(memo.changeLow[k], s.march.pressureRecord[k - 1]) ||
           !sameBits(memo.changeHigh[k], s.march.pressureRecord[k]);
}

#if defined(QUENLOR_HAVE_AVX2_PATHS)
// Four lags at a time: their times from the records compared as bits with
// the kept arguments.
__attribute__((target("avx2"))) bool refreshLagPowersAvx2(ModelState& s, int n, int last, bool bothEnds) {
    const double* t = s.march.timeRecord;
    const double* arguments = s.memo.lagArgument + lagEntry(n);  // lag n - k at arguments[k]
    const __m256d tn = _mm256_set1_pd(t[n]);
    const __m256d end = _mm256_set1_pd(s.control.simulationEndTime);
    unsigned previousBeyond = 0;
    int k = 0;
    for (; k + 3 <= last; k += 4) {
        const __m256d x = _mm256_sub_pd(tn, _mm256_loadu_pd(t + k));
        const unsigned beyond = static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(x, end, _CMP_GT_OQ)));
        if (bothEnds ? (beyond & ((beyond << 1) | previousBeyond)) != 0 : beyond != 0) return false;
        previousBeyond = beyond >> 3;
        const __m256i same = _mm256_cmpeq_epi64(_mm256_castpd_si256(x),
                                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(arguments + k)));
        const unsigned stale = ~static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(same))) & 0xFu;
        if (stale != 0) {
            double times[4];
            _mm256_storeu_pd(times, x);
            for (int lane = 0; lane < 4; ++lane)
                if ((stale >> lane) & 1u) refreshLagPower(s, lagEntry(n) + k + lane, times[lane]);
        }
    }
    return refreshLagPowersPlain(s, n, k, last, bothEnds, previousBeyond != 0);
}

// Kept entries 1..count, four at a time; stale ones refreshed in order.
__attribute__((target("avx2"))) void refreshKeptChangesAvx2(ModelState& s, int count) {
    const double* p = s.march.pressureRecord;
    const ReuseMemo& memo = s.memo;
    int k = 1;
    for (; k + 3 <= count; k += 4) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(memo.changeLow + k));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(memo.changeHigh + k));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi64(low, before), _mm256_cmpeq_epi64(high, after));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(same)) != 0xF)
            for (int i = k; i < k + 4; ++i)
                if (isStaleChange(s, i)) refreshWeightedChange(s, i, true);
    }
    for (; k <= count; ++k)
        if (isStaleChange(s, k)) refreshWeightedChange(s, k, true);
}
#endif

}  // namespace

double fittedPower(const ModelState& s, double x, double exponent) {
    if (s.probe) s.probe->power(x, exponent);
    return portablePow(x, exponent);
}

double lagPower(ModelState& s, int j, double x, double exponent) {
    if (s.reuseDisabled) return fittedPower(s, x, exponent);
    useLagExponent(s, exponent);
    const int entry = lagEntry(j);
    if (!sameBits(s.memo.lagArgument[entry], x)) refreshLagPower(s, entry, x);
    return s.memo.lagValue[entry];
}

bool refreshLagPowers(ModelState& s, int n, int last, double exponent, bool bothEnds) {
    useLagExponent(s, exponent);
#if defined(QUENLOR_HAVE_AVX2_PATHS)
    if (processorHasAvx2()) return refreshLagPowersAvx2(s, n, last, bothEnds);
#endif
    return refreshLagPowersPlain(s, n, 0, last, bothEnds, false);
}

const double* lagPowersOfStep(const ModelState& s, int n) { return s.memo.lagValue + lagEntry(n); }

double freshWeightedChange(ModelState& s, int k) {
    const MarchState& m = s.march;
    const double cd = s.derived.dimensionlessWellboreStorage;
    const double low = m.pressureRecord[k - 1];
    const double high = m.pressureRecord[k];
    if (closureModelOf(s.control) == ClosureModel::byTime)
        return (closureStorageByTime(s, (m.timeRecord[k] + m.timeRecord[k - 1]) * 0.5) + cd) * (high - low);
    return (closureStorageByPressure(s, (low + high) * 0.5) + cd) * (high - low);
}

bool startWeightedChanges(ModelState& s) {
    // Before closure every storage call is made: each may raise the
    // reference pressure.
    if (s.reuseDisabled || closureModelOf(s.control) != ClosureModel::byPressure ||
        !(s.march.currentTime > s.derived.dimensionlessClosureTime))
        return false;
    ReuseMemo& memo = s.memo;
    const double reference = s.control.closureReferencePressure;
    if (!sameBits(memo.weightedChangeReference, reference)) {
        memo.weightedChangeCount = 0;
        memo.weightedChangeReference = reference;
    }
    return true;
}

void forgetWeightedChanges(ModelState& s) { s.memo.weightedChangeCount = 0; }

void storeWeightedChange(ModelState& s, int k, bool keep) {
    if (keep && k <= s.memo.weightedChangeCount && !isStaleChange(s, k)) return;
    refreshWeightedChange(s, k, keep);
}

void refreshWeightedChanges(ModelState& s, int n, bool keep) {
    int kept = keep ? s.memo.weightedChangeCount : 0;
    if (kept > n - 1) kept = n - 1;
#if defined(QUENLOR_HAVE_AVX2_PATHS)
    if (processorHasAvx2()) {
        refreshKeptChangesAvx2(s, kept);
    } else
#endif
    {
        for (int k = 1; k <= kept; ++k)
            if (isStaleChange(s, k)) refreshWeightedChange(s, k, true);
    }
    for (int k = kept + 1; k <= n - 1; ++k) refreshWeightedChange(s, k, keep);
}

}  // namespace quenlor
