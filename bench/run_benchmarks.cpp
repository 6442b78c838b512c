// Whole runs against their exact floor, side by side in one process.
//
// For each case of the tight-injection preset (the shipped data of the
// time the speed work started: the default layer and a second, more
// permeable one):
//   Run/CASE          a run through the model object, reuse on (as a host's)
//   Plain/CASE        the same inputs evaluated plainly (reuse off; one run,
//                     minutes)
//   Floor/CASE        the exact floor of the run (bench/evaluation_floor.h)
//   FloorPart/CASE/…  the floor's parts: section areas, inversions, powers,
//                     history sums, reading the data files
// and cost against rows: RowsRun/model:M/periods:P and RowsFloor/... run
// the preset's default case with closure model M (0 or 5) and P fall-off
// periods of 8 steps (17 + 8 P rows).
//
// The machine the figures come from is shared and noisy: compare
// benchmarks of one process, take medians of repetitions, and consider
// --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>

#include "evaluation_floor.h"
#include "interface/exports.h"
#include "model/catalogue.h"
#include "model/default_case.h"
#include "model/model.h"
#include "presets.h"

namespace quenlor::bench {

namespace {

const char* const kPreset = "tight-injection";
constexpr int kRepetitions = 7;

void reportCounts(benchmark::State& bench, const EvaluationCounts& c, int rows) {
    bench.counters["rows"] = rows;
    bench.counters["areas"] = static_cast<double>(c.sectionAreas);
    bench.counters["inversions"] = static_cast<double>(c.inversions);
    bench.counters["powers"] = static_cast<double>(c.powers);
    bench.counters["terms"] = static_cast<double>(c.historyTerms);
}

std::optional<ControlRecord> controlsWith(const std::string& dataDirectory, int closureModel, int periods) {
    Model reader;
    reader.setDataDirectory(dataDirectory);
    std::optional<ControlRecord> c = reader.fileControls();
    if (!c) std::abort();
    c->closureModel = closureModel;
    c->falloffPeriods = periods;
    return c;
}

// A run through the model object; the counters are the evaluations the
// run made (recorded in a separate run).
void modelRun(benchmark::State& bench, const RunCase& runCase, const std::string& dir,
              const std::optional<ControlRecord>& controls, bool reuse) {
    Model model;
    model.setDataDirectory(dir);
    if (controls) model.holdControls(*controls);
    model.setReuse(reuse);
    for (auto _ : bench) model.setActiveLayer(runCase.parameters.data(), runCase.layer.data());
    if (reuse) {
        const RunFloor record(runCase, dir, controls);
        reportCounts(bench, record.evaluated(), record.rows());
    } else {
        bench.counters["rows"] = model.summary().rows;
    }
}

void floorRun(benchmark::State& bench, const RunCase& runCase, const std::string& dir,
              const std::optional<ControlRecord>& controls) {
    RunFloor floor(runCase, dir, controls);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(floor.evaluateSectionAreas());
        benchmark::DoNotOptimize(floor.evaluateInversions());
        benchmark::DoNotOptimize(floor.evaluatePowers());
        benchmark::DoNotOptimize(floor.addHistorySums());
        benchmark::DoNotOptimize(floor.readDataFiles());
    }
    reportCounts(bench, floor.distinct(), floor.rows());
}

void floorPart(benchmark::State& bench, const RunCase& runCase, const std::string& dir, int part) {
    RunFloor floor(runCase, dir);
    for (auto _ : bench) {
        switch (part) {
            case 0: benchmark::DoNotOptimize(floor.evaluateSectionAreas()); break;
            case 1: benchmark::DoNotOptimize(floor.evaluateInversions()); break;
            case 2: benchmark::DoNotOptimize(floor.evaluatePowers()); break;
            case 3: benchmark::DoNotOptimize(floor.addHistorySums()); break;
            default: benchmark::DoNotOptimize(floor.readDataFiles()); break;
        }
    }
}

// The shipped default case (data/, the catalogue's defaults and the
// documented default layer as they are now) through the exported
// interface, as a host calls it.
void ShippedDefaultHostRun(benchmark::State& bench) {
    const std::string dir = shippedDataDirectory();
    const std::array<double, kCatalogueSize> parameters = catalogueDefaults();
    EL_SetDllPath(dir.c_str(), static_cast<std::int32_t>(dir.size()));
    const double* l = kDefaultLayerValues;
    for (auto _ : bench)
        EL_SetActiveLayerFullModel(0, parameters.data(), l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8]);
    Model model;
    model.setDataDirectory(dir);
    model.setActiveLayer(parameters.data(), kDefaultLayerValues);
    bench.counters["rows"] = model.summary().rows;
}

void registerAll() {
    const Preset& p = preset(kPreset);
    const std::string dir = p.data->path();
    for (const RunCase& c : p.cases) {
        benchmark::RegisterBenchmark(("Run/" + c.name).c_str(), modelRun, c, dir, std::nullopt, true)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("Floor/" + c.name).c_str(), floorRun, c, dir, std::nullopt)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
        const char* parts[] = {"areas", "inversions", "powers", "sums", "files"};
        for (int i = 0; i < 5; ++i)
            benchmark::RegisterBenchmark(("FloorPart/" + c.name + "/" + parts[i]).c_str(), floorPart, c, dir, i)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
    }
    for (const RunCase& c : p.cases)
        benchmark::RegisterBenchmark(("Plain/" + c.name).c_str(), modelRun, c, dir, std::nullopt, false)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);

    const RunCase& c = presetCase(p, "default");
    for (int model : {5, 0}) {
        for (int periods : {29, 60, 123, 248, 498, 998}) {
            const std::optional<ControlRecord> controls = controlsWith(dir, model, periods);
            const std::string args = "/model:" + std::to_string(model) + "/periods:" + std::to_string(periods);
            benchmark::RegisterBenchmark(("RowsRun" + args).c_str(), modelRun, c, dir, controls, true)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(("RowsFloor" + args).c_str(), floorRun, c, dir, controls)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
}

}  // namespace

}  // namespace quenlor::bench

using quenlor::bench::ShippedDefaultHostRun;
BENCHMARK(ShippedDefaultHostRun)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    quenlor::bench::registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
