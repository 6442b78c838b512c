// Planning a run from a test in physical units (cli/plan): it should take
// well under a millisecond, so that a fit can plan every trial; and the
// default case's planned run, unit-rate and marched.
#include <benchmark/benchmark.h>

#include <string>

#include "model/default_case.h"
#include "model/model.h"
#include "plan/run_plan.h"
#include "support/dfit_scale_plan.h"

namespace {

using namespace quenlor::plan;

// 20 bbl in 5 minutes into 0.01 md, E = 4 Mpsi, closure after an hour,
// 100 hours of fall-off.
TestDescription dfitTest() { return quenlor::testing_support::dfitScaleTestDescription(); }

void PlanDfit(benchmark::State& bench) {
    TestDescription t = dfitTest();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(planRun(t));
        t.parameters[2] = t.parameters[2] == 100.0 ? 101.0 : 100.0;  // a fit's trials change the half length
    }
}
BENCHMARK(PlanDfit)->Unit(benchmark::kMicrosecond);

// A plan whose equal steps the run-time budget cuts (a fall-off of a
// month): the budget's search is the longest part of planning.
void PlanLongFallOff(benchmark::State& bench) {
    TestDescription t = dfitTest();
    t.fallOffHours = 24.0 * 30.0;
    t.parameters[8] = 300.0;
    for (auto _ : bench) benchmark::DoNotOptimize(planRun(t));
}
BENCHMARK(PlanLongFallOff)->Unit(benchmark::kMicrosecond);

// The default case's run on the shipped data (its plan), the host's view
// and the marched test: the marched run's cost against the unit-rate one.
void DefaultCaseRun(benchmark::State& bench, quenlor::RunMode mode) {
    quenlor::Model model;
    model.setDataDirectory(std::string(QUENLOR_SOURCE_DIR) + "/data/");
    model.setRunMode(mode);
    for (auto _ : bench)
        benchmark::DoNotOptimize(model.setActiveLayer(quenlor::kDefaultCaseParameters, quenlor::kDefaultLayerValues));
    bench.counters["rows"] = model.summary().rows;
}
void DefaultCaseUnitRate(benchmark::State& bench) { DefaultCaseRun(bench, quenlor::RunMode::unitRate); }
void DefaultCaseMarched(benchmark::State& bench) { DefaultCaseRun(bench, quenlor::RunMode::marchedShutIn); }
BENCHMARK(DefaultCaseUnitRate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DefaultCaseMarched)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
