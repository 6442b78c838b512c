#include "welltest/falloff_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace quenlor {

namespace {

constexpr double kChi = 16.0 / (std::numbers::pi * std::numbers::pi);

template <typename... Values>
std::string format(const char* pattern, Values... values) {
    char text[400];
    std::snprintf(text, sizeof text, pattern, static_cast<double>(values)...);
    return text;
}

// Least-squares line y = c0 + c1 x over [first, last].
struct Line {
    double intercept = 0.0, slope = 0.0;
};
Line fitLine(const std::vector<double>& x, const std::vector<double>& y, std::size_t first, std::size_t last) {
    const double n = static_cast<double>(last - first + 1);
    double mx = 0.0, my = 0.0;
    for (std::size_t i = first; i <= last; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxx = 0.0, sxy = 0.0;
    for (std::size_t i = first; i <= last; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    Line line;
    line.slope = sxx > 0.0 ? sxy / sxx : 0.0;
    line.intercept = my - line.slope * mx;
    return line;
}

// Linear interpolation in ln dt of a per-point curve at dt.
double atShutInTime(const std::vector<double>& dt, const std::vector<double>& y, double t) {
    auto it = std::lower_bound(dt.begin(), dt.end(), t);
    if (it == dt.begin()) return y.front();
    if (it == dt.end()) return y.back();
    const std::size_t j = static_cast<std::size_t>(it - dt.begin());
    const double f = (std::log(t) - std::log(dt[j - 1])) / (std::log(dt[j]) - std::log(dt[j - 1]));
    return y[j - 1] + f * (y[j] - y[j - 1]);
}

}  // namespace

bool FallOffAnalysis::blurred(std::size_t i, double windowFraction) const {
    const double window = std::max(windowFraction * smoothingCycles * std::numbers::ln10, 1e-3);
    const double n = noise / std::sqrt(static_cast<double>(samples[i])) / window;
    return n > kDerivativeNoise * std::fabs(derivative[i]);
}

double nolteRadialConstant() { return kLineSourcePsi * 1440.0 * std::numbers::pi * std::numbers::pi / 4.0; }
double solimanRadialConstant() { return kLineSourcePsi * 24.0; }

double nolteLinearTime(double t, double tc) { return 2.0 / std::numbers::pi * std::asin(std::sqrt(tc / t)); }
double nolteRadialTime(double t, double tc) { return 0.25 * std::log(1.0 + kChi * tc / (t - tc)); }

double fluidEfficiency(double closureG, GAlpha alpha) {
    const double g0 = alpha == GAlpha::linear ? 4.0 / 3.0 : std::numbers::pi / 2.0;
    return closureG / (closureG + 4.0 * g0 / std::numbers::pi);
}

ThinnedFallOff thinFallOff(const std::vector<double>& dt, const std::vector<double>& p, int perDecade) {
    if (dt.size() != p.size() || dt.empty() || !(dt.front() > 0.0) || perDecade < 1)
        throw std::invalid_argument("thinning needs matching, non-empty samples after shut-in");
    ThinnedFallOff out;
    const double origin = std::log(dt.front());
    const double width = std::numbers::ln10 / perDecade;
    long bin = -1;
    double sumT = 0.0, sumP = 0.0;
    std::size_t count = 0;
    const auto flush = [&] {
        if (count == 0) return;
        out.dt.push_back(sumT / static_cast<double>(count));
        out.p.push_back(sumP / static_cast<double>(count));
        out.samples.push_back(count);
    };
    for (std::size_t i = 0; i < dt.size(); ++i) {
        const long b = static_cast<long>(std::floor((std::log(dt[i]) - origin) / width));
        if (b != bin) {
            flush();
            bin = b;
            sumT = sumP = 0.0;
            count = 0;
        }
        sumT += dt[i];
        sumP += p[i];
        ++count;
    }
    flush();
    // Noise of one sample: white noise of variance s^2 gives second
    // differences of variance 6 s^2; the median absolute value of a normal
    // variable is 0.6745 of its deviation (1/0.6745 = 1.4826).
    if (p.size() >= 3) {
        std::vector<double> second(p.size() - 2);
        for (std::size_t i = 1; i + 1 < p.size(); ++i) second[i - 1] = std::fabs(p[i + 1] - 2.0 * p[i] + p[i - 1]);
        std::nth_element(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(second.size() / 2), second.end());
        out.noise = 1.4826 * second[second.size() / 2] / std::sqrt(6.0);
    }
    return out;
}

namespace {

// The shut-in time at which G reaches a value (G increases with dt), by
// bisection on ln dtD to a relative 1e-12.
double shutInTimeAtG(double G, double tp, GAlpha alpha) {
    double lo = std::log(1e-12), hi = std::log(1e12);
    for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
        const double mid = 0.5 * (lo + hi);
        (nolteG(std::exp(mid), alpha) < G ? lo : hi) = mid;
    }
    return std::exp(0.5 * (lo + hi)) * tp;
}

void computeCurves(FallOffAnalysis& a) {
    const std::size_t n = a.dt.size();
    std::vector<double> lnDt(n);
    for (std::size_t i = 0; i < n; ++i) lnDt[i] = std::log(a.dt[i]);
    a.derivative = bourdetDerivative(lnDt, a.p, a.smoothingCycles * std::numbers::ln10);
    for (double& d : a.derivative) d = -d;  // of dp = ISIP - p
    a.g1.resize(n);
    a.g05.resize(n);
    a.dpdG1.resize(n);
    a.dpdG05.resize(n);
    a.sqrtDerivative.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a.dt[i] / a.injectionSeconds;
        a.g1[i] = nolteG(x, GAlpha::linear);
        a.g05[i] = nolteG(x, GAlpha::squareRoot);
        a.dpdG1[i] = a.derivative[i] / (x * nolteGSlope(x, GAlpha::linear));
        a.dpdG05[i] = a.derivative[i] / (x * nolteGSlope(x, GAlpha::squareRoot));
        a.sqrtDerivative[i] = 2.0 * a.derivative[i] / std::sqrt(a.dt[i]);
    }
    const double firstAllowed = a.dt.front() * std::pow(10.0, a.smoothingCycles);
    a.firstUsable = 1;
    while (a.firstUsable + 8 < n && (a.dt[a.firstUsable] < firstAllowed || a.blurred(a.firstUsable, 1.0)))
        ++a.firstUsable;
}

// With the flat stretch [begin, k] of the tangent and `leave`, where dp/dG
// has fallen below the line: the line p = ISIP - m G fitted to the
// pressures of the stretch (free of the derivative's smoothing error), and
// closure where the pressure leaves it.
void locateDeparture(FallOffAnalysis& a, std::size_t begin, std::size_t k, std::size_t leave, double departure) {
    const std::vector<double>& g = a.g();
    const std::size_t n = g.size();
    // The line, its scatter, and the excess of a point over it beyond
    // kNoiseMultiple times the larger of the scatter and its noise.
    const Line line = fitLine(g, a.p, begin, k);
    double scatter = 0.0;
    for (std::size_t j = begin; j <= k; ++j) {
        const double e = a.p[j] - (line.intercept + line.slope * g[j]);
        scatter += e * e;
    }
    scatter = std::sqrt(scatter / static_cast<double>(k - begin + 1));
    a.tangent = {true, -line.slope, begin, k, line.intercept};
    const auto excess = [&](std::size_t j) {
        const double noise = a.noise / std::sqrt(static_cast<double>(a.samples[j]));
        return a.p[j] - (line.intercept + line.slope * g[j]) - kNoiseMultiple * std::max(noise, scatter);
    };
    // The derivative's fall reaches back a window before the departure
    // and it may show only after it: the pressure's departure is looked
    // for from the tangent point to two windows past `leave`, as the
    // first of two points running above the line.
    const double reach = a.dt[leave] * std::pow(10.0, 2.0 * a.smoothingCycles);
    std::size_t above = leave;
    for (std::size_t j = k + 1; j + 1 < n && a.dt[j] <= reach; ++j)
        if (excess(j) > 0.0 && excess(j + 1) > 0.0) {
            above = j;
            break;
        }
    // The departure's start: the excess over the line grows from zero at
    // closure, so the first two points off the line, extrapolated back to
    // a zero excess, place it (within the interval from the last point
    // on the line).
    const auto offLine = [&](std::size_t j) { return a.p[j] - (line.intercept + line.slope * g[j]); };
    double gc = g[above];
    if (above + 1 < n) {
        const double e0 = offLine(above), e1 = offLine(above + 1);
        if (e1 > e0) gc = g[above] - e0 * (g[above + 1] - g[above]) / (e1 - e0);
    }
    gc = std::clamp(gc, g[above - 1], g[above]);
    ClosurePick& c = a.tangentClosure;
    c.found = true;
    c.G = gc;
    c.dt = shutInTimeAtG(gc, a.injectionSeconds, a.alpha);
    c.p = line.intercept + line.slope * gc;
    c.note = format(
        "G dp/dG leaves the line through the origin of slope %.4g psi (flat from G = %.3g to %.3g); "
        "dp/dG falls %.0f %% below it by G = %.3g",
        -line.slope, g[begin], g[k], departure * 100.0, g[leave]);
}

// The tangent point, its flat stretch and where dp/dG leaves the line.
void tangentMethod(FallOffAnalysis& a, double departure) {
    const std::vector<double>& r = a.dpdG();
    const std::vector<double>& g = a.g();
    const std::size_t n = r.size();
    const std::size_t first = a.firstUsable, last = n - 2;  // the last point's derivative is one-sided
    std::vector<double> lnG(n), lnR(n);
    for (std::size_t i = 0; i < n; ++i) {
        lnG[i] = std::log(g[i]);
        lnR[i] = r[i] > 0.0 ? std::log(r[i]) : 0.0;
    }
    const std::vector<double> flatness = bourdetDerivative(lnG, lnR, a.smoothingCycles * std::numbers::ln10);
    double laterMax = -HUGE_VAL;
    for (std::size_t k = last + 1; k-- > first;) {
        const bool candidate = r[k] > 0.0 && std::fabs(flatness[k]) <= kFlatSlope && r[k] >= laterMax;
        laterMax = std::max(laterMax, r[k]);
        if (!candidate) continue;
        // The flat stretch ending at k, and its mean slope.
        std::size_t begin = k;
        double m = r[k];
        for (int pass = 0; pass < 2; ++pass) {
            begin = k;
            while (begin > first && r[begin - 1] > 0.0 && std::fabs(r[begin - 1] / m - 1.0) <= departure) --begin;
            double sum = 0.0;
            for (std::size_t j = begin; j <= k; ++j) sum += r[j];
            m = sum / static_cast<double>(k - begin + 1);
        }
        std::size_t leave = k + 1;
        while (leave <= last && r[leave] >= (1.0 - departure) * m) ++leave;
        if (leave > last) continue;  // nothing leaves the line after this point
        locateDeparture(a, begin, k, leave, departure);
        return;
    }
    a.tangentClosure.note = "G dp/dG shows no straight stretch through the origin that it later leaves";
}

// The first interior minimum of dp/dG with a rise of kComplianceRise after
// it (before dp/dG comes back below it) and a higher dp/dG before it.
void complianceMethod(FallOffAnalysis& a) {
    const std::vector<double>& r = a.dpdG();
    const std::size_t n = r.size();
    std::vector<double> lnDt(n);
    for (std::size_t i = 0; i < n; ++i) lnDt[i] = std::log(a.dt[i]);
    std::vector<double> narrow = bourdetDerivative(lnDt, a.p, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a.dt[i] / a.injectionSeconds;
        narrow[i] = -narrow[i] / (x * nolteGSlope(x, a.alpha));
    }
    const std::size_t first = a.firstUsable, last = n - 2;
    double earlierMax = -HUGE_VAL;
    for (std::size_t k = first; k < last; ++k) {
        if (k > first) earlierMax = std::max(earlierMax, r[k - 1]);
        if (!(r[k] > 0.0) || earlierMax < (1.0 + kComplianceRise) * r[k]) continue;
        bool rises = false;
        for (std::size_t j = k + 1; j <= last && r[j] >= r[k]; ++j)
            if (r[j] >= (1.0 + kComplianceRise) * r[k]) {
                rises = true;
                break;
            }
        if (!rises) continue;
        // The smoothed minimum leans towards the gentler side of a kink by
        // up to a window; the minimum of the derivative between adjacent
        // points (half the reach) near it places it closer, where the noise
        // allows.
        std::size_t best = k;
        const std::size_t from = k > first + 4 ? k - 4 : first, to = std::min(k + 4, last);
        for (std::size_t j = from; j <= to; ++j)
            if (narrow[j] > 0.0 && narrow[j] < narrow[best] && !a.blurred(j, 0.5)) best = j;
        ClosurePick& c = a.complianceClosure;
        c.found = true;
        c.dt = a.dt[best];
        c.G = a.g()[best];
        c.p = a.p[best];
        c.note = format("dp/dG has its minimum, %.4g psi, here and then rises by %.0f %% or more (the walls stiffen)",
                        r[k], kComplianceRise * 100.0);
        return;
    }
    a.complianceClosure.note = "dp/dG has no minimum followed by a rise (no stiffening signature)";
}

void pickIsip(FallOffAnalysis& a) {
    if (a.tangent.found) {
        a.isip = a.tangent.isip;
        a.isipMethod =
            format("the line p = ISIP - m G through the normal-leak-off stretch (G = %.3g to %.3g), at G = 0",
                   a.g()[a.tangent.first], a.g()[a.tangent.last]);
        return;
    }
    std::size_t last = a.firstUsable;
    const double limit = a.dt[a.firstUsable] * std::sqrt(10.0);
    while (last + 1 < a.dt.size() && a.dt[last + 1] <= limit) ++last;
    if (a.closure.found)
        while (last > a.firstUsable && a.dt[last] > a.closure.dt) --last;
    if (last < a.firstUsable + 2) last = std::min(a.firstUsable + 2, a.dt.size() - 1);
    const Line line = fitLine(a.g(), a.p, a.firstUsable, last);
    a.isip = line.intercept;
    a.isipMethod = format(
        "the straight line of p against G from dt = %.4g s to %.4g s (the first half log cycle of "
        "usable points), at G = 0: there is no normal-leak-off stretch",
        a.dt[a.firstUsable], a.dt[last]);
}

}  // namespace

