#include "gauge/dfit.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace quenlor::gauge {

namespace {

template <typename... Values>
std::string format(const char* pattern, Values... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string delimiterName(char d) {
    switch (d) {
        case ',': return "comma";
        case ';': return "semicolon";
        case '\t': return "tab";
        default: return "blanks";
    }
}

const char* alphaName(GAlpha a) { return a == GAlpha::linear ? "1" : "1/2"; }

// A duration in the unit that reads best.
std::string duration(double s) {
    if (std::fabs(s) < 120.0) return format("%.4g s", s);
    if (std::fabs(s) < 7200.0) return format("%.4g min", s / 60.0);
    return format("%.4g h", s / 3600.0);
}

}  // namespace

DfitResult analyseGaugeRecord(GaugeRecord record, const DfitOptions& options) {
    DfitResult r;
    r.record = std::move(record);
    r.pointsPerDecade = options.pointsPerDecade;
    r.injection = findInjection(r.record, options.injection);
    r.fallOff = fallOffSamples(r.record, r.injection);
    const ThinnedFallOff thinned = thinFallOff(r.fallOff.dt, r.fallOff.psi, options.pointsPerDecade);
    r.analysis = analyseFallOff(thinned, r.injection.injectionSeconds(), r.injection.volumeBbl, options.analysis);
    return r;
}

DfitResult analyseGaugeFile(const std::string& path, const DfitOptions& options) {
    return analyseGaugeRecord(readGaugeFile(path, options.read), options);
}

// ---------------------------------------------------------------- text

namespace {

std::string pickLine(const ClosurePick& c) {
    if (!c.found) return "not found: " + c.note;
    return format("dt %s, G %.4g, %.1f psi", duration(c.dt).c_str(), c.G, c.p) +
           (c.note == "given" ? "" : ": " + c.note);
}

std::string periodLine(const FlowPeriod& f, const char* slopeUnit) {
    if (!f.reached) return f.check;
    std::string s = format("pore pressure %.1f psi, slope %.5g %s", f.porePressure, f.slope, slopeUnit);
    if (f.khOverMu) s += format(", kh/mu %.4g md ft/cp", *f.khOverMu);
    return s + "\n                     check: " + f.check;
}

}  // namespace

std::string textReport(const DfitResult& r) {
    const GaugeRecord& g = r.record;
    const Injection& in = r.injection;
    const FallOffAnalysis& a = r.analysis;
    std::string s = "Fracture-injection test: " + g.source + "\n";
    s += format("  read               %zu samples; %s-delimited, decimal %s, %s%s\n", g.seconds.size(),
                delimiterName(g.delimiter).c_str(), g.decimalMark == ',' ? "comma" : "point",
                g.header ? "header" : "no header", g.byteOrderMark ? ", byte-order mark" : "");
    if (!g.firstStamp.empty()) s += "  first sample       " + g.firstStamp + "\n";
    s += "  time               " + g.timeSource + "\n";
    s += "  pressure           " + g.pressureSource + "\n";
    s += "  rate               " + g.rateSource + "\n";
    for (const std::string& c : g.unusedColumns) s += "  not used           " + c + "\n";
    for (const LineProblem& p : g.dropped) s += format("  dropped line %-6zu %s\n", p.line, p.reason.c_str());

    s += "\nInjection\n";
    s += format("  start              %.6g s  (%s)\n", in.startSeconds, in.startMethod.c_str());
    s += format("  shut-in            %.6g s  (%s)\n", in.shutInSeconds, in.shutInMethod.c_str());
    s += "  injection time     " + duration(in.injectionSeconds()) + "\n";
    s += "  volume             " + (in.volumeBbl ? format("%.4g bbl", *in.volumeBbl) : std::string("-")) + "  (" +
         in.volumeMethod + ")\n";
    if (in.meanRate)
        s += format("  mean rate          %.4g bbl/min", *in.meanRate) +
             (in.peakRate ? format(", peak %.4g bbl/min", *in.peakRate) : "") + "\n";

    s += "\nFall-off\n";
    s += format("  samples            %zu after shut-in, %s to %s; thinned to %zu points (%d per decade)\n",
                r.fallOff.dt.size(), duration(r.fallOff.dt.front()).c_str(), duration(r.fallOff.dt.back()).c_str(),
                a.dt.size(), r.pointsPerDecade);
    s += format("  gauge noise        %.3g psi per sample (from second differences)\n", a.noise);
    s += format("  derivatives        Bourdet, window %.3g log cycle; G-function alpha = %s\n", a.smoothingCycles,
                alphaName(a.alpha));
    s += format("\nISIP                 %.1f psi  (%s)\n", a.isip, a.isipMethod.c_str());
    s += "\nClosure              " + a.closureChoice + "\n";
    s += "  tangent            " + pickLine(a.tangentClosure) + "\n";
    s += "  compliance         " + pickLine(a.complianceClosure) + "\n";
    if (a.closure.found) s += "  used               " + pickLine(a.closure) + "\n";
    s += "\nNet pressure         " +
         (a.netPressure ? format("%.1f psi (ISIP - closure pressure)", *a.netPressure) : std::string("-")) + "\n";
    s += "Fluid efficiency     " +
         (a.efficiency ? format("%.3f (Nolte: Gc / (Gc + 4 g0/pi), alpha = %s)", *a.efficiency, alphaName(a.alpha))
                       : std::string("-")) +
         "\n";
    s += "\nAfter closure (t since the start of injection)\n";
    s += "  Nolte linear       " + periodLine(a.nolteLinear, "psi per F_L") + "\n";
    s += "  Nolte radial       " + periodLine(a.nolteRadial, "psi per F_R") + "\n";
    s += "  Soliman linear     " + periodLine(a.solimanLinear, "psi sqrt(h)") + "\n";
    s += "  Soliman radial     " + periodLine(a.solimanRadial, "psi h") + "\n";
    std::vector<std::string> warnings = in.warnings;
    warnings.insert(warnings.end(), a.warnings.begin(), a.warnings.end());
    if (!warnings.empty()) {
        s += "\nWarnings\n";
        for (const std::string& w : warnings) s += "  " + w + "\n";
    }
    return s;
}

// ---------------------------------------------------------------- JSON

namespace {

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                    out += format("\\u%04x", static_cast<unsigned>(c));
                else
                    out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string number(double v) { return std::isfinite(v) ? format("%.17g", v) : "null"; }
std::string number(const std::optional<double>& v) { return v ? number(*v) : "null"; }

// A tiny writer of nested objects with keys in the order given.
class Json {
public:
    Json& open(const std::string& key = "") {
        item(key) += "{";
        first_ = true;
        return *this;
    }
    Json& close() {
        out_ += "}";
        first_ = false;
        return *this;
    }
    Json& openArray(const std::string& key) {
        item(key) += "[";
        first_ = true;
        return *this;
    }
    Json& closeArray() {
        out_ += "]";
        first_ = false;
        return *this;
    }
    Json& raw(const std::string& key, const std::string& value) {
        item(key) += value;
        return *this;
    }
    Json& text(const std::string& key, const std::string& value) { return raw(key, quote(value)); }
    Json& num(const std::string& key, double v) { return raw(key, number(v)); }
    Json& num(const std::string& key, const std::optional<double>& v) { return raw(key, number(v)); }
    Json& flag(const std::string& key, bool v) { return raw(key, v ? "true" : "false"); }
    std::string str() const { return out_ + "\n"; }

private:
    std::string& item(const std::string& key) {
        if (!first_) out_ += ",";
        first_ = false;
        if (!key.empty()) out_ += quote(key) + ":";
        return out_;
    }
    std::string out_;
    bool first_ = true;
};

void pick(Json& j, const std::string& key, const ClosurePick& c) {
    j.open(key).flag("found", c.found);
    j.num("dt_s", c.found ? std::optional<double>(c.dt) : std::nullopt);
    j.num("G", c.found ? std::optional<double>(c.G) : std::nullopt);
    j.num("pressure_psi", c.found ? std::optional<double>(c.p) : std::nullopt);
    j.text("note", c.note).close();
}

void period(Json& j, const std::string& key, const FlowPeriod& f) {
    const auto when = [&](double v) { return f.reached ? std::optional<double>(v) : std::nullopt; };
    j.open(key).flag("reached", f.reached).text("check", f.check);
    j.num("from_dt_s", when(f.fromDt)).num("to_dt_s", when(f.toDt));
    j.raw("points", std::to_string(f.points));
    j.num("check_slope", when(f.checkSlope)).num("pore_pressure_psi", when(f.porePressure)).num("slope", when(f.slope));
    j.num("kh_over_mu_md_ft_cp", f.khOverMu).close();
}

}  // namespace

std::string jsonReport(const DfitResult& r) {
    const GaugeRecord& g = r.record;
    const Injection& in = r.injection;
    const FallOffAnalysis& a = r.analysis;
    Json j;
    j.open().text("schema", "quenlor-dfit-analysis/1");
    j.open("source").text("file", g.source).raw("samples", std::to_string(g.seconds.size()));
    j.raw("first_stamp", g.firstStamp.empty() ? "null" : quote(g.firstStamp));
    j.text("delimiter", delimiterName(g.delimiter)).text("decimal_mark", g.decimalMark == ',' ? "comma" : "point");
    j.flag("header", g.header).flag("byte_order_mark", g.byteOrderMark);
    j.text("time", g.timeSource).text("pressure", g.pressureSource).text("rate", g.rateSource);
    j.openArray("unused_columns");
    for (const std::string& c : g.unusedColumns) j.text("", c);
    j.closeArray().openArray("dropped_lines");
    for (const LineProblem& p : g.dropped)
        j.open().raw("line", std::to_string(p.line)).text("reason", p.reason).close();
    j.closeArray().close();

    j.open("injection").num("start_s", in.startSeconds).num("shut_in_s", in.shutInSeconds);
    j.num("injection_s", in.injectionSeconds())
        .text("start_method", in.startMethod)
        .text("shut_in_method", in.shutInMethod);
    j.num("volume_bbl", in.volumeBbl).text("volume_method", in.volumeMethod);
    j.num("mean_rate_bbl_min", in.meanRate).num("peak_rate_bbl_min", in.peakRate);
    j.raw("pumping_periods", std::to_string(in.pumpingPeriods)).close();

    j.open("fall_off").raw("samples", std::to_string(r.fallOff.dt.size())).raw("points", std::to_string(a.dt.size()));
    j.raw("points_per_decade", std::to_string(r.pointsPerDecade));
    j.num("first_dt_s", r.fallOff.dt.front()).num("last_dt_s", r.fallOff.dt.back()).num("noise_psi", a.noise);
    j.text("g_alpha", alphaName(a.alpha)).num("smoothing_log_cycles", a.smoothingCycles).close();

    j.open("isip").num("pressure_psi", a.isip).text("method", a.isipMethod).close();
    j.open("closure").text("choice", a.closureChoice);
    pick(j, "used", a.closure);
    pick(j, "tangent", a.tangentClosure);
    j.num("tangent_line_slope_psi", a.tangent.found ? std::optional<double>(a.tangent.slope) : std::nullopt);
    pick(j, "compliance", a.complianceClosure);
    j.close();
    j.num("net_pressure_psi", a.netPressure).num("fluid_efficiency", a.efficiency);
    j.open("after_closure");
    period(j, "nolte_linear", a.nolteLinear);
    period(j, "nolte_radial", a.nolteRadial);
    period(j, "soliman_linear", a.solimanLinear);
    period(j, "soliman_radial", a.solimanRadial);
    j.close();
    j.openArray("warnings");
    for (const std::string& w : in.warnings) j.text("", w);
    for (const std::string& w : a.warnings) j.text("", w);
    j.closeArray();
    return j.close().str();
}

// ---------------------------------------------------------------- CSV

std::string samplesCsv(const DfitResult& r) {
    const GaugeRecord& g = r.record;
    std::string s = "# Every sample of " + g.source + "; t_s on the file's time axis, dt_s since shut-in (after it)\n";
    s += g.hasRate() ? "line,t_s,dt_s,pressure_psi,rate_bbl_min,phase\n" : "line,t_s,dt_s,pressure_psi,phase\n";
    s.reserve(s.size() + g.seconds.size() * 48);
    char line[160];
    for (std::size_t i = 0; i < g.seconds.size(); ++i) {
        const double t = g.seconds[i];
        const char* phase =
            i >= r.injection.firstFallOff ? "fall-off" : (t >= r.injection.startSeconds ? "injection" : "before");
        const double dt = t - r.injection.shutInSeconds;
        if (g.hasRate())
            std::snprintf(line, sizeof line, "%u,%.10g,%s,%.10g,%.10g,%s\n", g.lines[i], t,
                          i >= r.injection.firstFallOff ? format("%.10g", dt).c_str() : "", g.psi[i], g.bblPerMinute[i],
                          phase);
        else
            std::snprintf(line, sizeof line, "%u,%.10g,%s,%.10g,%s\n", g.lines[i], t,
                          i >= r.injection.firstFallOff ? format("%.10g", dt).c_str() : "", g.psi[i], phase);
        s += line;
    }
    return s;
}

std::string fallOffCsv(const DfitResult& r) {
    const FallOffAnalysis& a = r.analysis;
    std::string s = format(
        "# The fall-off thinned to %d points per decade (mean time and pressure of each bin), "
        "ISIP %.10g psi, injection %.10g s\n",
        r.pointsPerDecade, a.isip, a.injectionSeconds);
    s += "# dp = ISIP - p; derivative = d dp / d ln dt (Bourdet); G for alpha = 1 and 1/2; F_L, F_R after closure, "
         "else 0\n";
    s += "dt_s,dt_h,samples,pressure_psi,dp_psi,derivative_psi,G_1,dp_dG_1,G_dp_dG_1,G_half,dp_dG_half,G_dp_dG_half,"
         "sqrt_dt_s,dp_dsqrt_dt,t_s,F_L,F_R,FL_dp_dFL\n";
    // F_L dp/dF_L from the Bourdet derivative by the chain rule (for the
    // after-closure check plot).
    const double tp = a.injectionSeconds;
    const double tc = tp + (a.closure.found ? a.closure.dt : 0.0);
    char line[512];
    for (std::size_t i = 0; i < a.dt.size(); ++i) {
        const double t = tp + a.dt[i];
        double check = 0.0;
        if (a.flowTimeLinear[i] > 0.0) {
            const double fl = a.flowTimeLinear[i];
            // dF_L/d ln dt = dt dF_L/dt, dF_L/dt = -sqrt(tc) / (pi t sqrt(t - tc))
            const double dFl = -a.dt[i] * std::sqrt(tc) / (std::numbers::pi * t * std::sqrt(t - tc));
            check = fl * (-a.derivative[i]) / dFl;
        }
        std::snprintf(line, sizeof line,
                      "%.10g,%.10g,%zu,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%."
                      "10g,%.10g\n",
                      a.dt[i], a.dt[i] / 3600.0, a.samples[i], a.p[i], a.dp[i], a.derivative[i], a.g1[i], a.dpdG1[i],
                      a.g1[i] * a.dpdG1[i], a.g05[i], a.dpdG05[i], a.g05[i] * a.dpdG05[i], std::sqrt(a.dt[i]),
                      a.sqrtDerivative[i], t, a.flowTimeLinear[i], a.flowTimeRadial[i], check);
        s += line;
    }
    return s;
}

// ---------------------------------------------------------------- files

const std::vector<std::string>& dfitOutputNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"dfit-report.txt", "dfit-report.json", "dfit-samples.csv", "dfit-falloff.csv"};
        for (const char* plot : {"dfit-gfunction", "dfit-sqrt-time", "dfit-loglog", "dfit-aca-linear",
                                 "dfit-aca-radial", "dfit-aca-check"}) {
            list.push_back(std::string(plot) + ".gp");
            list.push_back(std::string(plot) + ".png");
        }
        return list;
    }();
    return names;
}

}  // namespace quenlor::gauge
