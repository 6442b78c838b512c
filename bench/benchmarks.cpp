// Benchmarks of the model's kernels, of the large preset and of solution
// requests (whole runs against their floor: run_benchmarks.cpp).
//
//   build/bench/quenlor_benchmarks                        everything (the plain
//                                                         runs take minutes)
//   build/bench/quenlor_benchmarks --benchmark_filter=-Plain   without them
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "flow/laplace_solution.h"
#include "flow/stehfest_inversion.h"
#include "fracture/closure_storage.h"
#include "fracture/section_area.h"
#include "interface/exports.h"
#include "model/catalogue.h"
#include "model/default_case.h"
#include "model/model.h"
#include "numerics/elementary_functions.h"
#include "presets.h"
#include "state/evaluation_probe.h"
#include "state/model_state.h"
#include "support/dfit_scale_test.h"

#if defined(QUENLOR_BENCH_PLANS)
#include "plan/run_plan.h"
#include "support/dfit_scale_plan.h"
#endif

namespace {

using namespace quenlor;

const std::array<double, kCatalogueSize> kCatalogueDefaults = catalogueDefaults();
const double* const kDefaults = kCatalogueDefaults.data();

const std::string kDefaultData = bench::shippedDataDirectory();

// The large preset's control file with the shipped grid, through the
// exported interface, with the layer it was made for (the tight-injection
// preset's default layer, the default case of that time).
void LargeRun(benchmark::State& bench) {
    static const bench::DataDirectory dir(std::string(QUENLOR_SOURCE_DIR) + "/bench/presets/large/" + kControlFileName);
    const bench::RunCase& c = bench::presetCase(bench::preset("tight-injection"), "default");
    EL_SetDllPath(dir.path().c_str(), static_cast<std::int32_t>(dir.path().size()));
    const double* l = c.layer.data();
    for (auto _ : bench)
        EL_SetActiveLayerFullModel(0, c.parameters.data(), l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8]);
    double p = 0.0;
    EL_GetRealSpaceSolution(40.0, &p);
    bench.counters["pD(host 40)"] = p;
}
BENCHMARK(LargeRun)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

LaplaceSolutionParameters defaultLaplace() { return {1.0, 1e5, 0.0, 0.0, 0.5 + 0.65 * 1.0}; }

void LaplaceSolution(benchmark::State& bench) {
    const LaplaceSolutionParameters p = defaultLaplace();
    double s = 1e3;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(laplaceWellboreSolution(p, s));
        s = s * 1.0000001;
    }
}
BENCHMARK(LaplaceSolution);

void Inversion(benchmark::State& bench) {
    const LaplaceSolutionParameters p = defaultLaplace();
    StehfestTable table{};
    std::int32_t claimed = 0;
    double t = 1e-6;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(invertLaplace(p, 12, t, 0.04, table, claimed));
        t = t * 1.0000001;
    }
}
BENCHMARK(Inversion);

std::unique_ptr<ModelState> closureState() {
    auto s = std::make_unique<ModelState>();
    DerivedGroups& d = s->derived;
    d.stressContrastRatio = 1.0;
    d.equilibriumPressureRatio1 = 2.0 * std::acos(2.0 / 3.0) / std::acos(-1.0);
    d.equilibriumPressureRatio2 = d.equilibriumPressureRatio1;
    d.dimensionlessFractureStorage = 0.0434;
    d.dimensionlessWellboreStorage = 2.7e-4;
    d.scaledFractureStorage = 0.0434;
    d.dimensionlessStressContrast = 0.00118;
    d.dimensionlessClosureTime = 5.3e-7;
    d.effectiveShrinkageDelay = 2.0;
    s->control.fractureStorageFactor = 1.0;
    s->control.closedFractureCompliance = -20.0;
    s->control.closureWidthFraction = 1.0;
    s->control.closureReferencePressure = 1.2e-5;
    s->march.currentTime = 1e-5;
    return s;
}

void SectionArea(benchmark::State& bench) {
    auto s = closureState();
    double pn = 0.3;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(fractureSectionArea(*s, pn));
        pn = pn == 0.3 ? 0.30001 : 0.3;
    }
}
BENCHMARK(SectionArea);

// One closure storage evaluation after closure at a new pressure each time
// (nothing of it can be reused but the closure-start areas).
void ClosureStorage(benchmark::State& bench) {
    auto s = closureState();
    double pw = 1.5e-4;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(closureStorageByPressure(*s, pw));
        pw = pw * 1.0000001;
    }
}
BENCHMARK(ClosureStorage);

