#include "simulation/marches.h"

#include <cmath>

#include "fracture/closure_storage.h"
#include "fracture/integrands.h"
#include "numerics/midpoint_quadrature.h"
#include "simulation/history_tables.h"
#include "simulation/response_table.h"
#include "simulation/sweeps.h"
#include "state/constants.h"

namespace quenlor {

namespace {

double powerLaw(const ModelState& s, double scale, double exponent, double x) {
    return scale * fittedPower(s, x, exponent);
}

// The run's requirement checks let only closure models 0 to 5 reach the marches.
bool hasConstantStorage(const ControlRecord& c) { return closureModelOf(c) == ClosureModel::constantStorage; }
bool closesByTime(const ControlRecord& c) { return closureModelOf(c) == ClosureModel::byTime; }

// The open fracture's storage with the wellbore's share (closure model 5).
double openFractureStorage(const ModelState& s) {
    return (1.0 + s.control.fractureStorageFactor) * s.derived.dimensionlessWellboreStorage +
           s.derived.dimensionlessFractureStorage;
}

// History terms W_k dp_k g_k of step n (closure models 1..5), g_k the
// unit-rate response of interval k over its length: the difference of the
// fitted law (scale, exponent) at the interval's two ends, or of two
// inversions when both ends lie beyond simulationEndTime. Term by term,
// for the plain evaluation, the tail and steps with inversions.
class PressureHistory {
public:
    PressureHistory(ModelState& s, int n, double scale, double exponent)
        : s_(s),
          t_(s.march.timeRecord),
          n_(n),
          tn_(t_[n]),
          end_(s.control.simulationEndTime),
          scale_(scale),
          exponent_(exponent),
          keep_(startWeightedChanges(s)),
          reuse_(!s.reuseDisabled) {}

