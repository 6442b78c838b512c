// Fuzz target: the gauge-file reader (cli/gauge/gauge_file.h) on
// arbitrary bytes, with reading options taken from the first two bytes,
// and the finding of the test and its analysis (cli/gauge/dfit.h) on what
// it accepts.
//
// After every input:
// - the reader returns or refuses with its own error (GaugeFileError),
//   without a crash, a sanitizer report or any other exception;
// - an accepted record has at least two samples, one line number, time and
//   pressure per sample (and a rate when it has a rate column), times
//   finite and strictly increasing, line numbers increasing, pressures and
//   rates finite and within the reader's bounds;
// - the analysis of an accepted record returns or refuses with
//   GaugeFileError or std::invalid_argument, and its thinned fall-off has
//   increasing positive shut-in times.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "gauge/dfit.h"
#include "gauge/gauge_file.h"

namespace {

using namespace quenlor::gauge;

// The analysis costs more than the reading: it runs on records of up to
// this many samples, which is all a fuzzer's inputs make.
constexpr std::size_t kAnalysedSamples = 20000;

ReadOptions optionsFrom(std::uint8_t a, std::uint8_t b) {
    ReadOptions o;
    static const char delimiters[] = {0, ',', ';', '\t', ' ', 0, 0, 0};
    o.delimiter = delimiters[a & 7];
    o.decimalMark = (a >> 3 & 3) == 1 ? '.' : (a >> 3 & 3) == 2 ? ',' : 0;
    if (a & 0x20) o.dateOrder = (a & 0x40) ? DateOrder::dayFirst : DateOrder::monthFirst;
    o.skipBadLines = (a & 0x80) != 0;
    if (b & 1) o.defaultTimeUnit = TimeUnit::hours;
    if (b & 2) o.defaultPressureUnit = PressureUnit::psi;
    if (b & 4) o.ignoreRate = true;
    if (b & 8) o.keepWrittenTimes = true;
    if (b & 16) o.header = (b & 32) != 0;
    return o;
}

void checkRecord(const GaugeRecord& r) {
    const std::size_t n = r.seconds.size();
    QUENLOR_FUZZ_CHECK(n >= 2, "%zu samples", n);
    QUENLOR_FUZZ_CHECK(r.psi.size() == n && r.lines.size() == n, "sizes %zu %zu %zu", n, r.psi.size(), r.lines.size());
    QUENLOR_FUZZ_CHECK(r.bblPerMinute.empty() || r.bblPerMinute.size() == n, "rates %zu", r.bblPerMinute.size());
    QUENLOR_FUZZ_CHECK(r.written.empty() || r.written.size() == n, "written %zu", r.written.size());
    for (std::size_t i = 0; i < n; ++i) {
        QUENLOR_FUZZ_CHECK(std::isfinite(r.seconds[i]), "time %g", r.seconds[i]);
        QUENLOR_FUZZ_CHECK(std::isfinite(r.psi[i]) && std::fabs(r.psi[i]) <= kLargestPressurePsi, "pressure %g",
                           r.psi[i]);
        if (!r.bblPerMinute.empty())
            QUENLOR_FUZZ_CHECK(
                std::isfinite(r.bblPerMinute[i]) && std::fabs(r.bblPerMinute[i]) <= kLargestRateBblPerMinute, "rate %g",
                r.bblPerMinute[i]);
        if (i > 0) {
            QUENLOR_FUZZ_CHECK(r.seconds[i] > r.seconds[i - 1], "time %g after %g", r.seconds[i], r.seconds[i - 1]);
            QUENLOR_FUZZ_CHECK(r.lines[i] > r.lines[i - 1], "line %u after %u", r.lines[i], r.lines[i - 1]);
        }
    }
}

void checkAnalysis(const DfitResult& d) {
    const std::vector<double>& dt = d.analysis.dt;
    for (std::size_t i = 0; i < dt.size(); ++i) {
        QUENLOR_FUZZ_CHECK(dt[i] > 0.0 && std::isfinite(dt[i]), "thinned dt %g", dt[i]);
        if (i > 0) QUENLOR_FUZZ_CHECK(dt[i] > dt[i - 1], "thinned dt %g after %g", dt[i], dt[i - 1]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const ReadOptions options = optionsFrom(data[0], data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    GaugeRecord record;
    try {
        record = parseGaugeText(text, "fuzz.csv", options);
    } catch (const GaugeFileError& e) {
        QUENLOR_FUZZ_CHECK(std::string_view(e.what()).find("fuzz.csv") != std::string_view::npos, "message '%s'",
                           e.what());
        return 0;
    }
    checkRecord(record);
    if (record.seconds.size() > kAnalysedSamples) return 0;
    try {
        checkAnalysis(analyseGaugeRecord(std::move(record), {}));
    } catch (const GaugeFileError&) {
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
