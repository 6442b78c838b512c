// `quenlor fit` on the README's example (data/examples/dfit): the whole fit
// in this process, as the command runs it (runs planned from the test and
// the data's span, the marched fall-off), on one thread and on two, in wall
// time; and one model run of the fit's plan, marched and unit-rate.
#include <benchmark/benchmark.h>

#include <string>

#include "fit/fit.h"
#include "fit/measured.h"
#include "host/test_plan.h"
#include "inputs/case_file.h"
#include "inputs/gather.h"

namespace {

using namespace quenlor;

const std::string kExample = std::string(QUENLOR_SOURCE_DIR) + "/data/examples/dfit/";
const std::string kGrid = std::string(QUENLOR_SOURCE_DIR) + "/data/";

// The command's set-up of the example: `quenlor fit falloff.csv --case
// case.toml --fit Xf,FcD,t(close)`.
FitSetup exampleSetup(int threads) {
    const Catalogue catalogue = builtInCatalogue();
    const CaseFile caseFile = readCaseFile(kExample + "case.toml", catalogue, CaseSections::inputsAndInjection);
    FitSetup setup;
    setup.start = gatherInputs(catalogue, caseFile, {});
    for (const char* name : {"Xf", "FcD", "t(close)"})
        setup.parameters.push_back(makeFitParameter(catalogue, name, setup.start, {}, {}, {}));
    const MeasuredFallOff measured = readMeasuredFallOff(kExample + "falloff.csv", MeasuredOptions{});
    setup.dataDirectory = kGrid;
    setup.injectionHours = *caseFile.injectionHours;
    setup.shutInHours = measured.shutInHours;
    setup.pressureChange = measured.pressureChange;
    setup.settings.threads = threads;
    setup.controls =
        plannedControls(kGrid, setup.start, {setup.injectionHours, setup.shutInHours.back() * (1.0 + 1e-6)}, 4);
    return setup;
}

void FitExample(benchmark::State& bench) {
    const FitSetup setup = exampleSetup(static_cast<int>(bench.range(0)));
    int runs = 0;
    for (auto _ : bench) {
        const FitResult r = fitFallOff(setup);
        runs = r.modelRuns;
        benchmark::DoNotOptimize(r.cost);
    }
    bench.counters["model_runs"] = runs;
}
BENCHMARK(FitExample)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// One run of the fit's plan at the start values.
void ExampleRun(benchmark::State& bench, RunMode mode) {
    const FitSetup setup = exampleSetup(1);
    Model model;
    model.setDataDirectory(kGrid);
    model.holdControls(setup.controls.controls);
    model.setRunMode(mode);
    for (auto _ : bench)
        benchmark::DoNotOptimize(model.setActiveLayer(setup.start.parameters.data(), setup.start.layer.data()));
    bench.counters["rows"] = model.summary().rows;
}
void ExampleRunMarched(benchmark::State& bench) { ExampleRun(bench, RunMode::marchedShutIn); }
void ExampleRunUnitRate(benchmark::State& bench) { ExampleRun(bench, RunMode::unitRate); }
BENCHMARK(ExampleRunMarched)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ExampleRunUnitRate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