    double term(int k) {
        const double e1 = tn_ - t_[k - 1];
        const double e2 = tn_ - t_[k];
        const double delta = t_[k] - t_[k - 1];
        double g;
        if (e1 > end_ && e2 > end_) {
            g = (invertAt(s_, e1).pressure - invertAt(s_, e2).pressure) / delta;
            haveCarried_ = false;
        } else {
            // Interval k's earlier end is interval k-1's later end.
            const double p1 = haveCarried_ ? carried_ : lagPower(s_, n_ - k + 1, e1, exponent_);
            const double p2 = lagPower(s_, n_ - k, e2, exponent_);
            carried_ = p2;
            haveCarried_ = reuse_;
            g = scale_ * (p1 - p2) / delta;
        }
        if (!keep_) return freshWeightedChange(s_, k) * g;
        storeWeightedChange(s_, k, true);
        return s_.memo.changeValue[k] * g;
    }

private:
    ModelState& s_;
    const double* t_;
    int n_;
    double tn_, end_, scale_, exponent_;
    bool keep_, reuse_;
    double carried_ = 0.0;
    bool haveCarried_ = false;
};

// sum_k W_k dp_k g_k over k = 1..n-1 from the up-to-date tables, added in
// that order: the bare arithmetic of the terms. Kept out of line: inlined
// beside the calls of the plain path, its running sum went through memory
// at every term (a third of its time).
[[gnu::noinline]] double tabledPressureSum(const ModelState& s, int n, double scale) {
    const double* t = s.march.timeRecord;
    const double* power = lagPowersOfStep(s, n);  // power[k]: from entry k to step n
    const double* change = s.memo.changeValue;
    double total = 0.0;
    for (int k = 1; k <= n - 1; ++k) total += change[k] * (scale * (power[k - 1] - power[k]) / (t[k] - t[k - 1]));
    return total;
}

// sum_k W_k dp_k g_k over k = 1..n-1, added in that order; with reuse from
// the tables, brought up to date first (history_tables.h).
double pressureHistorySum(ModelState& s, int n, double scale, double exponent) {
    double total;
    if (!s.reuseDisabled && refreshLagPowers(s, n, n - 1, exponent, true)) {
        refreshWeightedChanges(s, n, startWeightedChanges(s));
        total = tabledPressureSum(s, n, scale);
    } else {
        PressureHistory history(s, n, scale, exponent);
        total = 0.0;
        for (int k = 1; k <= n - 1; ++k) total += history.term(k);
    }
    if (s.probe) s.probe->historySum(n - 1, false);
    return total;
}

// History term dp_k C_D d_k of step n with constant storage, d_k the
// pressure derivative at the time since the start of interval k.
double constantStorageTerm(ModelState& s, int n, int k) {
    const MarchState& m = s.march;
    const SweepFits& f = s.fits;
    const double dp = m.pressureRecord[k] - m.pressureRecord[k - 1];
    const double e1 = m.timeRecord[n] - m.timeRecord[k - 1];
    const double d = e1 > s.control.simulationEndTime
                         ? invertAt(s, e1).pressureDerivative
                         : f.fallOffDerivativeFitScale * lagPower(s, n - k + 1, e1, f.fallOffDerivativeFitExponent);
    return dp * s.derived.dimensionlessWellboreStorage * d;
}

// sum_k dp_k C_D d_k over k = 1..n-1 from the up-to-date lag powers, added
// in that order (out of line for the same reason).
[[gnu::noinline]] double tabledConstantStorageSum(const ModelState& s, int n) {
    const double* p = s.march.pressureRecord;
    const double cd = s.derived.dimensionlessWellboreStorage;
    const double scale = s.fits.fallOffDerivativeFitScale;
    const double* power = lagPowersOfStep(s, n);  // power[k]: from entry k to step n
    double total = 0.0;
    for (int k = 1; k <= n - 1; ++k) total += (p[k] - p[k - 1]) * cd * (scale * power[k - 1]);
    return total;
}

// sum_k dp_k C_D d_k over k = 1..n-1, added in that order; with reuse the
// powers of lags n..2 are brought up to date first.
double constantStorageHistorySum(ModelState& s, int n) {
    double total;
    if (!s.reuseDisabled && refreshLagPowers(s, n, n - 2, s.fits.fallOffDerivativeFitExponent, false)) {
        total = tabledConstantStorageSum(s, n);
    } else {
        total = 0.0;
        for (int k = 1; k <= n - 1; ++k) total += constantStorageTerm(s, n, k);
    }
    if (s.probe) s.probe->historySum(n - 1, true);
    return total;
}

// The history sum of step n after shut-in: every earlier interval, or in
// the tail the first one alone, scaled (scaledTailHistory).
double fallOffHistory(ModelState& s, int n, bool tail) {
    const SweepFits& f = s.fits;
    const bool constant = hasConstantStorage(s.control);
    if (!tail)
        return constant ? constantStorageHistorySum(s, n)
                        : pressureHistorySum(s, n, f.fallOffPressureFitScale, f.fallOffPressureFitExponent);
    double t1 = 0.0;
    if (n - 1 >= 1)
        t1 = constant ? constantStorageTerm(s, n, 1)
                      : PressureHistory(s, n, f.fallOffPressureFitScale, f.fallOffPressureFitExponent).term(1);
    if (s.probe) s.probe->historySum(n - 1 >= 1 ? 1 : 0, constant);
    return scaledTailHistory(t1, n, s.march.firstTermMemory);
}

// With constant storage, the injection period's influence on the step:
// three convolution integrals over its early, main and late parts, with a
// looser tolerance once the clock is past twice the injection (not in the
// tail). The other closure models have none.
void injectionIntegrals(ModelState& s, bool tail) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    const double duration = c.injectionDuration;
    if (!hasConstantStorage(c)) {
        m.earlyInjectionIntegral = 0.0;
        m.mainInjectionIntegral = 0.0;
        m.lateInjectionIntegral = 0.0;
        return;
    }
    if (!tail && m.currentTime > 2.0 * duration) m.quadratureTolerance = kF0_001;
    const double tol = m.quadratureTolerance;
    const double early = kF0_01 * duration;
    const double late = kF0_99 * duration;
    if (c.quadratureSwitch == 0) {
        auto integrand = [&s](double tau) { return rateConvolutionIntegrand(s, tau); };
        m.earlyInjectionIntegral = integrateMidpoint(integrand, 0.0, early, tol);
        m.mainInjectionIntegral = integrateMidpoint(integrand, early, late, tol);
        m.lateInjectionIntegral = integrateMidpoint(integrand, late, duration, tol);
    } else {
        auto integrand = [&s](double tau) { return storageConvolutionIntegrand(s, tau); };
        m.earlyInjectionIntegral = integrateMidpoint(integrand, 0.0, early, tol);
        m.mainInjectionIntegral = integrateMidpoint(integrand, early, late, tol);
        m.lateInjectionIntegral = integrateMidpoint(integrand, late, duration, tol);
    }
}

struct StepWeight {
    double g;  // the step interval's unit response over its length (or its derivative)
    double w;  // the step's storage, the wellbore's included
};

// The step interval's response (the pressure over it for closure models
// 1..5, the same power as the history's lag 1; its derivative over half of
// it with constant storage, the lag table's entry 0) and the step's
// storage, record entry n already holding the step's time.
StepWeight fallOffStepWeight(ModelState& s, int n, bool tail) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    const SweepFits& f = s.fits;
    const double cd = s.derived.dimensionlessWellboreStorage;
    double delta = m.timeRecord[n] - m.timeRecord[n - 1];
    if (hasConstantStorage(c)) delta = delta * 0.5;
    double p = 0.0, d = 0.0;
    if (delta > c.simulationEndTime) {
        const InversionResult v = invertAt(s, delta);
        p = v.pressure;
        d = v.pressureDerivative;
    } else if (hasConstantStorage(c)) {
        d = f.fallOffDerivativeFitScale * lagPower(s, 0, delta, f.fallOffDerivativeFitExponent);
    } else {
        p = f.fallOffPressureFitScale * lagPower(s, 1, delta, f.fallOffPressureFitExponent);
    }
    if (hasConstantStorage(c)) return {d, cd};
    if (closesByTime(c)) return {p / delta, closureStorageByTime(s, m.currentTime) + cd};
    const double* pr = m.pressureRecord;
    const double* tr = m.timeRecord;
    m.extrapolatedPressure = tail ? pr[n - 1] + (tr[n] - tr[n - 1]) / (tr[n - 1] - tr[n - 2]) * (pr[n - 1] - pr[n - 2])
                                  : 2.0 * pr[n - 1] - pr[n - 2];
    return {p / delta, closureStorageByPressure(s, m.extrapolatedPressure) + cd};
}

