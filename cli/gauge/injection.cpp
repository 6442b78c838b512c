/*
 * Finds the injection in a gauge record (its start, shut-in, volume and mean rate) and then
 * returns the fall-off samples that follow it. findInjection takes both times from the rate column
 * when the record has one. Otherwise it takes them from the pressure, unless both times are given,
 * and any given time then replaces the found one. It checks the pair, finds firstFallOff (the
 * first sample strictly after the shut-in), works out the volume and requires ten samples after
 * the shut-in. fallOffSamples then copies the samples from firstFallOff on, with time counted from
 * the shut-in.
 */
#include "gauge/injection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quenlor::gauge {

namespace {

// Six significant digits for messages: 12.5 prints as "12.5 s".
std::string seconds(double t) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g s", t);
    return text;
}

// Time where y crosses level between samples i and i+1.
double crossing(const std::vector<double>& t, const std::vector<double>& y, std::size_t i, double level) {
    // Linear interpolation: with y at 10 and 30 at times 100 and 110, a level of 20 gives f = 0.5
    // and a time of 105.
    const double f = (level - y[i]) / (y[i + 1] - y[i]);
    return t[i] + f * (t[i + 1] - t[i]);
}

// Samples above kPumpingFraction of the peak count as pumping, and each rise into pumping from a
// non-pumping sample starts a new period. The start and stop are then sought between the first and
// last pumping samples, against half the median pumping rate.
void fromRate(const GaugeRecord& r, Injection& in) {
    const std::vector<double>& q = r.bblPerMinute;
    const std::vector<double>& t = r.seconds;
    const std::size_t n = q.size();
    const double peak = *std::max_element(q.begin(), q.end());
    if (!(peak > 0.0)) throw GaugeFileError(r.source + ": the rate column never shows pumping (no positive rate)");
    const double pumping = kPumpingFraction * peak;
    std::vector<double> rates;
    std::size_t first = n, last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (q[i] <= pumping) continue;
        if (first == n) first = i;
        if (i == 0 || q[i - 1] <= pumping) ++in.pumpingPeriods;
        last = i;
        rates.push_back(q[i]);
    }
    // The last pumping sample must have a sample after it, or there is nothing to fall off.
    if (last + 1 >= n)
        throw GaugeFileError(r.source + ": pumping goes on to the last sample (line " + std::to_string(r.lines.back()) +
                             "); there is no fall-off");
    // nth_element places the middle element in order. With pumping rates 8, 4 and 6 it picks 6, so
    // the level is 3.
    std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
    const double level = 0.5 * rates[rates.size() / 2];
    std::size_t up = first;
    while (q[up] <= level) ++up;
    std::size_t down = last;
    while (q[down] <= level) --down;
    // When up is 0 the first sample is already above the level, so there is no earlier sample to
    // interpolate from.
    in.startSeconds = up == 0 ? t[0] : crossing(t, q, up - 1, level);
    in.shutInSeconds = crossing(t, q, down, level);
    in.startMethod = "where the rate first rises through half its median pumping rate";
    in.shutInMethod = "where the rate last falls through half its median pumping rate";
    if (up == 0) in.warnings.push_back("pumping had started before the first sample: the injection time is too short");
    if (in.pumpingPeriods > 1)
        in.warnings.push_back(std::to_string(in.pumpingPeriods) +
                              " pumping periods: the injection spans them from the first start to the last stop");
    in.peakRate = peak;
}

void fromPressure(const GaugeRecord& r, Injection& in) {
    const std::vector<double>& p = r.psi;
    const std::vector<double>& t = r.seconds;
    const std::size_t n = p.size();
    const std::size_t peak = static_cast<std::size_t>(std::max_element(p.begin(), p.end()) - p.begin());
    // At least one window of kSlopeSamples steps must fit after the peak.
    if (peak + kSlopeSamples + 1 >= n)
        throw GaugeFileError(r.source + ": the pressure peaks at the end of the record: there is no fall-off");
    const double low = *std::min_element(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(peak) + 1);
    // The level sits kRiseFraction of the way from the lowest pressure before the peak up to the
    // peak.
    const double level = low + kRiseFraction * (p[peak] - low);
    std::size_t up = peak;
    while (up > 0 && p[up - 1] > level) --up;
    in.startSeconds = up == 0 ? t[0] : crossing(t, p, up - 1, level);
    in.startMethod = "where the pressure last rises through 2 % of its rise to the peak";
    // Slope over kSlopeSamples samples after the peak; its steepest fall.
    const std::size_t m = n - kSlopeSamples;
    std::vector<double> slope(m, 0.0);
    std::size_t steepest = peak;
    for (std::size_t i = peak; i < m; ++i) {
        // The slope is taken over kSlopeSamples steps. Because the test is a strict <, the
        // earliest of equally steep windows is kept.
        slope[i] = (p[i + kSlopeSamples] - p[i]) / (t[i + kSlopeSamples] - t[i]);
        if (slope[i] < slope[steepest]) steepest = i;
    }
    // Within the steepest window, the largest single fall: the shut-in is
    // the sample before it (the pump's stop, or the first step of a decline
    // that is fastest at its start).
    std::size_t stop = steepest;
    // Because steepest < m, j + 1 never passes the last sample.
    for (std::size_t j = steepest; j < steepest + kSlopeSamples; ++j)
        if (p[j + 1] - p[j] < p[stop + 1] - p[stop]) stop = j;
    // (A window that would run past the last sample has no slope.)
    while (stop > peak && stop - 1 < m && slope[stop - 1] < kSteepFraction * slope[steepest] &&
           p[stop] - p[stop - 1] < 0.0 && p[stop] - p[stop - 1] < kSteepFraction * (p[stop + 1] - p[stop]))
        --stop;
    in.shutInSeconds = t[stop];
    in.shutInMethod = "the sample before the steepest pressure fall after the peak (no rate column)";
    if (up == 0)
        in.warnings.push_back("the pressure rises from the first sample: the injection may have started before it");
}

}  // namespace

