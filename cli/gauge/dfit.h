// A measured fracture-injection test from its gauge file to its analysis,
// and the analysis written out: a text report, the same as JSON (schema:
// docs/analyze-report.schema.json), CSV tables and gnuplot scripts.
//
//   DfitResult r = analyseGaugeFile(path, {});
//   textReport(r), jsonReport(r), samplesCsv(r), fallOffCsv(r), plotScripts(r):
//   the texts of the files `quenlor analyze` writes (dfitOutputNames()).
#pragma once

#include <string>
#include <vector>

#include "gauge/gauge_file.h"
#include "gauge/injection.h"
#include "welltest/falloff_analysis.h"

namespace quenlor::gauge {

inline constexpr int kDefaultPointsPerDecade = 40;

struct DfitOptions {
    ReadOptions read;
    InjectionOptions injection;
    FallOffAnalysisOptions analysis;
    int pointsPerDecade = kDefaultPointsPerDecade;  // of the thinned fall-off
};

struct DfitResult {
    GaugeRecord record;
    Injection injection;
    FallOffSamples fallOff;  // every raw sample after shut-in
    FallOffAnalysis analysis;
    int pointsPerDecade = kDefaultPointsPerDecade;
};

// Reads, finds the test and analyses it; GaugeFileError for the file and
// the test, std::invalid_argument for an analysis option that cannot hold.
DfitResult analyseGaugeFile(const std::string& path, const DfitOptions& options);
DfitResult analyseGaugeRecord(GaugeRecord record, const DfitOptions& options);

std::string textReport(const DfitResult& result);
std::string jsonReport(const DfitResult& result);

// dfit-samples.csv: every sample of the file, with its phase.
std::string samplesCsv(const DfitResult& result);
// dfit-falloff.csv: the thinned fall-off and every derived curve.
std::string fallOffCsv(const DfitResult& result);

struct PlotScript {
    std::string name;  // dfit-gfunction.gp, ...
    std::string png;
    std::string script;
};
std::vector<PlotScript> plotScripts(const DfitResult& result);

// Every name an analysis may write: the reports, the two tables, and each
// plot's script and image (the after-closure plots only when closure was
// found), so that an output folder can be checked before it is written.
const std::vector<std::string>& dfitOutputNames();

}  // namespace quenlor::gauge
