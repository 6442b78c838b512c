#include "fit/measured.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "errors.h"
#include "gauge/dfit.h"
#include "inputs/input_file.h"
#include "welltest/falloff_analysis.h"

namespace quenlor {

namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kMinutesPerDay = 1440.0;

std::string plural(std::size_t n, const char* word) { return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"); }

gauge::GaugeRecord parse(const std::string& text, const std::string& path, const gauge::ReadOptions& read) {
    try {
        return gauge::parseGaugeText(text, path, read);
    } catch (const gauge::GaugeFileError& e) {
        throw InputFileError(e.what());
    }
}

void describeReading(const gauge::GaugeRecord& r, MeasuredFallOff& out) {
    out.description.push_back(fmt::format("{} read from {}", plural(r.seconds.size(), "sample"), r.source));
    out.description.push_back("time: " + r.timeSource);
    out.description.push_back("pressure: " + r.pressureSource);
    for (const gauge::LineProblem& p : r.dropped)
        out.description.push_back(fmt::format("dropped line {}: {}", p.line, p.reason));
}

// The thinned points from the raw samples after shut-in.
void thin(MeasuredFallOff& out, int perDecade) {
    if (out.rawHours.empty()) throw InputFileError("the data file " + out.path + " has no measurements after shut-in");
    const ThinnedFallOff t = thinFallOff(out.rawHours, out.rawChange, perDecade);
    out.shutInHours = t.dt;
    out.pressureChange = t.p;
    out.samples = t.samples;
    out.description.push_back(fmt::format(
        "{} after shut-in, {:.6g} to {:.6g} h; fitted as {} ({} per decade{})", plural(out.rawHours.size(), "sample"),
        out.rawHours.front(), out.rawHours.back(), plural(t.dt.size(), "point"), perDecade,
        t.dt.size() < out.rawHours.size() ? ", the mean of the samples in each bin" : ", each a sample"));
}

// A file of the fall-off alone: times since shut-in.
void fallOffFile(const gauge::GaugeRecord& r, const MeasuredOptions& o, MeasuredFallOff& out) {
    // A rate column that shows pumping: the file holds the injection, and
    // its first row is not the shut-in.
    for (std::size_t i = 0; i < r.bblPerMinute.size(); ++i)
        if (r.bblPerMinute[i] > 0.0)
            throw InputFileError(
                fmt::format("{} line {}: the rate column shows pumping, so the file holds the "
                            "injection; give --whole-test to fit the fall-off after its shut-in "
                            "(or --no-rate if the column is not the injection rate)",
                            out.path, r.lines[i]));
    std::size_t first = 0;
    for (std::size_t i = 0; i < r.seconds.size(); ++i)
        if (r.seconds[i] < 0.0)
            throw InputFileError(
                fmt::format("{} line {}: the time {} h is negative; times are the time since shut-in, "
                            "which is the row at time 0",
                            out.path, r.lines[i], r.seconds[i] / kSecondsPerHour));
    std::optional<double> shutIn = o.shutInPressure;
    if (r.seconds.front() == 0.0) {
        first = 1;
        if (o.column == PressureColumn::gauge && !shutIn) {
            shutIn = r.psi.front();
            out.shutInPressureSource = fmt::format("the row at time 0 (line {})", r.lines.front());
        }
    }
    if (o.column == PressureColumn::gauge) {
        if (!shutIn)
            throw InputFileError("the data file " + out.path +
                                 " has no row at time 0 for the shut-in pressure; give --shut-in-pressure, or "
                                 "--pressure-change when the pressure column is already the change since shut-in");
        if (o.shutInPressure) out.shutInPressureSource = "--shut-in-pressure";
        out.shutInPressure = shutIn;
    }
    // Hours as written stay the very numbers of the file.
    const bool hours = r.elapsedUnit == gauge::TimeUnit::hours && r.written.size() == r.seconds.size();
    for (std::size_t i = first; i < r.seconds.size(); ++i) {
        out.rawHours.push_back(hours ? r.written[i] : r.seconds[i] / kSecondsPerHour);
        out.rawPressure.push_back(r.psi[i]);
        out.rawChange.push_back(o.column == PressureColumn::gauge ? *shutIn - r.psi[i] : r.psi[i]);
        out.rawLines.push_back(r.lines[i]);
    }
}

// A file of the whole test: the analysis finds the injection, the shut-in
// and the ISIP.
void wholeTestFile(gauge::GaugeRecord r, const MeasuredOptions& o, MeasuredFallOff& out) {
    if (o.column == PressureColumn::change)
        throw InputError(
            "--whole-test reads gauge pressures; --pressure-change applies to a file of the fall-off alone");
    gauge::DfitOptions d;
    d.pointsPerDecade = o.pointsPerDecade;
    gauge::DfitResult a;
    try {
        a = gauge::analyseGaugeRecord(std::move(r), d);
    } catch (const gauge::GaugeFileError& e) {
        throw InputFileError(e.what());
    } catch (const std::invalid_argument& e) {
        throw InputFileError(out.path + ": " + e.what());
    }
    const gauge::Injection& in = a.injection;
    out.injectionHours = in.injectionSeconds() / kSecondsPerHour;
    if (in.meanRate) out.rateBblPerDay = *in.meanRate * kMinutesPerDay;
    out.injectionVolumeBbl = in.volumeBbl;
    out.description.push_back(fmt::format("injection from {:.6g} s to {:.6g} s ({}; {}){}", in.startSeconds,
                                          in.shutInSeconds, in.startMethod, in.shutInMethod,
                                          in.meanRate ? fmt::format(", mean rate {:.4g} bbl/min", *in.meanRate) : ""));
    const double shutIn = o.shutInPressure.value_or(a.analysis.isip);
    out.shutInPressure = shutIn;
    out.shutInPressureSource = o.shutInPressure ? "--shut-in-pressure"
                                                : fmt::format("the ISIP of the analysis, {:.1f} psi ({})",
                                                              a.analysis.isip, a.analysis.isipMethod);
    for (std::size_t i = 0; i < a.fallOff.dt.size(); ++i) {
        out.rawHours.push_back(a.fallOff.dt[i] / kSecondsPerHour);
        out.rawPressure.push_back(a.fallOff.psi[i]);
        out.rawChange.push_back(shutIn - a.fallOff.psi[i]);
        out.rawLines.push_back(a.fallOff.lines[i]);
    }
}

}  // namespace

MeasuredFallOff measuredFallOff(const std::string& text, const std::string& path, const MeasuredOptions& o) {
    MeasuredFallOff out;
    out.path = path;
    gauge::ReadOptions read = o.read;
    if (!o.wholeTest) {
        // The documented two columns: hours since shut-in and psi.
        read.defaultTimeUnit = gauge::TimeUnit::hours;
        read.defaultPressureUnit = gauge::PressureUnit::psi;
        read.keepWrittenTimes = true;
    }
    gauge::GaugeRecord record = parse(text, path, read);
    describeReading(record, out);
    if (o.wholeTest)
        wholeTestFile(std::move(record), o, out);
    else
        fallOffFile(record, o, out);
    thin(out, o.pointsPerDecade);
    return out;
}

MeasuredFallOff readMeasuredFallOff(const std::string& path, const MeasuredOptions& options) {
    return measuredFallOff(readInputFile(path, kGaugeFileRole), path, options);
}

}  // namespace quenlor