// Solution requests on the tight-injection preset's run (2017 rows).
void Lookup(benchmark::State& bench) {
    const bench::Preset& tight = bench::preset("tight-injection");
    const bench::RunCase& c = bench::presetCase(tight, "default");
    Model model;
    model.setDataDirectory(tight.data->path());
    model.setActiveLayer(c.parameters.data(), c.layer.data());
    // Host times spread over the table (host time = table time * Xf^2 / rw^2).
    const double xf = c.parameters[2], rw = c.layer[2];
    const double scale = xf * xf / (rw * rw);
    double times[64];
    for (int i = 0; i < 64; ++i) times[i] = 3e-8 * std::pow(3e5, i / 63.0) * scale;
    int i = 0;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(model.solve(times[i]));
        i = (i + 1) & 63;
    }
    bench.counters["rows"] = model.summary().rows;
}
BENCHMARK(Lookup);

// Our elementary functions against the C runtime's, 1024 calls on points
// spread over a range the model uses each on.
constexpr int kElementaryPoints = 1024;

double spread(int i, double lo, double hi) {
    const double f = i * 0.6180339887498949;
    return lo + (hi - lo) * (f - static_cast<int>(f));
}

void Elementary(benchmark::State& bench, double (*f)(double), double lo, double hi) {
    double x[kElementaryPoints];
    for (int i = 0; i < kElementaryPoints; ++i) x[i] = spread(i, lo, hi);
    for (auto _ : bench) {
        for (double v : x) benchmark::DoNotOptimize(f(v));
    }
    bench.SetItemsProcessed(bench.iterations() * kElementaryPoints);
}

void ElementaryPow(benchmark::State& bench, double (*f)(double, double)) {
    double x[kElementaryPoints];
    double y[kElementaryPoints];
    for (int i = 0; i < kElementaryPoints; ++i) {
        x[i] = spread(i, 1e-3, 1e3);
        y[i] = spread(i + 7, -2.0, 2.0);
    }
    for (auto _ : bench) {
        for (int i = 0; i < kElementaryPoints; ++i) benchmark::DoNotOptimize(f(x[i], y[i]));
    }
    bench.SetItemsProcessed(bench.iterations() * kElementaryPoints);
}

// The batch logarithm on the same points (four lanes where the processor
// has AVX2), against the loop above.
void ElementaryLogBatch(benchmark::State& bench) {
    double x[kElementaryPoints];
    double out[kElementaryPoints];
    for (int i = 0; i < kElementaryPoints; ++i) x[i] = spread(i, 1e-6, 1e6);
    for (auto _ : bench) {
        portableLogBatch(x, out, kElementaryPoints);
        benchmark::DoNotOptimize(out);
    }
    bench.SetItemsProcessed(bench.iterations() * kElementaryPoints);
}
BENCHMARK(ElementaryLogBatch);

double runtimeExp(double x) { return std::exp(x); }
double runtimeLog(double x) { return std::log(x); }
double runtimePow(double x, double y) { return std::pow(x, y); }
double runtimeTanh(double x) { return std::tanh(x); }
double runtimeAcos(double x) { return std::acos(x); }
double runtimeSin(double x) { return std::sin(x); }
double runtimeCos(double x) { return std::cos(x); }
double runtimeAtan(double x) { return std::atan(x); }

BENCHMARK_CAPTURE(Elementary, exp_portable, portableExp, -20.0, 20.0);
BENCHMARK_CAPTURE(Elementary, exp_runtime, runtimeExp, -20.0, 20.0);
BENCHMARK_CAPTURE(Elementary, log_portable, portableLog, 1e-6, 1e6);
BENCHMARK_CAPTURE(Elementary, log_runtime, runtimeLog, 1e-6, 1e6);
BENCHMARK_CAPTURE(ElementaryPow, pow_portable, portablePow);
BENCHMARK_CAPTURE(ElementaryPow, pow_runtime, runtimePow);
BENCHMARK_CAPTURE(Elementary, tanh_portable, portableTanh, -5.0, 5.0);
BENCHMARK_CAPTURE(Elementary, tanh_runtime, runtimeTanh, -5.0, 5.0);
BENCHMARK_CAPTURE(Elementary, acos_portable, portableAcos, -1.0, 1.0);
BENCHMARK_CAPTURE(Elementary, acos_runtime, runtimeAcos, -1.0, 1.0);
BENCHMARK_CAPTURE(Elementary, sin_portable, portableSin, 0.0, 1.6);
BENCHMARK_CAPTURE(Elementary, sin_runtime, runtimeSin, 0.0, 1.6);
BENCHMARK_CAPTURE(Elementary, cos_portable, portableCos, 0.0, 1.6);
BENCHMARK_CAPTURE(Elementary, cos_runtime, runtimeCos, 0.0, 1.6);
BENCHMARK_CAPTURE(Elementary, atan_portable, portableAtan, -10.0, 10.0);
BENCHMARK_CAPTURE(Elementary, atan_runtime, runtimeAtan, -10.0, 10.0);

}  // namespace

