// Runs the model on a data directory and measures its response: rows,
// where the method changes regime (shut-in, closure, first tail row), and
// the size of the step the logarithmic derivative takes at each of them.
//
// The step at row i is the change of the log-log derivative slope across
// the row beyond what its neighbours show: with dL and dR the derivatives
// dp/d(ln t) of the intervals before and after row i, and
// j(i) = ln(dR/dL), the step is j(i) - (j(i-1) + j(i+1))/2, in percent of
// the derivative. A smooth curve gives about 0 whatever its spacing.
//
// The tail evaluates one earlier interval per step and scales it; its
// error is measured against a reference run of the same data in which the
// equal steps go on as far as the table allows: the relative difference
// of the tail's pressures (and of their derivative) from the reference,
// over the tail rows the reference covers.
//
// With --marched the run is the marched shut-in (the model's own injection
// and fall-off) instead of the unit-rate response: the same measures, the
// fall-off's derivative negative (the step measure compares its ratios),
// and the check that the pressure rises during injection and never rises
// after shut-in.
//
// Usage: quenlor_measure_response DATA_DIRECTORY [--marched] [INDEX=VALUE ...]
//   INDEX 1..12 sets a catalogue parameter, -1..-9 a layer value; the
//   others are the documented default case's (model/default_case.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "model/default_case.h"
#include "model/model.h"

using namespace quenlor;

