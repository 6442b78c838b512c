// Synthetic fall-offs for the fit's tests: the model's own fall-off for
// known parameters, with Gaussian noise of a stated size from a fixed-seed
// generator. Two set-ups: the earlier leak-off example's control file
// (tests/data/leak-off) with the catalogue's defaults and the host's
// superposed view, and runs planned from a test with the marched fall-off.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "fit/evaluator.h"
#include "inputs/model_inputs.h"
#include "support/library.h"

namespace quenlor::cli_testing {

// The layer of the leak-off example: k 50 md, h 20 ft, rw 0.3 ft, mu 1 cp,
// ct 1e-3 1/psi, phi 0.08, qB 2400 bbl/day.
inline constexpr std::array<double, 9> kExampleLayer = {50.0, 20.0, 0.3, 0.0, 0.0, 1.0, 1e-3, 0.08, 2400.0};

// The leak-off example's inputs: the catalogue's defaults, its layer, and
// the given parameters.
inline ModelInputs exampleInputs(const std::map<int, double>& parameters) {
    ModelInputs in;
    const auto catalogue = publishedCatalogue();
    for (int i = 0; i < 12; ++i) in.parameters[i] = catalogue[i].defaultValue;
    for (int i = 0; i < 9; ++i) in.layer[i] = kExampleLayer[i];
    for (const auto& [index, value] : parameters) in.parameters[index] = value;
    return in;
}

// The catalogue's defaults of the parameters not named, as a case file's
// [parameters] lines, so that the command starts from the inputs
// exampleInputs makes (its own defaults are the default case's).
inline std::string catalogueDefaultLines(const std::vector<int>& named) {
    std::string lines;
    const auto catalogue = publishedCatalogue();
    for (int i = 0; i < 12; ++i) {
        bool skip = false;
        for (int n : named) skip = skip || n == i;
        if (!skip) lines += "\"" + catalogue[i].shortName + "\" = " + exactText(catalogue[i].defaultValue) + "\n";
    }
    return lines;
}

// A case file (TOML) holding the leak-off example's inputs but the half
// length, conductivity and closure time, which the command takes as options.
inline std::string exampleCaseText() {
    return "[parameters]\n" + catalogueDefaultLines({kHalfLengthIndex, kConductivityIndex, kClosureTimeIndex}) +
           "[layer]\nk = 50\nh = 20\nrw = 0.3\nmu = 1\nct = 1e-3\nphi = 0.08\n";
}

// The options of a one-parameter fit (Xf, started at 300 ft) of a fall-off
// of the leak-off example, in the host's superposed view, without plots.
inline std::vector<std::string> exampleFitOptions(const std::string& dataDirectory, const std::string& casePath) {
    return {"--injection-hours",
            "2.5",
            "--data",
            dataDirectory,
            "--case",
            casePath,
            "--rate",
            "2400",
            "-p",
            "t(close)=4",
            "-p",
            "FcD=1",
            "-p",
            "Xf=300",
            "--fit",
            "Xf",
            "--superposed",
            "--no-plots"};
}

// n shut-in times evenly spaced in log time from first to last.
inline std::vector<double> logTimes(double first, double last, int n) {
    std::vector<double> t(n);
    for (int i = 0; i < n; ++i) t[i] = first * std::pow(last / first, static_cast<double>(i) / (n - 1));
    return t;
}

// Standard normal deviates by the Box-Muller transform of uniform numbers
// from a 64-bit Mersenne twister, whose sequence the standard fixes.
inline std::vector<double> normalDeviates(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    const auto uniform = [&] { return (static_cast<double>(engine() >> 11) + 0.5) / 9007199254740992.0; };
    std::vector<double> out;
    while (out.size() < n) {
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double a = 2.0 * std::numbers::pi * uniform();
        out.push_back(r * std::cos(a));
        if (out.size() < n) out.push_back(r * std::sin(a));
    }
    return out;
}

struct Synthetic {
    std::vector<double> dt, dp;
};

// The fall-off of an evaluator for the truth, with noise of standard
// deviation sigma psi added.
inline Synthetic synthesise(FallOffEvaluator& model, const ModelInputs& truth, double tp, const std::vector<double>& dt,
                            double sigma, std::uint64_t seed) {
    const ModelFallOff clean = model.evaluate(truth, tp, dt, false, 0.1);
    EXPECT_TRUE(clean.ran);
    EXPECT_EQ(clean.pastLastRow, 0);
    const std::vector<double> noise = normalDeviates(dt.size(), seed);
    Synthetic s{dt, clean.pressureChange};
    for (std::size_t i = 0; i < dt.size(); ++i) s.dp[i] += sigma * noise[i];
    return s;
}

// The host's superposed fall-off on the data directory's control file.
inline Synthetic synthesise(const std::string& dir, const ModelInputs& truth, double tp, const std::vector<double>& dt,
                            double sigma, std::uint64_t seed) {
    FallOffEvaluator model(dir);
    return synthesise(model, truth, tp, dt, sigma, seed);
}

}  // namespace quenlor::cli_testing