namespace {

struct Check {
    std::vector<double> logX;   // log10 of the check's variable, for the span
    std::vector<double> slope;  // local log-log slope
    std::vector<char> usable;
};

// Local log-log slope of y = -dp/dx against exp(u): x and u increasing in
// the points' order; y must be positive.
Check localSlopes(const std::vector<double>& x, const std::vector<double>& p, const std::vector<double>& u,
                  double logSign, double window) {
    Check c;
    const std::size_t m = x.size();
    const std::vector<double> dpdx = bourdetDerivative(x, p, window);
    std::vector<double> lnY(m);
    c.usable.assign(m, 0);
    for (std::size_t i = 0; i < m; ++i) {
        const double y = -dpdx[i];
        c.usable[i] = y > 0.0;
        lnY[i] = y > 0.0 ? std::log(y) : 0.0;
    }
    c.slope = bourdetDerivative(u, lnY, window);
    c.logX.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        c.slope[i] *= logSign;
        c.logX[i] = logSign * u[i] / std::numbers::ln10;
    }
    // The ends' slopes are one-sided and a point next to an unusable one
    // is not trusted.
    if (m > 0) c.usable.front() = c.usable.back() = 0;
    for (std::size_t i = 1; i + 1 < m; ++i)
        if (!c.usable[i - 1] || !c.usable[i + 1]) c.usable[i] = 2;  // marked, cleared below
    for (char& k : c.usable) k = k == 1;
    return c;
}

