#include "simulation/shut_in_march.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datafiles/control_layout.h"
#include "flow/stehfest_inversion.h"
#include "fracture/area_grid.h"
#include "fracture/closure_storage.h"
#include "numerics/elementary_functions.h"
#include "simulation/march_layout.h"
#include "simulation/response_table.h"

namespace quenlor {

namespace {

using Slots = ShutInMarchState;

// The unit-rate response with storage c at t > 0.
double responseAt(ModelState& s, double t, double c) {
    if (s.probe) s.probe->inversion(t, s.laplace, s.control.stehfestTerms, c);
    return invertLaplace(s.laplace, s.control.stehfestTerms, t, c, s.stehfest, s.control.stehfestTermsCached)
        .storagePressure;
}

// Injection at unit rate for injectionDuration, then shut-in, with the
// constant storage c, at t.
double linearPressureAt(ModelState& s, double t, double c) {
    if (t <= 0.0) return 0.0;
    const double duration = s.control.injectionDuration;
    const double injecting = responseAt(s, t, c);
    return t > duration ? injecting - responseAt(s, t - duration, c) : injecting;
}

// The reference storage of a level: the open storage over 4^level (exact).
double referenceStorage(const ShutInMarchState& m, int level) { return std::ldexp(m.openStorage, -2 * level); }

// The level of an interval's storage c: the open level while c is at
// least half the open storage (the change then stays a correction of at
// most half the storage), below that the level of the largest reference
// storage at or below c. A reference above the interval's storage makes
// the step update extrapolate a large pressure change in the step beyond
// its end (measured: a closure by time undershot zero by 6 % of the shut-
// in pressure); one at or below it makes the update an average of the
// last pressure and the convolved one.
int levelFor(const ShutInMarchState& m, double c) {
    if (!(c < 0.5 * m.openStorage)) return 0;
    if (!(c > 0.0)) return Slots::kMaxLevel;
    const double levels = std::ceil(portableLog(m.openStorage / c) / portableLog(4.0));
    return levels >= Slots::kMaxLevel ? Slots::kMaxLevel : static_cast<int>(levels);
}

// The reference response of a level at every equal step 0..steps (slot 0
// holds the open level for the whole run; the other slots the levels used
// last).
const double* equalStepResponse(ModelState& s, int level, int steps, double h, int now) {
    ShutInMarchState& m = s.shutIn;
    int slot = 0;
    if (level != 0) {
        slot = 1;
        for (int i = 1; i < Slots::kResponseSlots; ++i) {
            if (m.responseLevel[i] == level) {
                slot = i;
                break;
            }
            if (m.responseUse[i] < m.responseUse[slot]) slot = i;
        }
    }
    double* w = m.response[slot];
    if (m.responseLevel[slot] != level) {
        const double c = referenceStorage(m, level);
        w[0] = 0.0;
        for (int j = 1; j <= steps; ++j) w[j] = responseAt(s, j * h, c);
        m.responseLevel[slot] = level;
    }
    m.responseUse[slot] = now;
    return w;
}

// The storage of an interval at its midpoint time and mean pressure.
// Closure by time drops the fracture's storage for the intervals after the
// injection. (The host's closureStorageByTime keeps it up to 1e-6 of model
// time past the injection, a widened single-precision margin that on a
// DFIT-scale test is half an injection step: the first interval after
// shut-in would count as open or closed by the step length.)
double intervalStorage(ModelState& s, double midTime, double meanPressure) {
    const double cd = s.derived.dimensionlessWellboreStorage;
    switch (closureModelOf(s.control)) {
        case ClosureModel::byTime: return midTime > s.control.injectionDuration ? cd : s.shutIn.openStorage;
        case ClosureModel::byPressure: {
            if (midTime <= s.derived.dimensionlessClosureTime) return s.shutIn.openStorage;
            const double fall = std::max(s.shutIn.closurePressure - meanPressure, 0.0);
            const double closed =
                s.marchedAreasEvaluated ? closedFractureStorage(s, fall) : closedFractureStorageOnGrid(s, fall);
            return closed + cd;
        }
        default: return s.shutIn.openStorage;
    }
}

// Fixes the storage of interval n (linearPressure[n] set): at the mean of
// p_{n-1} and a predicted p_n, the exact change of the open-storage
// pressure plus the last change of the storage's correction to it, scaled
// to this step's length.
double fixIntervalStorage(ModelState& s, int n) {
    ShutInMarchState& m = s.shutIn;
    const double* p = m.pressure;
    const double* lin = m.linearPressure;
    double predicted = p[n - 1] + (lin[n] - lin[n - 1]);
    if (n >= 2) {
        const double lastCorrection = (p[n - 1] - p[n - 2]) - (lin[n - 1] - lin[n - 2]);
        predicted += lastCorrection * (m.time[n] - m.time[n - 1]) / (m.time[n - 1] - m.time[n - 2]);
    }
    const double c = intervalStorage(s, (m.time[n - 1] + m.time[n]) * 0.5, (p[n - 1] + predicted) * 0.5);
    m.storage[n] = c;
    if (c != m.openStorage && m.firstChangedInterval == 0) m.firstChangedInterval = n;
    return c;
}

// The first interval whose storage differs from the reference of a level.
int firstHistoryInterval(const ShutInMarchState& m, int level) {
    if (level != 0) return 1;
    return m.firstChangedInterval;
}

// Solves step n against the reference storage cr: linear is the constant-
// storage (cr) injection and shut-in at t_n, kernel(k) the reference
// response at t_n - t_k, so that kernel(n - 1) is the step's own.
template <class Kernel>
void solveStep(ModelState& s, int n, double cr, double linear, int first, Kernel kernel) {
    ShutInMarchState& m = s.shutIn;
    double history = 0.0;
    if (first >= 1) {
        double later = kernel(first - 1);
        for (int k = first; k <= n - 1; ++k) {
            const double earlier = later;
            later = kernel(k);
            const double dc = m.storage[k] - cr;
            if (dc == 0.0) continue;
            history += dc * (m.pressure[k] - m.pressure[k - 1]) * (earlier - later) / (m.time[k] - m.time[k - 1]);
        }
    }
    if (s.probe) s.probe->historySum(first >= 1 ? n - first : 0, false);
    const double dc = m.storage[n] - cr;
    const double g = kernel(n - 1) / (m.time[n] - m.time[n - 1]);
    m.pressure[n] = (m.pressure[n - 1] * dc * g - history + linear) / (1.0 + dc * g);
    m.recordCount = n;
}

void equalSteps(ModelState& s, int steps, int injectionSteps, double h) {
    ShutInMarchState& m = s.shutIn;
    const double* open = equalStepResponse(s, 0, steps, h, 0);
    for (int n = 1; n <= steps; ++n) {
        m.time[n] = n * h;
        const int shutIn = n - injectionSteps;  // the equal step of t_n - T
        m.linearPressure[n] = open[n] - (shutIn > 0 ? open[shutIn] : 0.0);
        const int level = levelFor(m, fixIntervalStorage(s, n));
        const double* w = equalStepResponse(s, level, steps, h, n);
        const double linear = w[n] - (shutIn > 0 ? w[shutIn] : 0.0);
        solveStep(s, n, referenceStorage(m, level), linear, firstHistoryInterval(m, level),
                  [w, n](int k) { return w[n - k]; });
        appendRow(s.table, m.time[n], m.pressure[n]);
    }
}

void tailSteps(ModelState& s, int firstEntry, int steps, double endTime) {
    ShutInMarchState& m = s.shutIn;
    const double ratio = portablePow(endTime / m.time[firstEntry - 1], 1.0 / steps);
    for (int i = 1; i <= steps; ++i) {
        const int n = firstEntry - 1 + i;
        m.time[n] = i == steps ? endTime : m.time[n - 1] * ratio;
        m.linearPressure[n] = linearPressureAt(s, m.time[n], m.openStorage);
        const int level = levelFor(m, fixIntervalStorage(s, n));
        const double cr = referenceStorage(m, level);
        const double linear = level == 0 ? m.linearPressure[n] : linearPressureAt(s, m.time[n], cr);
        const int first = firstHistoryInterval(m, level);
        for (int k = first >= 1 ? first - 1 : n - 1; k <= n - 1; ++k)
            m.tailKernel[k] = responseAt(s, m.time[n] - m.time[k], cr);
        const double* w = m.tailKernel;
        solveStep(s, n, cr, linear, first, [w](int k) { return w[k]; });
        appendRow(s.table, m.time[n], m.pressure[n]);
    }
}

}  // namespace

double openStorage(const ModelState& s) {
    const double cd = s.derived.dimensionlessWellboreStorage;
    const double cfd = s.derived.dimensionlessFractureStorage;
    switch (closureModelOf(s.control)) {
        case ClosureModel::byTime: return cfd + cd;
        case ClosureModel::byPressure: return (cd * s.control.fractureStorageFactor + cfd) + cd;
        default: return cfd;
    }
}

bool checkShutInRequirements(const ModelState& state, const char* controlPath, ProblemSink& problems) {
    const ControlRecord& c = state.control;
    if (c.passCount <= 1) return true;
    const int record = controlRecordOf(&ControlRecord::passCount);
    FileProblem p{controlPath, record, controlValueFirstColumn(), controlValueLastColumn(record), {}, false};
    std::snprintf(p.message, sizeof p.message,
                  "passCount is %d; the marched shut-in marches one pass (injection, fall-off and tail)", c.passCount);
    problems.report(p);
    return false;
}

void shutInMarch(ModelState& s) {
    const ControlRecord& c = s.control;
    const MarchLayout layout = marchLayout(c);
    ShutInMarchState& m = s.shutIn;
    m.openStorage = openStorage(s);
    const bool byPressure = closureModelOf(c) == ClosureModel::byPressure;
    m.closurePressure = byPressure ? linearPressureAt(s, s.derived.dimensionlessClosureTime, m.openStorage) : 0.0;
    for (int i = 0; i < Slots::kResponseSlots; ++i) {
        m.responseLevel[i] = -1;
        m.responseUse[i] = -1;
    }
    m.firstChangedInterval = 0;
    m.recordCount = 0;
    resetAreaGrid(s.areaGrid);
    m.time[0] = 0.0;
    m.pressure[0] = 0.0;
    m.linearPressure[0] = 0.0;
    m.storage[0] = m.openStorage;
    const int equal = static_cast<int>(layout.equalSteps);
    equalSteps(s, equal, c.stepsPerInjection, c.injectionDuration / c.stepsPerInjection);
    tailSteps(s, equal + 1, static_cast<int>(layout.tailRows), c.simulationEndTime);
}

}  // namespace quenlor
