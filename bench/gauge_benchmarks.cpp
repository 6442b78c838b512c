// Benchmarks of reading and analysing gauge files: a day and more of
// 1-second samples, as a field export of a fracture-injection test holds.
//
//   build/bench/quenlor_gauge_benchmarks
//
// The file is a synthetic test (tests/gauge/synthetic_dfit.h) of a million
// rows (date-time, pressure, rate), written once to a scratch file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gauge/dfit.h"
#include "synthetic_dfit.h"
#include "welltest/diagnostics.h"

namespace {

using namespace quenlor;

constexpr long kRows = 1000000;

const std::string& millionRowFile() {
    static const std::string path = [] {
        gauge::testing::SyntheticDfit s;
        s.duration = static_cast<double>(kRows) - s.pumpStart - s.injection;
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "quenlor-gauge-bench-1M.csv";
        std::ofstream(p, std::ios::binary) << s.csv(true);
        std::atexit(
            [] { std::filesystem::remove(std::filesystem::temp_directory_path() / "quenlor-gauge-bench-1M.csv"); });
        return p.string();
    }();
    return path;
}

void ReadMillionRows(benchmark::State& state) {
    const std::string& path = millionRowFile();
    std::size_t rows = 0;
    for (auto _ : state) {
        const gauge::GaugeRecord r = gauge::readGaugeFile(path, {});
        rows = r.seconds.size();
        benchmark::DoNotOptimize(r.psi.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rows));
}
BENCHMARK(ReadMillionRows)->Unit(benchmark::kMillisecond);

// Reading, finding the injection, thinning and the whole analysis.
void ReadAndAnalyseMillionRows(benchmark::State& state) {
    const std::string& path = millionRowFile();
    for (auto _ : state) {
        const gauge::DfitResult r = gauge::analyseGaugeFile(path, {});
        benchmark::DoNotOptimize(r.analysis.isip);
    }
}
BENCHMARK(ReadAndAnalyseMillionRows)->Unit(benchmark::kMillisecond);

// The analysis alone, on a record already read.
void AnalyseMillionRows(benchmark::State& state) {
    const gauge::GaugeRecord record = gauge::readGaugeFile(millionRowFile(), {});
    for (auto _ : state) {
        const gauge::DfitResult r = gauge::analyseGaugeRecord(record, {});
        benchmark::DoNotOptimize(r.analysis.isip);
    }
}
BENCHMARK(AnalyseMillionRows)->Unit(benchmark::kMillisecond);

// The Bourdet derivative over ln dt of every raw sample, as a fit of the
// raw fall-off takes it; linear in the rows whatever the window.
void BourdetDerivativeOfRawSamples(benchmark::State& state) {
    const long n = state.range(0);
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = std::log(1.0 + static_cast<double>(i));
        y[static_cast<std::size_t>(i)] = std::sqrt(1.0 + static_cast<double>(i));
    }
    for (auto _ : state) benchmark::DoNotOptimize(bourdetDerivative(x, y, 0.1 * 2.302585092994046));
    state.SetComplexityN(n);
}
BENCHMARK(BourdetDerivativeOfRawSamples)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