// The longest run of usable points whose slope is within the tolerance
// of target; false unless it spans kMinimumSpan log cycles and
// kMinimumPoints points.
bool findRun(const Check& c, double target, std::size_t& begin, std::size_t& end) {
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < c.slope.size();) {
        if (!c.usable[i] || std::fabs(c.slope[i] - target) > kSlopeTolerance) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < c.slope.size() && c.usable[j + 1] && std::fabs(c.slope[j + 1] - target) <= kSlopeTolerance) ++j;
        if (j - i + 1 > bestLength) {
            bestLength = j - i + 1;
            begin = i;
            end = j;
        }
        i = j + 1;
    }
    return bestLength >= static_cast<std::size_t>(kMinimumPoints) &&
           std::fabs(c.logX[end] - c.logX[begin]) >= kMinimumSpan;
}

FlowPeriod flowPeriod(const Check& c, double target, const char* what, const std::vector<double>& dt,
                      const std::vector<double>& p, const std::vector<double>& timeFunction) {
    FlowPeriod f;
    std::size_t b = 0, e = 0;
    if (!findRun(c, target, b, e)) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (std::size_t i = 0; i < c.slope.size(); ++i)
            if (c.usable[i]) {
                lo = std::min(lo, c.slope[i]);
                hi = std::max(hi, c.slope[i]);
            }
        f.check = std::string("not reached: ") + what +
                  (lo <= hi ? format(" ranges from %.2f to %.2f after closure", lo, hi)
                            : std::string(" has no usable points")) +
                  format("; the flow needs %.2f +- %.2f over %.2f log cycles", target, kSlopeTolerance, kMinimumSpan);
        return f;
    }
    f.reached = true;
    f.fromDt = dt[b];
    f.toDt = dt[e];
    f.points = e - b + 1;
    double sum = 0.0;
    for (std::size_t i = b; i <= e; ++i) sum += c.slope[i];
    f.checkSlope = sum / static_cast<double>(f.points);
    const Line line = fitLine(timeFunction, p, b, e);
    f.porePressure = line.intercept;
    f.slope = line.slope;
    f.check = std::string(what) +
              format(" is %.3f (%.2f wanted) from dt = %.4g h to %.4g h", f.checkSlope, target, f.fromDt / 3600.0,
                     f.toDt / 3600.0) +
              format(", %.0f points", static_cast<double>(f.points));
    return f;
}