// The marched shut-in against the host's unit-rate view of the same
// control values, through the model object: the shipped defaults; a
// diagnostic fracture injection test (20 bbl in 5 minutes into 0.01 md,
// E = 4 Mpsi, closure after an hour, 100 hours of fall-off; 8 steps per
// injection, 120 equal fall-off periods, 977 rows); and, where the run
// plans are built, that test planned by planRun with its 100 hours of
// fall-off (393 rows) and with a month's (2713 rows). The marched run
// should cost at most 1.5 times the unit-rate run; the counters are the
// evaluations a run makes.
namespace {

using namespace quenlor;

const double* const kDfitParameters = testing_support::kDfitScaleParameters.data();
const double* const kDfitLayer = testing_support::kDfitScaleLayer.data();

// The test's controls with 8 steps per injection and closure by pressure,
// and 40 calibration steps, as the README's figures were measured.
ControlRecord dfitControls() {
    ControlRecord c = testing_support::dfitScaleTest().controls(8, kClosureByPressureCode);
    c.timeStepCount = 40;
    return c;
}

// Counts what a run evaluates.
class EvaluationCounter final : public EvaluationProbe {
public:
    void sectionArea(double, double, double) override { ++areas; }
    void inversion(double, const LaplaceSolutionParameters&, int, double) override { ++inversions; }
    void power(double, double) override {}
    void historySum(int terms, bool) override { historyTerms += terms; }
    double areas = 0.0, inversions = 0.0, historyTerms = 0.0;
};

void modeRun(benchmark::State& bench, RunMode mode, const double* parameters, const double* layer,
             const ControlRecord* controls) {
    Model model;
    model.setRunMode(mode);
    model.setDataDirectory(kDefaultData);
    if (controls) model.holdControls(*controls);
    for (auto _ : bench) model.setActiveLayer(parameters, layer);
    EvaluationCounter counter;
    model.setEvaluationProbe(&counter);
    model.setActiveLayer(parameters, layer);
    model.setEvaluationProbe(nullptr);
    bench.counters["rows"] = model.summary().rows;
    bench.counters["areas"] = counter.areas;
    bench.counters["inversions"] = counter.inversions;
    bench.counters["terms"] = counter.historyTerms;
}

void UnitRateDefault(benchmark::State& bench) {
    modeRun(bench, RunMode::unitRate, kDefaults, kDefaultLayerValues, nullptr);
}
void MarchedDefault(benchmark::State& bench) {
    modeRun(bench, RunMode::marchedShutIn, kDefaults, kDefaultLayerValues, nullptr);
}
void UnitRateDfit(benchmark::State& bench) {
    const ControlRecord c = dfitControls();
    modeRun(bench, RunMode::unitRate, kDfitParameters, kDfitLayer, &c);
}
void MarchedDfit(benchmark::State& bench) {
    const ControlRecord c = dfitControls();
    modeRun(bench, RunMode::marchedShutIn, kDfitParameters, kDfitLayer, &c);
}

BENCHMARK(UnitRateDefault)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(MarchedDefault)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(UnitRateDfit)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(MarchedDfit)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

#if defined(QUENLOR_BENCH_PLANS)
// The DFIT-scale test planned from its hours (closure after an hour) with
// this many hours of fall-off.
void plannedRun(benchmark::State& bench, RunMode mode, double fallOffHours) {
    plan::TestDescription test = testing_support::dfitScaleTestDescription();
    test.fallOffHours = fallOffHours;
    const plan::RunPlan plan = plan::planRun(test);
    const std::array<double, kLayerValueCount> layer = test.hostLayer();
    modeRun(bench, mode, kDfitParameters, layer.data(), &plan.controls);
}

BENCHMARK_CAPTURE(plannedRun, UnitRatePlannedDfit, RunMode::unitRate, 100.0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(plannedRun, MarchedPlannedDfit, RunMode::marchedShutIn, 100.0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(plannedRun, UnitRatePlannedMonth, RunMode::unitRate, 720.0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(plannedRun, MarchedPlannedMonth, RunMode::marchedShutIn, 720.0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
#endif

}  // namespace
