// gnuplot scripts of the fall-off analysis, over dfit-falloff.csv, drawn
// like the command's other plots: PNG by pngcairo where gnuplot has it,
// the same colours (pressure blue, derivative red, dp/dG green), dashed
// grey markers with rotated labels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "gauge/dfit.h"

namespace quenlor::gauge {

namespace {

template <typename... Values>
std::string format(const char* pattern, Values... values) {
    char text[1024];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

const char* const kCsv = "'dfit-falloff.csv'";

std::string header(const std::string& title, const std::string& png) {
    std::string s = "# Drawn by quenlor; redraw with: gnuplot <this file> (in this folder)\n";
    s += "set datafile separator ','\n";
    s += "set title " + quoted(title) + " noenhanced\n";
    s += "set grid xtics ytics mxtics mytics lc 'gray80'\n";
    s += "set key top left opaque box enhanced\n";
    s += "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
         "  set terminal pngcairo size 1100,760 enhanced font 'sans,11'\n"
         "} else {\n"
         "  set terminal png size 1100,760\n"
         "}\n";
    s += "set output " + quoted(png) + "\n";
    return s;
}

struct Mark {
    double x;
    std::string label;
};

std::string markers(const std::vector<Mark>& list) {
    std::string s;
    int tag = 1;
    for (const Mark& m : list) {
        s += format(
            "set arrow %d from first %.10g, graph 0 to first %.10g, graph 1 nohead dashtype 2 lw 1.5 lc 'gray30'\n",
            tag, m.x, m.x);
        s += format("set label %d %s at first %.10g, graph 0.04 offset 0.6,0 rotate by 90 tc 'gray20' noenhanced\n",
                    tag, quoted(m.label).c_str(), m.x);
        ++tag;
    }
    return s;
}

// Closure markers on an axis x(dt).
template <typename ToX>
std::vector<Mark> closureMarks(const FallOffAnalysis& a, ToX x) {
    std::vector<Mark> list;
    if (a.tangentClosure.found) list.push_back({x(a.tangentClosure), "closure, tangent"});
    if (a.complianceClosure.found) list.push_back({x(a.complianceClosure), "closure, compliance"});
    if (a.closure.found && a.closure.note == "given") list.push_back({x(a.closure), "closure, given"});
    return list;
}

double maxUsable(const FallOffAnalysis& a, const std::vector<double>& y) {
    double m = 0.0;
    for (std::size_t i = a.firstUsable; i + 1 < y.size(); ++i)
        if (std::isfinite(y[i])) m = std::max(m, y[i]);
    return m > 0.0 ? m : 1.0;
}

PlotScript gFunctionPlot(const DfitResult& r) {
    const FallOffAnalysis& a = r.analysis;
    const bool linear = a.alpha == GAlpha::linear;
    const int gCol = linear ? 7 : 10;
    PlotScript p{"dfit-gfunction.gp", "dfit-gfunction.png", ""};
    std::string s = header(format("G-function (alpha = %s): %s", linear ? "1" : "1/2", r.record.source.c_str()), p.png);
    std::vector<double> gdpdg(a.dt.size());
    for (std::size_t i = 0; i < a.dt.size(); ++i) gdpdg[i] = a.g()[i] * a.dpdG()[i];
    s += "set xlabel 'G-function'\nset ylabel 'bottom-hole pressure p, psi'\n";
    s += "set y2label 'dp/dG and G dp/dG, psi'\nset ytics nomirror\nset y2tics\nset xrange [0:*]\n";
    s += format("set y2range [0:%.10g]\n", 1.3 * maxUsable(a, gdpdg));
    s += markers(closureMarks(a, [](const ClosurePick& c) { return c.G; }));
    s += format("plot %s using %d:4 axes x1y1 with points pt 7 ps 0.5 lc rgb '#1f4e9c' title 'p (left)', \\\n", kCsv,
                gCol);
    s += format("     %s using %d:%d axes x1y2 with points pt 6 ps 0.6 lc rgb '#2e8b57' title 'dp/dG (right)', \\\n",
                kCsv, gCol, gCol + 1);
    s += format("     %s using %d:%d axes x1y2 with points pt 4 ps 0.6 lc rgb '#c0392b' title 'G dp/dG (right)'", kCsv,
                gCol, gCol + 2);
    if (a.tangent.found) {
        const double gEnd = a.tangentClosure.found ? 1.15 * a.tangentClosure.G : a.g()[a.tangent.last];
        s += format(
            ", \\\n     [0:%.10g] %.10g * x axes x1y2 with lines lw 2 lc rgb '#c0392b' title 'tangent: G dp/dG = %.4g "
            "G'",
            gEnd, a.tangent.slope, a.tangent.slope);
        s += format(
            ", \\\n     [0:%.10g] %.10g - %.10g * x axes x1y1 with lines lw 1.5 dashtype 2 lc rgb '#1f4e9c' title "
            "'p = ISIP - m G, ISIP %.1f psi'",
            gEnd, a.tangent.isip, a.tangent.slope, a.tangent.isip);
    }
    p.script = s + "\n";
    return p;
}

PlotScript sqrtTimePlot(const DfitResult& r) {
    const FallOffAnalysis& a = r.analysis;
    PlotScript p{"dfit-sqrt-time.gp", "dfit-sqrt-time.png", ""};
    std::string s = header("Square root of shut-in time: " + r.record.source, p.png);
    s += "set xlabel 'square root of shut-in time, s^{1/2}'\nset ylabel 'bottom-hole pressure p, psi'\n";
    s += "set y2label 'd{/Symbol D}p/d{/Symbol \\326}{/Symbol D}t and {/Symbol \\326}{/Symbol D}t d{/Symbol "
         "D}p/d{/Symbol \\326}{/Symbol D}t, psi'\n";
    s += "set ytics nomirror\nset y2tics\nset xrange [0:*]\n";
    std::vector<double> semilog(a.dt.size());
    for (std::size_t i = 0; i < a.dt.size(); ++i) semilog[i] = 2.0 * a.derivative[i];
    s += format("set y2range [0:%.10g]\n", 1.3 * maxUsable(a, semilog));
    s += markers(closureMarks(a, [](const ClosurePick& c) { return std::sqrt(c.dt); }));
    s += format("plot %s using 13:4 axes x1y1 with points pt 7 ps 0.5 lc rgb '#1f4e9c' title 'p (left)', \\\n", kCsv);
    s += format(
        "     %s using 13:14 axes x1y2 with points pt 6 ps 0.6 lc rgb '#2e8b57' title 'd{/Symbol D}p/d{/Symbol "
        "\\326}{/Symbol D}t (right)', \\\n",
        kCsv);
    s += format(
        "     %s using 13:($13*$14) axes x1y2 with points pt 4 ps 0.6 lc rgb '#c0392b' title '{/Symbol \\326}{/Symbol "
        "D}t d{/Symbol D}p/d{/Symbol \\326}{/Symbol D}t (right)'\n",
        kCsv);
    p.script = s;
    return p;
}

// A reference line of the given log-log slope through (x0, y0), over a
// factor of `span` in x.
std::string slopeLine(double slope, double x0, double y0, double span, const char* title, const char* colour) {
    return format(
        ", \\\n     [%.10g:%.10g] %.10g * (x / %.10g)**(%.3f) with lines lw 2 dashtype 4 lc rgb '%s' title '%s'", x0,
        x0 * span, y0, x0, slope, colour, title);
}

PlotScript logLogPlot(const DfitResult& r) {
    const FallOffAnalysis& a = r.analysis;
    PlotScript p{"dfit-loglog.gp", "dfit-loglog.png", ""};
    std::string s = header("Log-log: pressure change since shut-in and its derivative: " + r.record.source, p.png);
    s += "set logscale xy\nset format x '10^{%L}'\nset format y '10^{%L}'\n";
    s += "set xlabel 'shut-in time {/Symbol D}t, hours'\n";
    s += "set ylabel '{/Symbol D}p = ISIP - p and {/Symbol D}t d{/Symbol D}p/d{/Symbol D}t, psi'\n";
    s += markers(closureMarks(a, [](const ClosurePick& c) { return c.dt / 3600.0; }));
    s += format(
        "plot %s using 2:($5 > 0 ? $5 : NaN) with points pt 7 ps 0.5 lc rgb '#1f4e9c' title '{/Symbol D}p', \\\n",
        kCsv);
    s += format(
        "     %s using 2:($6 > 0 ? $6 : NaN) with points pt 4 ps 0.6 lc rgb '#c0392b' title 'Bourdet derivative'",
        kCsv);
    // The after-closure slopes: through the periods found, else from the
    // derivative just after closure, for the eye.
    if (a.closure.found) {
        std::size_t i = 0;
        while (i + 1 < a.dt.size() && a.dt[i] <= a.closure.dt) ++i;
        const auto through = [&](const FlowPeriod& f, double slope, const char* name, const char* colour) {
            std::size_t k = i;
            if (f.reached)
                while (k + 1 < a.dt.size() && a.dt[k] < f.fromDt) ++k;
            if (!(a.derivative[k] > 0.0)) return;
            const double span = f.reached ? std::max(f.toDt / f.fromDt, 3.0) : 10.0;
            // Drawn parallel to the derivative, half again above it, so that
            // both show.
            s += slopeLine(
                slope, a.dt[k] / 3600.0, 1.5 * a.derivative[k], span,
                format("slope %s: %s%s", slope == -0.5 ? "-1/2" : "-1", name, f.reached ? "" : " (not reached)")
                    .c_str(),
                colour);
        };
        through(a.solimanLinear, -0.5, "after-closure linear flow", "#8e44ad");
        through(a.solimanRadial, -1.0, "after-closure radial flow", "#d35400");
    }
    p.script = s + "\n";
    return p;
}

PlotScript afterClosurePlot(const DfitResult& r, bool radial) {
    const FallOffAnalysis& a = r.analysis;
    const FlowPeriod& f = radial ? a.nolteRadial : a.nolteLinear;
    const int col = radial ? 17 : 16;
    PlotScript p{radial ? "dfit-aca-radial.gp" : "dfit-aca-linear.gp",
                 radial ? "dfit-aca-radial.png" : "dfit-aca-linear.png", ""};
    std::string title = std::string("After closure, Nolte's ") +
                        (radial ? "radial-flow time F_R" : "linear-flow time F_L") + ": " + r.record.source +
                        (f.reached ? "" : (radial ? " (radial flow not reached)" : " (linear flow not reached)"));
    std::string s = header(title, p.png);
    s += format("set xlabel '%s'\nset ylabel 'bottom-hole pressure p, psi'\nset xrange [0:*]\n",
                radial ? "F_R = (1/4) ln(1 + {/Symbol c} t_c/(t - t_c))" : "F_L = (2/{/Symbol p}) asin((t_c/t)^{1/2})");
    s +=
        format("plot %s using ($%d > 0 ? $%d : NaN):4 with points pt 7 ps 0.6 lc rgb '#1f4e9c' title 'p after closure'",
               kCsv, col, col);
    if (f.reached) {
        const double xEnd = radial ? nolteRadialTime(a.injectionSeconds + f.fromDt, a.injectionSeconds + a.closure.dt)
                                   : nolteLinearTime(a.injectionSeconds + f.fromDt, a.injectionSeconds + a.closure.dt);
        s += format(
            ", \\\n     [0:%.10g] %.10g + %.10g * x with lines lw 2 lc rgb '#c0392b' title 'p_r %.1f psi + %.4g %s'",
            1.2 * xEnd, f.porePressure, f.slope, f.porePressure, f.slope, radial ? "F_R" : "F_L");
    }
    p.script = s + "\n";
    return p;
}

PlotScript afterClosureCheckPlot(const DfitResult& r) {
    PlotScript p{"dfit-aca-check.gp", "dfit-aca-check.png", ""};
    std::string s = header("After-closure flow check (Nolte): " + r.record.source, p.png);
    s += "set logscale xy\nset format x '10^{%L}'\nset format y '10^{%L}'\n";
    s += "set xlabel 'F_L^2'\nset ylabel 'F_L dp/dF_L, psi'\n";
    s += format(
        "plot %s using ($16 > 0 ? $16**2 : NaN):($18 > 0 ? $18 : NaN) with points pt 4 ps 0.6 lc rgb '#c0392b' "
        "title 'F_L dp/dF_L'",
        kCsv);
    // Slopes 1/2 (linear) and 1 (radial) through the point at F_L^2 = 0.1, for the eye.
    const FallOffAnalysis& a = r.analysis;
    double x0 = 0.0, y0 = 0.0;
    const double tp = a.injectionSeconds, tc = tp + a.closure.dt;
    for (std::size_t i = 0; i < a.dt.size() && a.closure.found; ++i) {
        const double fl = a.flowTimeLinear[i];
        if (fl <= 0.0 || fl * fl > 0.3) continue;
        const double t = tp + a.dt[i];
        const double dFl = -a.dt[i] * std::sqrt(tc) / (std::numbers::pi * t * std::sqrt(t - tc));
        const double y = fl * (-a.derivative[i]) / dFl;
        if (y > 0.0) {
            x0 = fl * fl;
            y0 = y;
            break;
        }
    }
    if (x0 > 0.0) {
        s += format(
            ", \\\n     [%.10g:%.10g] %.10g * (x / %.10g)**0.5 with lines lw 2 dashtype 4 lc rgb '#8e44ad' title "
            "'slope 1/2: linear flow'",
            x0 / 30.0, x0, y0, x0);
        s += format(
            ", \\\n     [%.10g:%.10g] %.10g * (x / %.10g) with lines lw 2 dashtype 4 lc rgb '#d35400' title 'slope 1: "
            "radial flow'",
            x0 / 30.0, x0, y0, x0);
    }
    p.script = s + "\n";
    return p;
}

}  // namespace

std::vector<PlotScript> plotScripts(const DfitResult& r) {
    std::vector<PlotScript> list = {gFunctionPlot(r), sqrtTimePlot(r), logLogPlot(r)};
    if (r.analysis.closure.found) {
        list.push_back(afterClosurePlot(r, false));
        list.push_back(afterClosurePlot(r, true));
        list.push_back(afterClosureCheckPlot(r));
    }
    return list;
}

}  // namespace quenlor::gauge
