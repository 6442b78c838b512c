#include "inputs/model_inputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "errors.h"
#include "model/default_case.h"

namespace quenlor {

static_assert(kHostParameterCount == kParameterCount && kHostLayerValueCount == kLayerValueCount,
              "the command's inputs have the host's shape");

const std::vector<LayerField>& layerFields() {
    static const std::vector<LayerField> fields = {
        {"permeability", "permeability", "k", kPermeability, "md", "permeability"},
        {"thickness", "thickness", "h", kThickness, "ft", "layer thickness"},
        {"wellRadius", "well-radius", "rw", kWellRadius, "ft", "well radius"},
        {"viscosity", "viscosity", "mu", kViscosity, "cp", "viscosity"},
        {"totalCompressibility", "total-compressibility", "ct", kTotalCompressibility, "1/psi",
         "total compressibility"},
        {"porosity", "porosity", "phi", kPorosity, "fraction", "porosity"},
        {"rateFactor", "rate-factor", "qB", kRateFactor, "bbl/day", "rate times formation volume factor"},
    };
    return fields;
}

std::string layerSymbols() {
    std::string list;
    for (const LayerField& f : layerFields()) list += std::string(list.empty() ? "" : ", ") + f.symbol;
    return list;
}

std::string exactText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // The fewest significant digits that read back; plain digits up to a
    // million or when every digit is significant, else an exponent as
    // people write it (1e-5, 2.5e308).
    char text[64];
    int digits = 1;
    for (; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    const int magnitude = v == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
    if (magnitude >= 0 && (magnitude < 6 || digits > magnitude)) {
        std::snprintf(text, sizeof text, "%.*g", std::max(digits, magnitude + 1), v);
        return text;
    }
    std::string s = text;
    const std::size_t e = s.find('e');
    if (e == std::string::npos) return s;
    const bool negative = s[e + 1] == '-';
    std::size_t first = s.find_first_not_of("+-0", e + 1);
    if (first == std::string::npos) first = s.size() - 1;
    return s.substr(0, e + 1) + (negative ? "-" : "") + s.substr(first);
}

namespace {

// The ranges, with why their ends lie where they do. Lengths in ft,
// pressures in psi, times in hours.
const PhysicalRange kParameterRanges[kHostParameterCount] = {
    {0.0, 1e9, true, true, "", ""},  // Vw: none at all to a billion (of the host's unit)
    {0.0, 1e6, true, true, "", "a skin of damage is not negative"},  // S(Fracture)
    {0.0, 1e5, false, true, "ft", ""},                               // Xf: 19 miles is far past any fracture
    {0.0, 1e5, false, true, "ft", ""},                               // hf1
    {0.0, 1e5, false, true, "ft", ""},                               // hf2
    {0.0, 1e12, false, true, "", "the conductivity is positive; a very large one is an infinite-conductivity fracture"},
    {0.0, 1e6, true, true, "psi", "a stress contrast is not negative"},  // S1
    {0.0, 1e6, true, true, "psi", "a stress contrast is not negative"},  // S2
    {0.0, 1e6, true, true, "h", "hours from the start of injection"},    // t(close)
    {0.0, 1e6, true, true, "", ""},                                      // shrinkage delay
    {1.0, 1e9, true, true, "psi", "psi, not GPa or MPa"},                // Young's modulus: steel is 3e7 psi
    {-1.0, 1.0, false, false, "", "an elastic solid's Poisson's ratio lies between -1 and 0.5"},
};

// Host order; positions 3 and 4 are not used.
const PhysicalRange kLayerRanges[kHostLayerValueCount] = {
    {1e-12, 1e7, true, true, "md", "millidarcies"},                  // k: a picodarcy to 10 kilodarcies
    {1e-3, 1e5, true, true, "ft", "feet"},                           // h
    {1e-3, 1e3, true, true, "ft", "feet, a radius not a diameter"},  // rw
    {0.0, 0.0, true, true, "", ""},
    {0.0, 0.0, true, true, "", ""},
    {1e-4, 1e8, true, true, "cp", "centipoise"},              // mu: a hot gas to bitumen
    {1e-9, 1.0, true, true, "1/psi", "per psi"},              // ct
    {1e-4, 1.0, true, true, "", "a fraction, not per cent"},  // phi
    {0.0, 1e7, false, true, "bbl/day", "barrels a day, the rate times the formation volume factor"},  // qB
};

std::string withUnit(double v, const char* unit) { return *unit ? exactText(v) + " " + unit : exactText(v); }

}  // namespace

const PhysicalRange& parameterRange(int index) { return kParameterRanges[index]; }
const PhysicalRange& layerRange(int hostIndex) { return kLayerRanges[hostIndex]; }

bool inRange(const PhysicalRange& r, double v) {
    if (!std::isfinite(v)) return false;
    const bool aboveLow = r.lowIncluded ? v >= r.low : v > r.low;
    const bool belowHigh = r.highIncluded ? v <= r.high : v < r.high;
    return aboveLow && belowHigh;
}

std::string rangeText(const PhysicalRange& r) {
    if (r.lowIncluded && r.highIncluded) return "from " + exactText(r.low) + " to " + withUnit(r.high, r.unit);
    return std::string(r.lowIncluded ? "at least " : "above ") + exactText(r.low) + " and " +
           (r.highIncluded ? "at most " : "below ") + withUnit(r.high, r.unit);
}

std::string physicalProblem(const Catalogue& catalogue, int parameter, int layer, double v) {
    const PhysicalRange& r = parameter >= 0 ? parameterRange(parameter) : layerRange(layer);
    if (inRange(r, v)) return {};
    std::string name;
    if (parameter >= 0) {
        name = catalogue[parameter].shortName;
    } else {
        for (const LayerField& f : layerFields())
            if (f.hostIndex == layer) name = std::string("the ") + f.description + " (" + f.symbol + ")";
    }
    std::string text = name + " is " + exactText(v) + "; it must be " + rangeText(r);
    if (*r.hint) text += std::string(" (") + r.hint + ")";
    return text;
}

ModelInputs defaultInputs(const Catalogue&) {
    ModelInputs inputs;
    for (int i = 0; i < kHostParameterCount; ++i) inputs.parameters[i] = kDefaultCaseParameters[i];
    for (int i = 0; i < kHostLayerValueCount; ++i) inputs.layer[i] = kDefaultLayerValues[i];
    return inputs;
}

int findLayerValue(std::string_view name) {
    const std::string key = normaliseName(name);
    if (key.empty()) return -1;
    for (const LayerField& f : layerFields()) {
        if (normaliseName(f.word) == key || normaliseName(f.symbol) == key) return f.hostIndex;
    }
    return -1;
}

bool parseNumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Decimal notation only: from_chars would also take "inf" and "nan".
    for (char c : text) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) return false;
    }
    double v = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

