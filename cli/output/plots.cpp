#include "output/plots.h"

#include <fmt/format.h>

namespace quenlor {

namespace {

// A gnuplot string literal in single quotes ('' stands for ').
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "''";
        else
            out += c;
    }
    return out + "'";
}

std::string header(const std::string& title, bool enhancedKey = false) {
    std::string s;
    s += "# Drawn by quenlor; redraw with: gnuplot <this file> (in this folder)\n";
    s += "set datafile separator ','\n";
    s += "set title " + quoted(title) + " noenhanced\n";
    s += "set grid xtics ytics mxtics mytics lc 'gray80'\n";
    s += enhancedKey ? "set key top left opaque box enhanced\n" : "set key top left opaque box noenhanced\n";
    return s;
}

// Selects the PNG terminal and the output file.
std::string terminal(const std::string& png) {
    std::string s;
    s += "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n";
    s += "  set terminal pngcairo size 1100,760 enhanced font 'sans,11'\n";
    s += "} else {\n";
    s += "  set terminal png size 1100,760\n";
    s += "}\n";
    s += "set output " + quoted(png) + "\n";
    return s;
}

std::string markers(const std::vector<Marker>& list) {
    std::string s;
    int tag = 1;
    for (const Marker& m : list) {
        s += fmt::format(
            "set arrow {} from first {}, graph 0 to first {}, graph 1 nohead dashtype 2 lw 1.5 lc 'gray30'\n", tag, m.x,
            m.x);
        s += fmt::format("set label {} {} at first {}, graph 0.04 offset 0.6,0 rotate by 90 tc 'gray20' noenhanced\n",
                         tag, quoted(m.label), m.x);
        ++tag;
    }
    return s;
}

const char* const kLogFormat = "set format x '10^{%L}'\nset format y '10^{%L}'\n";

// Log-log axes of pressure change and derivative against shut-in time.
std::string fallOffAxes(const std::string& title, const std::string& png, const std::vector<Marker>& list) {
    std::string s = header(title, true);
    s += terminal(png);
    s += "set logscale xy\n";
    s += kLogFormat;
    s += "set xlabel 'shut-in time {/Symbol D}t, hours'\n";
    s += "set ylabel 'pressure change since shut-in and derivative, psi'\n";
    s += markers(list);
    return s;
}

}  // namespace

std::string responsePlotScript(const ResponsePlot& p) {
    std::string s = header(p.title);
    s += "set logscale xy\n";
    s += kLogFormat;
    s += "set xlabel 'elapsed time t, hours'\n";
    s += "set ylabel 'pressure change {/Symbol D}p and derivative d{/Symbol D}p/d ln t, psi'\n";
    const std::string plot = fmt::format(
        "plot {0} using 3:4 with lines lw 2.5 lc rgb '#1f4e9c' title 'pressure change', \\\n"
        "     {0} using 3:($5 > 0 ? $5 : NaN) with lines lw 2 lc rgb '#c0392b' title 'Bourdet derivative (L = {1} log "
        "cycle)', \\\n"
        "     {0} using 3:($5 < 0 ? -$5 : NaN) with lines lw 2 dashtype 3 lc rgb '#c0392b' title '- derivative "
        "(pressure falling)'\n",
        quoted(p.csv), p.smoothingCycles);
    s += markers(p.markers);
    // The host's groups on the opposite axes (tD = a t, pD = b dp): a log
    // axis cannot be linked, so the ranges are set from the data.
    s += fmt::format(
        "stats {0} using 3 nooutput name 'T'\n"
        "stats {0} using ($4 > 0 ? $4 : NaN) nooutput name 'P'\n"
        "stats {0} using ($5 != 0 ? abs($5) : NaN) nooutput name 'D'\n",
        quoted(p.csv));
    s += "ymin = (P_min < D_min ? P_min : D_min) / 1.5\nymax = (P_max > D_max ? P_max : D_max) * 1.5\n";
    s += "set xrange [T_min:T_max]\nset yrange [ymin:ymax]\n";
    s += fmt::format("set x2range [T_min*{0}:T_max*{0}]\n", p.hostTimePerHour);
    s += fmt::format("set y2range [ymin*{0}:ymax*{0}]\n", p.hostPressurePerPsi);
    s += "set logscale x2y2\nset x2tics\nset y2tics\nset xtics nomirror\nset ytics nomirror\n";
    s += "set format x2 '10^{%L}'\nset format y2 '10^{%L}'\n";
    s += "set x2label 'host dimensionless time t_D (well radius)'\n";
    s += "set y2label 'host dimensionless pressure p_D (thickness)'\n";
    s += terminal(p.png);
    return s + plot;
}

std::string fallOffPlotScript(const FallOffPlot& p) {
    std::string s = fallOffAxes(p.title, p.png, p.markers);
    const std::string key =
        p.curveTitle.empty()
            ? fmt::format("p(tp) - p(tp + {{/Symbol D}}t) + p({{/Symbol D}}t), tp = {:.4g} h", p.injectionHours)
            : p.curveTitle;
    const bool overG = p.derivative == FallOffDerivative::gTimesDpdG;
    const int derivative = overG ? p.columns.gdpdG : p.columns.derivative;
    const char* derivativeKey =
        overG ? "G d{/Symbol D}p/dG (superposition derivative)" : "derivative d{/Symbol D}p/d ln t_e (equivalent time)";
    s += fmt::format(
        "plot {0} using 1:(${1} > 0 ? ${1} : NaN) with lines lw 2.5 lc rgb '#1f4e9c' title {3}, \\\n"
        "     {0} using 1:(${1} < 0 ? -${1} : NaN) with lines lw 2.5 dashtype 3 lc rgb '#1f4e9c' title '- pressure "
        "change (negative)', \\\n"
        "     {0} using 1:(${2} > 0 ? ${2} : NaN) with lines lw 2 lc rgb '#c0392b' title {4}, \\\n"
        "     {0} using 1:(${2} < 0 ? -${2} : NaN) with lines lw 2 dashtype 3 lc rgb '#c0392b' title '- derivative'\n",
        quoted(p.csv), p.columns.pressure, derivative, quoted(key), quoted(derivativeKey));
    return s;
}