// One step after shut-in, currentTime already advanced: the injection's
// influence, the step's own pressure, its weight and storage, the history
// of the earlier intervals, and the implicit update. Leaves the step's
// pressure (before any tail correction) in the record and its storage in
// march.stepStorage.
void fallOffStep(ModelState& s, bool tail) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    const SweepFits& f = s.fits;
    m.timeSinceShutIn = m.currentTime - c.injectionDuration;
    injectionIntegrals(s, tail);

    const double x = (c.quadratureSwitch == 0 && hasConstantStorage(c)) ? m.timeSinceShutIn : m.currentTime;
    m.stepPressure = m.timeSinceShutIn > c.minShutInInversionTime
                         ? invertAt(s, x).pressure
                         : powerLaw(s, f.fallOffPressureFitScale, f.fallOffPressureFitExponent, x);

    m.recordCount += 1;
    const int n = m.recordCount;
    m.timeRecord[n] = m.currentTime;
    const StepWeight weight = fallOffStepWeight(s, n, tail);
    const double g = weight.g;
    const double w = weight.w;
    m.stepStorage = w;

    m.historySum = fallOffHistory(s, n, tail);

    const double x1 = (m.pressureRecord[n - 1] * w * g - m.historySum + m.mainInjectionIntegral +
                       m.lateInjectionIntegral + m.earlyInjectionIntegral + m.stepPressure) /
                      (1.0 + w * g);
    m.pressureRecord[n] = hasConstantStorage(c) ? x1 : x1 + m.pressureOffset;
}

}  // namespace