void applyAssignment(const Catalogue& catalogue, ModelInputs& inputs, std::string_view assignment,
                     const std::string& context) {
    const std::string where = context.empty() ? std::string(assignment) : context + " " + std::string(assignment);
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0)
        throw InputError(where + ": not of the form NAME=VALUE (e.g. -p Xf=300)");
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view value = assignment.substr(eq + 1);
    const int parameter = findParameter(catalogue, name);
    const int layer = parameter < 0 ? findLayerValue(name) : -1;
    if (parameter < 0 && layer < 0)
        throw InputError(where + ": unknown parameter '" + std::string(name) +
                         "' (parameters: " + shortNames(catalogue) +
                         " or their long names; layer values: " + layerSymbols() + " or their words)");
    double v = 0.0;
    if (!parseNumber(value, v))
        throw InputError(where + ": '" + std::string(value) +
                         "' is not a number; write a decimal number such as 300, 0.25 or 2e6");
    if (const std::string problem = physicalProblem(catalogue, parameter, layer, v); !problem.empty())
        throw InputError(where + ": " + problem);
    if (parameter >= 0)
        inputs.parameters[parameter] = v;
    else
        inputs.layer[layer] = v;
}

std::vector<std::string> rangeWarnings(const Catalogue& catalogue, const ModelInputs& inputs) {
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const CatalogueInfo& e = catalogue[i];
        const double v = inputs.parameters[i];
        if (v < e.minimum || v > e.maximum) {
            warnings.push_back(e.shortName + " = " + exactText(v) + " is outside the catalogue's range " +
                               exactText(e.minimum) + " to " + exactText(e.maximum) +
                               " (used as given, as the host would)");
        }
    }
    return warnings;
}

void requireUsable(const Catalogue& catalogue, const ModelInputs& inputs) {
    for (const LayerField& f : layerFields())
        if (const std::string p = physicalProblem(catalogue, -1, f.hostIndex, inputs.layer[f.hostIndex]); !p.empty())
            throw InputError(p);
    for (int i = 0; i < kHostParameterCount && i < static_cast<int>(catalogue.size()); ++i)
        if (const std::string p = physicalProblem(catalogue, i, -1, inputs.parameters[i]); !p.empty())
            throw InputError(p);
    const double ce = effectiveCompressibility(inputs);
    if (!(ce > 0.0) || !std::isfinite(ce))
        throw InputError("the effective compressibility ct + 3(1 - 2 nu)/(E phi) is " + exactText(ce) +
                         "; it must be positive (check Poisson's ratio)");
    // Within the ranges the host's groups stay finite; this guards the
    // ranges themselves.
    const auto& l = inputs.layer;
    const double hoursPerHostTime =
        l[kPorosity] * l[kViscosity] * ce * l[kWellRadius] * l[kWellRadius] / (0.0002637 * l[kPermeability]);
    const double psiPerHostPressure = 141.2 * l[kRateFactor] * l[kViscosity] / (l[kPermeability] * l[kThickness]);
    if (!(hoursPerHostTime > 0.0) || !std::isfinite(hoursPerHostTime) || !(psiPerHostPressure > 0.0) ||
        !std::isfinite(psiPerHostPressure))
        throw InputError(
            "the layer values give no usable time or pressure scale (the host's groups overflow); "
            "check their units");
}

double effectiveCompressibility(const ModelInputs& inputs) {
    const double nu = inputs.parameters[kPoissonRatioIndex];
    const double e = inputs.parameters[kYoungModulusIndex];
    return inputs.layer[kTotalCompressibility] + 3.0 * (1.0 - 2.0 * nu) / (e * inputs.layer[kPorosity]);
}

}  // namespace quenlor