// A rate column is read even when both times are given. The pressure search runs only when neither
// a rate column nor both given times exist.
Injection findInjection(const GaugeRecord& r, const InjectionOptions& o) {
    Injection in;
    if (r.hasRate())
        fromRate(r, in);
    else if (!o.startSeconds || !o.shutInSeconds)
        fromPressure(r, in);
    if (o.startSeconds) {
        in.startSeconds = *o.startSeconds;
        in.startMethod = "given";
    }
    if (o.shutInSeconds) {
        in.shutInSeconds = *o.shutInSeconds;
        in.shutInMethod = "given";
    }
    const std::vector<double>& t = r.seconds;
    // Written as a negation so that a NaN time is refused as well.
    if (!(in.shutInSeconds > in.startSeconds))
        throw GaugeFileError(r.source + ": the injection would stop (" + seconds(in.shutInSeconds) +
                             ") before it starts (" + seconds(in.startSeconds) + ")");
    // Shut-in must lie before the last sample, so firstFallOff stays inside the record.
    if (in.shutInSeconds < t.front() || in.shutInSeconds >= t.back())
        throw GaugeFileError(r.source + ": the shut-in, " + seconds(in.shutInSeconds) + ", is not inside the record");
    // A sample exactly at the shut-in belongs to the injection.
    in.firstFallOff = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), in.shutInSeconds) - t.begin());
    if (r.hasRate()) {
        // The whole pumping, ramps included: from the sample before the start
        // to the sample after the stop.
        std::size_t i = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), in.startSeconds) - t.begin());
        // Stepping back one sample takes in the ramp up to the start; capping end at size - 1
        // keeps k + 1 in range.
        i = i > 0 ? i - 1 : 0;
        const std::size_t end = std::min(in.firstFallOff, t.size() - 1);
        double volume = 0.0;
        // Negative rates count as zero. Rates of 10 and 20 bbl/min over 60 s add 15 bbl.
        for (std::size_t k = i; k < end; ++k)
            volume += 0.5 * (std::max(0.0, r.bblPerMinute[k]) + std::max(0.0, r.bblPerMinute[k + 1])) *
                      (t[k + 1] - t[k]) / 60.0;
        in.volumeBbl = volume;
        in.volumeMethod = "the rate integrated over the injection (trapezoids)";
        in.meanRate = volume / (in.injectionSeconds() / 60.0);
    } else if (o.rateBblPerMinute) {
        in.volumeBbl = *o.rateBblPerMinute * in.injectionSeconds() / 60.0;
        in.volumeMethod = "the rate given times the injection time";
        in.meanRate = *o.rateBblPerMinute;
    } else {
        in.volumeMethod = "unknown: no rate column and no rate given";
    }
    // The fall-off must have at least ten samples.
    if (t.size() - in.firstFallOff < 10)
        throw GaugeFileError(r.source + ": fewer than 10 samples after the shut-in at " + seconds(in.shutInSeconds));
    return in;
}

FallOffSamples fallOffSamples(const GaugeRecord& r, const Injection& in) {
    FallOffSamples f;
    const std::size_t n = r.seconds.size() - in.firstFallOff;
    f.dt.reserve(n);
    f.psi.reserve(n);
    f.lines.reserve(n);
    for (std::size_t i = in.firstFallOff; i < r.seconds.size(); ++i) {
        // Each dt is positive, because firstFallOff lies strictly after the shut-in.
        f.dt.push_back(r.seconds[i] - in.shutInSeconds);
        f.psi.push_back(r.psi[i]);
        f.lines.push_back(r.lines[i]);
    }
    return f;
}

}  // namespace quenlor::gauge