void afterClosure(FallOffAnalysis& a, std::optional<double> volume) {
    const std::size_t n = a.dt.size();
    a.flowTimeLinear.assign(n, 0.0);
    a.flowTimeRadial.assign(n, 0.0);
    std::size_t first = 0;
    while (first < n && a.dt[first] <= a.closure.dt) ++first;
    const std::string none = "not reached: too few points after closure";
    if (n - first < static_cast<std::size_t>(kMinimumPoints) + 2) {
        a.nolteLinear.check = a.nolteRadial.check = a.solimanLinear.check = a.solimanRadial.check = none;
        return;
    }
    const double tp = a.injectionSeconds;
    const double tc = tp + a.closure.dt;
    const std::size_t m = n - first;
    std::vector<double> dt(m), p(m), fl(m), fr(m), minusLnFl(m), minusLnFl2(m), lnT(m), invRoot(m), inv(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double t = tp + a.dt[first + i];
        dt[i] = a.dt[first + i];
        p[i] = a.p[first + i];
        fl[i] = nolteLinearTime(t, tc);
        fr[i] = nolteRadialTime(t, tc);
        a.flowTimeLinear[first + i] = fl[i];
        a.flowTimeRadial[first + i] = fr[i];
        minusLnFl[i] = -std::log(fl[i]);
        minusLnFl2[i] = 2.0 * minusLnFl[i];
        lnT[i] = std::log(t);
        invRoot[i] = 1.0 / std::sqrt(t / 3600.0);
        inv[i] = 3600.0 / t;
    }
    const double window = a.smoothingCycles * std::numbers::ln10;
    // Nolte: F_L dp/dF_L = -dp/d(-ln F_L) against F_L^2 (the axis runs
    // backwards in time, hence the sign).
    const Check nolte = localSlopes(minusLnFl, p, minusLnFl2, -1.0, window);
    a.nolteLinear = flowPeriod(nolte, 0.5, "the log-log slope of F_L dp/dF_L against F_L^2", dt, p, fl);
    a.nolteRadial = flowPeriod(nolte, 1.0, "the log-log slope of F_L dp/dF_L against F_L^2", dt, p, fr);
    // Soliman: t dp/dt against t.
    const Check soliman = localSlopes(lnT, p, lnT, 1.0, window);
    a.solimanLinear = flowPeriod(soliman, -0.5, "the log-log slope of t dp/dt against t", dt, p, invRoot);
    a.solimanRadial = flowPeriod(soliman, -1.0, "the log-log slope of t dp/dt against t", dt, p, inv);
    if (volume) {
        if (a.nolteRadial.reached && a.nolteRadial.slope > 0.0)
            a.nolteRadial.khOverMu = nolteRadialConstant() * *volume / (a.nolteRadial.slope * tc / 60.0);
        if (a.solimanRadial.reached && a.solimanRadial.slope > 0.0)
            a.solimanRadial.khOverMu = solimanRadialConstant() * *volume / a.solimanRadial.slope;
    }
}