std::string gFunctionPlotScript(const GFunctionPlot& p) {
    std::string s = header(p.title, true);
    s += terminal(p.png);
    s += "set xlabel 'G-function'\n";
    s += "set ylabel 'pressure change since shut-in {/Symbol D}p, psi'\n";
    s += "set y2label 'dp/dG and G dp/dG, psi'\n";
    s += "set ytics nomirror\nset y2tics\nset xrange [0:*]\nset key center right\n";
    s += markers(p.markers);
    s += fmt::format(
        "plot {0} using 7:{1} axes x1y1 with lines lw 2.5 lc rgb '#1f4e9c' title '{{/Symbol D}}p (left)', \\\n"
        "     {0} using 7:{2} axes x1y2 with lines lw 2 lc rgb '#2e8b57' title 'd{{/Symbol D}}p/dG (right)', \\\n"
        "     {0} using 7:{3} axes x1y2 with lines lw 2 lc rgb '#c0392b' title 'G d{{/Symbol D}}p/dG (right)'\n",
        quoted(p.csv), p.columns.pressure, p.columns.dpdG, p.columns.gdpdG);
    return s;
}

std::string testPlotScript(const TestPlot& p) {
    std::string s = header(p.title, true);
    s += terminal(p.png);
    s += "set logscale x\nset format x '10^{%L}'\n";
    s += "set xlabel 'elapsed time t since the start of injection, hours'\n";
    s += "set ylabel 'pressure above the initial pressure, psi'\n";
    s += "set yrange [0:*]\nset key top right\n";
    s += markers(p.markers);
    s += fmt::format(
        "plot {0} using 1:2 with lines lw 2.5 lc rgb '#1f4e9c' title 'wellbore pressure (injection, then "
        "fall-off)'\n",
        quoted(p.csv));
    return s;
}

std::string sensitivityPlotScript(const SensitivityPlot& p) {
    std::string s = header(p.title);
    s += terminal(p.png);
    s += "set logscale xy\n";
    s += kLogFormat;
    s += "set xlabel 'elapsed time t, hours'\n";
    s += "set ylabel 'pressure change (solid) and Bourdet derivative (dashed), psi'\n";
    s += "plot ";
    for (std::size_t i = 0; i < p.curveTitles.size(); ++i) {
        const int curve = static_cast<int>(i) + 1;
        if (i > 0) s += ", \\\n     ";
        s += fmt::format(
            "{0} using 5:($1 == {1} ? $6 : NaN) with lines lw 2 lc {1} title {2}, \\\n"
            "     {0} using 5:($1 == {1} && $7 > 0 ? $7 : NaN) with lines lw 1.5 dashtype 2 lc {1} notitle",
            quoted(p.csv), curve, quoted(p.curveTitles[i]));
    }
    s += "\n";
    return s;
}

std::string fitFallOffPlotScript(const FitPlot& p) {
    std::string s = fallOffAxes(p.title, p.png, p.markers);
    s += fmt::format(
        "plot {0} using 1:($4 > 0 ? $4 : NaN) with points pt 6 ps 0.8 lc rgb '#1f4e9c' title 'measured {{/Symbol "
        "D}}p', \\\n"
        "     {0} using 1:($5 > 0 ? $5 : NaN) with lines lw 2.5 lc rgb '#1f4e9c' title 'model {{/Symbol D}}p', \\\n"
        "     {0} using 1:($9 > 0 ? $9 : NaN) with points pt 4 ps 0.8 lc rgb '#c0392b' title 'measured G d{{/Symbol "
        "D}}p/dG', \\\n"
        "     {0} using 1:($10 > 0 ? $10 : NaN) with lines lw 2 lc rgb '#c0392b' title 'model G d{{/Symbol D}}p/dG'\n",
        quoted(p.csv));
    return s;
}

std::string fitGFunctionPlotScript(const FitPlot& p) {
    std::string s = header(p.title, true);
    s += terminal(p.png);
    s += "set xlabel 'G-function'\n";
    s += "set ylabel 'pressure change since shut-in {/Symbol D}p, psi'\n";
    s += "set y2label 'G dp/dG, psi'\n";
    s += "set ytics nomirror\nset y2tics\nset xrange [0:*]\nset key center right\n";
    s += markers(p.markers);
    s += fmt::format(
        "plot {0} using 3:4 axes x1y1 with points pt 6 ps 0.8 lc rgb '#1f4e9c' title 'measured {{/Symbol D}}p (left)', "
        "\\\n"
        "     {0} using 3:5 axes x1y1 with lines lw 2.5 lc rgb '#1f4e9c' title 'model {{/Symbol D}}p (left)', \\\n"
        "     {0} using 3:9 axes x1y2 with points pt 4 ps 0.8 lc rgb '#c0392b' title 'measured G d{{/Symbol D}}p/dG "
        "(right)', \\\n"
        "     {0} using 3:10 axes x1y2 with lines lw 2 lc rgb '#c0392b' title 'model G d{{/Symbol D}}p/dG (right)'\n",
        quoted(p.csv));
    return s;
}

}  // namespace quenlor
