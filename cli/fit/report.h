// What `quenlor fit` prints and writes: the regression report (fitted
// values with their confidence intervals, the correlation matrix, the
// residual statistics, runs and time), the matched curves and the table
// of fitted parameters, each as the text of its file.
//
// The matched-curves table has one row per measured point: dt_hours,
// te_hours (Agarwal's equivalent time tp dt/(tp + dt)), G (Nolte's
// G-function of dt/tp), the measured and model pressure change since
// shut-in (psi), the residual model - measured, the Bourdet derivatives
// over ln te of both, and G dp/dG of both (dp/dG = (dp/d ln dt) /
// (dtD dG/ddtD), dtD = dt/tp), all in psi.
#pragma once

#include <string>
#include <vector>

#include "fit/fit.h"
#include "welltest/diagnostics.h"

namespace quenlor {

struct FitDescription {
    std::string dataFile;
    std::string dataDirectory;
    double rate = 0.0;              // bbl/day, qB
    std::vector<std::string> data;  // how the data file was read and thinned, one line each
};

// The report as printed and written to fit-report.txt (without the warnings).
std::string fitReport(const FitDescription& description, const FitSetup& setup, const FitResult& result);

// fit.csv: preamble (comment lines), then the header and the rows.
std::string matchedCurvesTable(const std::string& preamble, const FitSetup& setup, const FitResult& result,
                               GAlpha alpha);

// fit-parameters.csv.
std::string fittedParametersTable(const std::string& dataFile, const FitSetup& setup, const FitResult& result);

}  // namespace quenlor