void chooseClosure(FallOffAnalysis& a, const FallOffAnalysisOptions& o) {
    if (o.closureSeconds) {
        const double t = *o.closureSeconds;
        if (!(t > a.dt.front()) || !(t < a.dt.back()))
            throw std::invalid_argument(
                format("the closure time given, %.6g s after shut-in, is outside the fall-off "
                       "(%.6g s to %.6g s)",
                       t, a.dt.front(), a.dt.back()));
        a.closure = {true, t, nolteG(t / a.injectionSeconds, a.alpha), atShutInTime(a.dt, a.p, t), "given"};
        a.closureChoice = "the closure time given";
    } else if (a.complianceClosure.found) {
        a.closure = a.complianceClosure;
        a.closureChoice = "compliance method (its signature shows)";
    } else if (a.tangentClosure.found) {
        a.closure = a.tangentClosure;
        a.closureChoice = "tangent method";
    } else {
        a.closureChoice = "none";
        a.warnings.push_back(
            "no closure found: neither the tangent nor the compliance method applies; give a closure time");
    }
}

}  // namespace

FallOffAnalysis analyseFallOff(const ThinnedFallOff& fallOff, double injectionSeconds, std::optional<double> volumeBbl,
                               const FallOffAnalysisOptions& options) {
    const std::size_t n = fallOff.dt.size();
    if (n < 8) throw std::invalid_argument("the fall-off has fewer than 8 points after thinning");
    if (!(injectionSeconds > 0.0)) throw std::invalid_argument("the injection time must be positive");
    FallOffAnalysis a;
    a.dt = fallOff.dt;
    a.p = fallOff.p;
    a.samples = fallOff.samples;
    a.injectionSeconds = injectionSeconds;
    a.alpha = options.alpha;
    a.smoothingCycles = options.smoothingCycles;
    a.noise = fallOff.noise;
    computeCurves(a);
    tangentMethod(a, options.departure);
    complianceMethod(a);
    chooseClosure(a, options);
    pickIsip(a);
    a.dp.resize(n);
    for (std::size_t i = 0; i < n; ++i) a.dp[i] = a.isip - a.p[i];
    if (a.closure.found) {
        a.netPressure = a.isip - a.closure.p;
        a.efficiency = fluidEfficiency(a.closure.G, a.alpha);
        afterClosure(a, volumeBbl);
        if (a.tangentClosure.found && a.complianceClosure.found)
            a.warnings.push_back(
                format("the tangent and compliance methods differ: closure at %.4g s and %.4g s after "
                       "shut-in",
                       a.tangentClosure.dt, a.complianceClosure.dt));
    } else {
        const std::string none = "not analysed: no closure";
        a.nolteLinear.check = a.nolteRadial.check = a.solimanLinear.check = a.solimanRadial.check = none;
        a.flowTimeLinear.assign(n, 0.0);
        a.flowTimeRadial.assign(n, 0.0);
    }
    return a;
}

}  // namespace quenlor