double scaledTailHistory(double firstTerm, int n, double& firstTermMemory) {
    const int span = n - 1;
    if (span <= 1) return firstTerm;
    if (firstTermMemory == 0.0) {
        firstTermMemory = firstTerm;
        return span * firstTerm;
    }
    const double sum = (span - 1) * firstTerm - firstTermMemory;
    firstTermMemory = firstTerm;
    return sum;
}

double tailStartCorrection(const double* t, const double* p, int n) {
    const double s1 = (p[n - 1] - p[n - 2]) / (t[n - 1] - t[n - 2]) * (t[n - 1] + t[n - 2]) * 0.5;
    const double s2 = (p[n - 2] - p[n - 3]) / (t[n - 2] - t[n - 3]) * (t[n - 2] + t[n - 3]) * 0.5;
    const double s3 = (p[n - 3] - p[n - 4]) / (t[n - 3] - t[n - 4]) * (t[n - 3] + t[n - 4]) * 0.5;
    const double s4 = (p[n - 4] - p[n - 5]) / (t[n - 4] - t[n - 5]) * (t[n - 4] + t[n - 5]) * 0.5;
    const double c1 = (s1 - s2) / ((t[n - 1] - t[n - 3]) * 0.5);
    const double c2 = (s2 - s3) / ((t[n - 2] - t[n - 4]) * 0.5);
    const double c3 = (s3 - s4) / ((t[n - 3] - t[n - 5]) * 0.5);
    const double cm = (c3 + c2 + c1) * (1.0 / 3.0);
    const double slope = cm * (t[n] - t[n - 1]) + s3;
    const double extrapolated = (t[n] - t[n - 1]) * slope / ((t[n - 1] + t[n]) * 0.5) + p[n - 1];
    return p[n] - extrapolated;
}

namespace {

// Constant storage: the injection rows are the solution with the
// fracture's storage itself.
void constantStorageInjection(ModelState& s) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    const SweepFits& f = s.fits;
    for (int step = 0; step < c.stepsPerInjection; ++step) {
        m.currentTime += m.timeStep;
        const double value = m.currentTime > c.minInjectionInversionTime
                                 ? invertAt(s, m.currentTime).storagePressure
                                 : powerLaw(s, f.storagePressureFitScale, f.storagePressureFitExponent, m.currentTime);
        appendRow(s.table, m.currentTime, value);
    }
}

// The storage of injection step n (closure models 1..5).
double injectionStepStorage(ModelState& s, int n) {
    MarchState& m = s.march;
    const double cd = s.derived.dimensionlessWellboreStorage;
    if (closesByTime(s.control)) return closureStorageByTime(s, m.currentTime) + cd;
    if (n == 1) return openFractureStorage(s);
    m.extrapolatedPressure = 2.0 * m.pressureRecord[n - 1] - m.pressureRecord[n - 2];
    return closureStorageByPressure(s, m.extrapolatedPressure) + cd;
}

