// quenlor analyze DATA: the standard reading of a fracture-injection test
// from its gauge file (gauge/dfit.h): the injection, the ISIP, closure by
// the tangent and compliance methods, net pressure, fluid efficiency and
// the after-closure flow periods, as a report, JSON, CSV tables and plots.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "commands/commands.h"
#include "commands/options.h"
#include "errors.h"
#include "gauge/dfit.h"
#include "inputs/input_file.h"
#include "output/output_folder.h"

namespace quenlor {

namespace {

using Clock = std::chrono::steady_clock;

struct AnalyzeOptions {
    std::string dataFile;
    gauge::DfitOptions dfit;
    OutputOptions output;
};

// The engineer's closure time: a number with an optional unit (s, min,
// h; seconds without one), after shut-in.
double closureSeconds(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && std::isalpha(static_cast<unsigned char>(text[end - 1]))) --end;
    const std::string unit = text.substr(end);
    gauge::TimeUnit u = gauge::TimeUnit::seconds;
    if (!unit.empty() && !gauge::timeUnitFromName(unit, u))
        throw InputError("--closure-time " + text + ": '" + unit + "' is not a unit of time (s, min or h)");
    const PhysicalRange range{
        0.0, gauge::kLargestElapsedSeconds / gauge::toSeconds(u), false, true, gauge::unitName(u), "after shut-in"};
    const std::string problem = numberOptionProblem(text.substr(0, end), range);
    if (!problem.empty()) throw InputError("--closure-time " + text + ": " + problem);
    double v = 0.0;
    parseNumber(text.substr(0, end), v);
    return v * gauge::toSeconds(u);
}

gauge::GaugeRecord readRecord(const AnalyzeOptions& o) {
    const std::size_t size = fileSize(o.dataFile);
    const bool large = size > kProgressBytes;
    gauge::ReadOptions read = o.dfit.read;
    if (large) {
        progress("reading " + o.dataFile + " (" + sizeText(size) + ")");
        read.progress = readingProgress();
    }
    const auto started = Clock::now();
    const std::string text = readInputFile(o.dataFile, kGaugeFileRole);
    gauge::GaugeRecord record = gauge::parseGaugeText(text, o.dataFile, read);
    if (large)
        progress(fmt::format("read {} rows in {:.2f} s; finding the test and analysing its fall-off",
                             record.seconds.size(), std::chrono::duration<double>(Clock::now() - started).count()));
    return record;
}

void runAnalyze(const AnalyzeOptions& o) {
    gauge::DfitResult result;
    try {
        result = gauge::analyseGaugeRecord(readRecord(o), o.dfit);
    } catch (const gauge::GaugeFileError& e) {
        throw InputFileError(e.what());
    } catch (const std::invalid_argument& e) {
        throw InputError(e.what());
    }
    OutputFolder out(outputRequest(o.output, gauge::dfitOutputNames(), {o.dataFile}));
    const std::string report = gauge::textReport(result);
    out.write("dfit-report.txt", report);
    out.write("dfit-report.json", gauge::jsonReport(result));
    out.write("dfit-samples.csv", gauge::samplesCsv(result));
    out.write("dfit-falloff.csv", gauge::fallOffCsv(result));
    for (const gauge::PlotScript& p : gauge::plotScripts(result)) out.plot(p.name, p.script, p.png);
    std::printf("%s", report.c_str());
    out.printWritten();
}

}  // namespace

Command addAnalyzeCommand(CLI::App& program) {
    auto o = std::make_shared<AnalyzeOptions>();
    CLI::App* app = program.add_subcommand(
        "analyze", "the DFIT analysis of a gauge file: injection, ISIP, closure, efficiency, after-closure flow");
    app->add_option("DATA", o->dataFile, "the gauge file of the test: time, pressure and (best) the injection rate")
        ->required();
    app->add_option_function<std::string>(
           "--closure-time", [o](const std::string& t) { o->dfit.analysis.closureSeconds = closureSeconds(t); },
           "your closure pick: time after shut-in, with a unit (50min, 0.8h, 3000s; seconds without one); it "
           "overrides both picks, which are still reported")
        ->type_name("TIME");
    addNumberOption(*app, "--injection-rate", [o](double q) { o->dfit.injection.rateBblPerMinute = q; },
                    "the pump rate, bbl/min, for a file without a rate column: it gives the injected volume (and "
                    "kh/mu after closure)",
                    {0.0, gauge::kLargestRateBblPerMinute, false, true, "bbl/min", ""})
        ->type_name("BBL/MIN");
    addGaugeReadOptions(*app, o->dfit.read);
    addGAlphaOption(*app, o->dfit.analysis.alpha);
    addSmoothingOption(*app, o->dfit.analysis.smoothingCycles);
    addCountOption(*app, "--points-per-decade", o->dfit.pointsPerDecade,
                   "the fall-off is thinned to the means of its samples in log-spaced bins, this many per decade", 2,
                   1000)
        ->default_str(std::to_string(gauge::kDefaultPointsPerDecade));
    addOutputOptions(*app, o->output);
    return {app, [o] { runAnalyze(*o); }};
}

}  // namespace quenlor
