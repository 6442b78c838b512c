#include "evaluation_floor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "flow/stehfest_inversion.h"
#include "fracture/section_area.h"
#include "model/model.h"
#include "numerics/elementary_functions.h"
#include "state/evaluation_probe.h"

namespace quenlor::bench {

namespace {

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Distinct values by their bits, in the order the run first evaluated
// them (as a run that evaluated each once would meet them).
std::vector<double> distinctValues(const std::vector<double>& values) {
    std::unordered_set<std::uint64_t> seen;
    std::vector<double> out;
    for (double v : values)
        if (seen.insert(bitsOf(v)).second) out.push_back(v);
    return out;
}

struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
        return std::hash<std::uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
};

[[noreturn]] void fail(const char* message) {
    std::fprintf(stderr, "quenlor_benchmarks: %s\n", message);
    std::exit(2);
}

}  // namespace

class RunFloor::Recorder final : public EvaluationProbe {
public:
    void sectionArea(double pn, double contrastRatio, double tipEquilibrium) override {
        if (areas.empty()) {
            ratio = contrastRatio;
            equilibrium1 = tipEquilibrium;
        } else if (bitsOf(ratio) != bitsOf(contrastRatio) || bitsOf(equilibrium1) != bitsOf(tipEquilibrium)) {
            fail("the section area's groups changed within a run");
        }
        areas.push_back(pn);
    }
    void inversion(double t, const LaplaceSolutionParameters& parameters, int termCount,
                   double fractureStorage) override {
        if (inversions.empty()) {
            laplace = parameters;
            terms = termCount;
            storage = fractureStorage;
        }
        inversions.push_back(t);
    }
    void power(double x, double exponent) override { powers.emplace_back(x, exponent); }
    void historySum(int length, bool constant) override {
        sums.push_back(length);
        constantStorage = constant;
    }

    std::vector<double> areas, inversions;
    std::vector<std::pair<double, double>> powers;
    std::vector<int> sums;
    double ratio = 0.0, equilibrium1 = 0.0;
    LaplaceSolutionParameters laplace{};
    int terms = 0;
    double storage = 0.0;
    bool constantStorage = false;
};

RunFloor::RunFloor(const RunCase& runCase, const std::string& dataDirectory,
                   const std::optional<ControlRecord>& controls)
    : recorder_(std::make_unique<Recorder>()), dataDirectory_(dataDirectory) {
    Model model;
    model.setDataDirectory(dataDirectory);
    if (controls) model.holdControls(*controls);
    model.setEvaluationProbe(recorder_.get());
    if (model.setActiveLayer(runCase.parameters.data(), runCase.layer.data()) != RunResult::ran)
        fail("a floor case did not run");
    rows_ = model.summary().rows;
    Recorder& r = *recorder_;

    long terms = 0;
    for (int n : r.sums) terms += n;
    evaluated_ = {static_cast<long>(r.areas.size()), static_cast<long>(r.inversions.size()),
                  static_cast<long>(r.powers.size()), terms};

    areas_ = distinctValues(r.areas);
    inversions_ = distinctValues(r.inversions);
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> seen;
    for (const auto& [x, e] : r.powers)
        if (seen.insert({bitsOf(x), bitsOf(e)}).second) powers_.emplace_back(x, e);
    sums_ = r.sums;
    sumsDivide_ = !r.constantStorage;

    areaState_ = std::make_unique<ModelState>();
    areaState_->derived.stressContrastRatio = r.ratio;
    areaState_->derived.equilibriumPressureRatio1 = r.equilibrium1;
    laplace_ = r.laplace;
    terms_ = r.terms;
    storage_ = r.storage;

    const int longest = sums_.empty() ? 0 : *std::max_element(sums_.begin(), sums_.end());
    lagPowers_.resize(static_cast<std::size_t>(longest) + 2);
    weightedChanges_.resize(static_cast<std::size_t>(longest) + 1);
    intervals_.resize(static_cast<std::size_t>(longest) + 1);
    for (std::size_t j = 0; j < lagPowers_.size(); ++j) lagPowers_[j] = portablePow(1e-8 * (j + 1), 0.27);
    for (std::size_t k = 0; k < weightedChanges_.size(); ++k) {
        weightedChanges_[k] = 1e-6 * (1.0 + 0.5 / (k + 1));
        intervals_[k] = 2.5e-8 * (1.0 + 1e-12 * k);
    }
    recorder_.reset();
}

RunFloor::~RunFloor() = default;

EvaluationCounts RunFloor::distinct() const {
    long terms = 0;
    for (int n : sums_) terms += n;
    return {static_cast<long>(areas_.size()), static_cast<long>(inversions_.size()), static_cast<long>(powers_.size()),
            terms};
}

double RunFloor::evaluateSectionAreas() {
    // Derived once per run, as the run derives it.
    areaState_->pinnedTipRatioDerived = false;
    double sum = 0.0;
    for (double pn : areas_) sum += fractureSectionArea(*areaState_, pn);
    return sum;
}

double RunFloor::evaluateInversions() {
    double sum = 0.0;
    for (double t : inversions_)
        sum += invertLaplace(laplace_, terms_, t, storage_, stehfest_, stehfestClaimed_).pressure;
    return sum;
}

double RunFloor::evaluatePowers() const {
    double sum = 0.0;
    for (const auto& [x, e] : powers_) sum += portablePow(x, e);
    return sum;
}

double RunFloor::addHistorySums() {
    const double scale = 0.97;
    const double* lag = lagPowers_.data();
    const double* kept = weightedChanges_.data();
    const double* interval = intervals_.data();
    double total = 0.0;
    for (int n : sums_) {
        // Step with n earlier intervals: interval k is seen at lags n-k+2
        // and n-k+1 (its two ends).
        double sum = 0.0;
        if (sumsDivide_) {
            for (int k = 1; k <= n; ++k) sum += kept[k] * (scale * (lag[n - k + 2] - lag[n - k + 1]) / interval[k]);
        } else {
            for (int k = 1; k <= n; ++k) sum += kept[k] * (scale * lag[n - k + 2]);
        }
        total += sum;
    }
    return total;
}

double RunFloor::readDataFiles() const {
    static char buffer[1 << 16];
    double bytes = 0.0;
    for (const char* name : {kControlFileName, kGridFileName}) {
        std::FILE* f = std::fopen((dataDirectory_ + name).c_str(), "rb");
        if (!f) fail("cannot read a data file");
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes += static_cast<double>(n);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace quenlor::bench