// One injection step with a storage that may follow closure, currentTime
// already advanced. While the storage is within 1 % of the open
// fracture's in the first ten steps, the row is the solution with storage
// itself and the offset between it and the march is kept for later rows.
void injectionStep(ModelState& s) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    const SweepFits& f = s.fits;
    const double cd = s.derived.dimensionlessWellboreStorage;
    const double cfd = s.derived.dimensionlessFractureStorage;
    if (m.currentTime > c.minInjectionInversionTime) {
        const InversionResult v = invertAt(s, m.currentTime);
        m.stepPressure = v.pressure;
        m.stepStoragePressure = v.storagePressure;
    } else {
        m.stepPressure = powerLaw(s, f.pressureFitScale, f.pressureFitExponent, m.currentTime);
        m.stepStoragePressure = powerLaw(s, f.storagePressureFitScale, f.storagePressureFitExponent, m.currentTime);
    }
    m.recordCount += 1;
    const int n = m.recordCount;
    m.timeRecord[n] = m.currentTime;

    const double delta = m.timeRecord[n] - m.timeRecord[n - 1];
    const double p = delta > c.simulationEndTime ? invertAt(s, delta).pressure
                                                 : f.pressureFitScale * lagPower(s, 1, delta, f.pressureFitExponent);
    const double g = p / delta;
    const double w = injectionStepStorage(s, n);
    m.stepStorage = w;

    m.historySum = pressureHistorySum(s, n, f.pressureFitScale, f.pressureFitExponent);

    const double x = (m.pressureRecord[n - 1] * w * g - m.historySum + m.stepPressure) / (1.0 + w * g);
    const bool direct = n == 1 || (n <= 10 && kF0_01 * w > std::fabs(w - ((1.0 + c.fractureStorageFactor) * cd + cfd)));
    if (direct) {
        m.pressureOffset = m.stepStoragePressure - x;
        m.pressureRecord[n] = m.stepStoragePressure;
    } else {
        m.pressureRecord[n] = x + m.pressureOffset;
    }
    appendRow(s.table, m.currentTime, m.pressureRecord[n]);
}

}  // namespace

void injectionMarch(ModelState& s) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    m.timeStep = c.injectionDuration / c.stepsPerInjection;
    m.currentTime = 0.0;
    m.recordCount = 0;
    if (hasConstantStorage(c)) {
        constantStorageInjection(s);
        return;
    }
    m.timeRecord[0] = 0.0;
    m.pressureRecord[0] = 0.0;
    m.pressureOffset = 0.0;
    forgetWeightedChanges(s);
    for (int step = 0; step < c.stepsPerInjection; ++step) {
        m.currentTime += m.timeStep;
        injectionStep(s);
    }
}

void fallOffMarch(ModelState& s) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    if (hasConstantStorage(c)) {
        m.pressureRecord[0] = s.fits.lastSweepStoragePressure;
        m.recordCount = 0;
        m.timeRecord[0] = c.injectionDuration;
    }
    m.quadratureTolerance = kF1e_4;
    const long steps = static_cast<long>(c.stepsPerInjection) * c.falloffPeriods;
    for (long step = 0; step < steps; ++step) {
        m.currentTime += m.timeStep;
        fallOffStep(s, false);
        appendRow(s.table, m.currentTime, m.pressureRecord[m.recordCount]);
    }
}

void tailMarch(ModelState& s) {
    MarchState& m = s.march;
    const ControlRecord& c = s.control;
    const double ratio = fittedPower(s, c.simulationEndTime / m.currentTime, 1.0 / c.stepsPerInjection);
    m.timeStep = ratio;
    m.quadratureTolerance = kF1e_4;
    for (int step = 1; step <= c.stepsPerInjection; ++step) {
        m.currentTime *= ratio;
        fallOffStep(s, true);
        const int n = m.recordCount;
        if (step == 1) m.tailCorrection = tailStartCorrection(m.timeRecord, m.pressureRecord, n);
        if (m.stepStorage < kF1e_6 || !hasConstantStorage(c)) m.tailCorrection = 0.0;
        m.pressureRecord[n] -= m.tailCorrection;
        appendRow(s.table, m.currentTime, m.pressureRecord[n]);
    }
}

}  // namespace quenlor