namespace {

// The response table's rows, numbered from 1 (the origin row) as the
// model numbers them.
struct Rows {
    std::span<const double> times, values;
    int count() const { return static_cast<int>(times.size()); }
    double time(int i) const { return times[i - 1]; }
    double value(int i) const { return values[i - 1]; }
};

double logStep(const Rows& t, int i) {
    const double dl = (t.value(i) - t.value(i - 1)) / std::log(t.time(i) / t.time(i - 1));
    const double dr = (t.value(i + 1) - t.value(i)) / std::log(t.time(i + 1) / t.time(i));
    return std::log(dr / dl);
}

double stepAt(const Rows& t, int i) {
    if (i < 4 || i > t.count() - 2) return NAN;
    return 100.0 * (logStep(t, i) - 0.5 * (logStep(t, i - 1) + logStep(t, i + 1)));
}

// The same data with the equal steps continued as far as the table and
// the step records allow (and not past the end time).
ControlRecord continuedEqualSteps(ControlRecord c) {
    constexpr std::int64_t kTableRows = 10000, kRecordEntries = 15000;
    const std::int64_t steps = c.stepsPerInjection;
    std::int64_t periods = (kTableRows - 1) / steps - 2;
    if (steps * (periods + 2) > kRecordEntries) periods = kRecordEntries / steps - 2;
    const double endOfSteps = c.injectionDuration * (1 + periods);
    if (endOfSteps >= c.simulationEndTime)
        periods = static_cast<std::int64_t>(c.simulationEndTime / c.injectionDuration) - 2;
    c.falloffPeriods = static_cast<std::int32_t>(periods);
    return c;
}

// The host's values: the documented default case's parameters and layer
// (the shipped control file is its plan), then INDEX=VALUE settings. False
// on a bad setting.
bool readSettings(int argc, char** argv, int first, double (&parameters)[kParameterCount],
                  double (&layer)[kLayerValueCount]) {
    std::memcpy(parameters, kDefaultCaseParameters, sizeof parameters);
    std::memcpy(layer, kDefaultLayerValues, sizeof layer);
    for (int a = first; a < argc; ++a) {
        const int index = std::atoi(argv[a]);
        const char* eq = std::strchr(argv[a], '=');
        if (!eq || index == 0 || index > kParameterCount || index < -kLayerValueCount) {
            std::fprintf(stderr, "%s: bad setting '%s'\n", argv[0], argv[a]);
            return false;
        }
        (index > 0 ? parameters[index - 1] : layer[-index - 1]) = std::atof(eq + 1);
    }
    return true;
}

// Rows, regime changes and the derivative's steps at them and elsewhere.
// Returns whether the rows are finite and go the way they should: the
// unit-rate response rises throughout; the marched one rises during
// injection and does not rise after shut-in.
bool reportSteps(const Rows& t, const RunSummary& summary, const ControlRecord& c, bool marched) {
    const int shutIn = 1 + c.stepsPerInjection + 1;  // first row after shut-in
    bool increasing = true, finite = true;
    for (int i = 2; i <= t.count(); ++i) {
        finite = finite && std::isfinite(t.value(i));
        if (i > 2 && (!marched || i < shutIn)) increasing = increasing && t.value(i) > t.value(i - 1);
        if (marched && i >= shutIn) increasing = increasing && t.value(i) <= t.value(i - 1);
    }
    const int tail = summary.firstTailRow;
    const int closure = summary.closureRow;
    // Elsewhere: every row but those within two rows of a regime change
    // (whose step the neighbour average carries) and the first ten rows
    // (equal steps from time zero change their ratio too fast there for
    // the measure to mean anything).
    double typical = 0.0;
    int typicalRow = 0, counted = 0;
    for (int i = 12; i <= t.count() - 2; ++i) {
        auto near = [i](int row) { return std::abs(i - row) <= 2; };
        if (near(shutIn) || near(shutIn - 1) || near(closure) || near(tail) || near(tail - 1)) continue;
        if (std::fabs(stepAt(t, i)) > std::fabs(typical)) {
            typical = stepAt(t, i);
            typicalRow = i;
        }
        ++counted;
    }
    std::printf("rows %d, finite %s, %s %s\n", t.count(), finite ? "yes" : "no",
                marched ? "rising, then falling after shut-in" : "increasing", increasing ? "yes" : "no");
    std::printf("injection %.6g, closure %.6g (row %d), end of equal steps %.6g, end %.6g\n", c.injectionDuration,
                summary.closureTime, closure, t.time(tail - 1), t.time(t.count()));
    std::printf("closure inside the equal-step fall-off: %s\n",
                summary.closureTime > c.injectionDuration && summary.closureTime < t.time(tail - 1) ? "yes" : "no");
    std::printf("derivative step at shut-in (rows %d, %d): %.2f%%, %.2f%%\n", shutIn - 1, shutIn, stepAt(t, shutIn - 1),
                stepAt(t, shutIn));
    std::printf("derivative step at closure (row %d): %.2f%%\n", closure, stepAt(t, closure));
    std::printf("derivative step at the first tail rows (rows %d, %d): %.2f%%, %.2f%%\n", tail - 1, tail,
                stepAt(t, tail - 1), stepAt(t, tail));
    std::printf("largest step elsewhere (%d rows from row 12): %.2f%% at row %d (t = %.6g)\n", counted, typical,
                typicalRow, t.time(typicalRow));
    return finite && increasing;
}

// The tail against the reference's fine rows (linear in log-log between
// them): the relative error of the pressure and of the secant slope.
void reportTail(const Rows& t, int tail, const Rows& ref, int refTail) {
    auto refAt = [&](double time) {
        int j = 2;
        while (j < refTail - 1 && ref.time(j) < time) ++j;
        const double w = std::log(time / ref.time(j - 1)) / std::log(ref.time(j) / ref.time(j - 1));
        return std::exp(std::log(ref.value(j - 1)) + w * std::log(ref.value(j) / ref.value(j - 1)));
    };
    double worstPressure = 0.0, worstDerivative = 0.0, firstPressure = NAN, firstDerivative = NAN;
    int covered = 0;
    for (int i = tail; i <= t.count() && t.time(i) < ref.time(refTail - 1); ++i) {
        const double pr = refAt(t.time(i)), pPrev = refAt(t.time(i - 1));
        worstPressure = std::fmax(worstPressure, std::fabs(t.value(i) / pr - 1.0));
        const double secant = (t.value(i) - t.value(i - 1)) / (pr - pPrev);
        worstDerivative = std::fmax(worstDerivative, std::fabs(secant - 1.0));
        if (covered == 0) {
            firstPressure = 100.0 * (t.value(i) / pr - 1.0);
            firstDerivative = 100.0 * (secant - 1.0);
        }
        ++covered;
    }
    if (covered > 0)
        std::printf(
            "tail against continued equal steps: first row pressure %.2f%%, derivative %.2f%%; "
            "largest over %d rows to t = %.4g: pressure %.2f%%, derivative %.2f%%\n",
            firstPressure, firstDerivative, covered, ref.time(refTail - 1), 100.0 * worstPressure,
            100.0 * worstDerivative);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATA_DIRECTORY [--marched] [INDEX=VALUE ...]\n", argv[0]);
        return 2;
    }
    const bool marched = argc > 2 && std::strcmp(argv[2], "--marched") == 0;
    const RunMode mode = marched ? RunMode::marchedShutIn : RunMode::unitRate;
    double parameters[kParameterCount];
    double layer[kLayerValueCount];
    if (!readSettings(argc, argv, marched ? 3 : 2, parameters, layer)) return 2;
    std::string dir = argv[1];
    if (dir.empty() || dir.back() != '/') dir += '/';
    Model model;
    model.setRunMode(mode);
    model.setDataDirectory(dir);
    model.setActiveLayer(parameters, layer);
    const Rows t{model.rowTimes(), model.rowValues()};
    const RunSummary summary = model.summary();
    const ControlRecord c = model.controls();
    if (t.count() < 8 || !summary.fullResponse) {
        std::fprintf(stderr, "%s: the run gave %d rows%s\n", argv[0], t.count(),
                     summary.fullResponse ? "" : ", not a whole response");
        return 1;
    }
    const bool sound = reportSteps(t, summary, c, marched);

    // Reference: the same data with the equal steps continued.
    const std::optional<ControlRecord> fileControls = model.fileControls();
    if (!fileControls) return 1;
    const ControlRecord referenceControls = continuedEqualSteps(*fileControls);
    Model referenceModel;
    referenceModel.setRunMode(mode);
    referenceModel.setDataDirectory(dir);
    referenceModel.holdControls(referenceControls);
    referenceModel.setActiveLayer(parameters, layer);
    const Rows ref{referenceModel.rowTimes(), referenceModel.rowValues()};
    const int refTail = 1 + c.stepsPerInjection * (1 + referenceControls.falloffPeriods) + 1;
    reportTail(t, summary.firstTailRow, ref, refTail);
    return sound ? 0 : 1;
}
