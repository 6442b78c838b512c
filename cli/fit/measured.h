// A measured fall-off as `quenlor fit` matches it, read from a gauge file
// by the one gauge reader (gauge/gauge_file.h: delimiters, headers, units,
// date-time stamps, decimal commas; every unusable line named).
//
// Two kinds of file:
// - a fall-off alone: time since shut-in and pressure. A file that states
//   no units is read in the documented two-column format, hours and psi
//   (the record says so); a header such as "time (min),pressure (kPa)" or
//   the unit options say otherwise. Times must not be negative; with
//   date-time stamps the first row is the shut-in. The pressure is the
//   gauge pressure (default) or already the change since shut-in.
// - the whole test (wholeTest): the gauge file the analysis reads, with the
//   injection in it. The injection's start and end, its mean rate (with a
//   rate column) and the ISIP come from the analysis (gauge/dfit.h), and
//   the fall-off is every sample after its shut-in.
//
// A gauge pressure p(dt) becomes the change p_shut-in - p(dt) (positive
// in a fall-off after injection), p_shut-in given, or else from the row at
// time 0 (fall-off file) or the analysis's ISIP (whole test). A row at
// time 0 is never fitted.
//
// The fit matches a thinned set: the samples after shut-in averaged in
// log-spaced bins (thinFallOff, pointsPerDecade per decade), which weighs
// each log cycle alike, averages the gauge's noise, and keeps the fit's
// cost in the model runs for a file of a million rows. A sample alone in
// its bin is kept as it is. The raw samples are kept for the output.
//
// Every problem is an InputFileError with a one-line message naming the
// file and line (and the field).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gauge/gauge_file.h"

namespace quenlor {

enum class PressureColumn { gauge, change };

struct MeasuredOptions {
    PressureColumn column = PressureColumn::gauge;
    std::optional<double> shutInPressure;  // psi
    bool wholeTest = false;
    gauge::ReadOptions read;  // columns, units, date order; the fall-off file's defaults are added
    int pointsPerDecade = 40;
};

struct MeasuredFallOff {
    std::string path;
    // The points fitted.
    std::vector<double> shutInHours;     // dt > 0, strictly increasing
    std::vector<double> pressureChange;  // psi, since shut-in
    std::vector<std::size_t> samples;    // raw samples averaged into each point
    // Every sample after shut-in, as read.
    std::vector<double> rawHours, rawPressure, rawChange;  // rawPressure: the column as read, psi
    std::vector<std::uint32_t> rawLines;
    std::optional<double> shutInPressure;  // psi, in gauge mode
    std::string shutInPressureSource;
    // How the file was read and thinned, one line each, for the report.
    std::vector<std::string> description;
    // From the analysis of a whole test.
    std::optional<double> injectionHours;
    std::optional<double> rateBblPerDay;  // mean pumping rate
    std::optional<double> injectionVolumeBbl;
};

// Reads the file (already read into text; path names it) and checks it.
MeasuredFallOff measuredFallOff(const std::string& text, const std::string& path, const MeasuredOptions& options);

// Reads the file through inputs/input_file.h (a regular file of at most
// 512 MB), then as above.
MeasuredFallOff readMeasuredFallOff(const std::string& path, const MeasuredOptions& options);

}  // namespace quenlor
