// Values a run keeps for later runs (the lag powers, the grid file's
// bytes) and values it keeps within itself (the intervals' storage-weighted
// pressure changes) must leave every result as a fresh state computes it;
// and the evaluation probe must hear what the run evaluates.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "model/default_case.h"
#include "numerics/processor_features.h"
#include "state/evaluation_probe.h"
#include "support/earlier_default.h"
#include "support/model_run.h"
#include "support/test_files.h"

namespace quenlor {
namespace {

using testing_support::writeGrid;

// A model state with a scratch data directory, removed with it, and the
// layer the closing controls below were chosen for (the earlier default).
struct ScratchRun : testing_support::ModelRun {
    ScratchRun() { std::memcpy(layer, testing_support::kEarlierDefaultLayer, sizeof layer); }
};

bool sameTables(const ResponseTable& a, const ResponseTable& b) {
    return a.count == b.count && std::memcmp(a.time, b.time, sizeof(double) * (a.count + 1)) == 0 &&
           std::memcmp(a.value, b.value, sizeof(double) * (a.count + 1)) == 0;
}

// A run whose fracture closes early in the fall-off (at 2.67 injection
// lengths for the default layer and parameters) while its net pressure
// moves, so that hundreds of distinct section areas are evaluated: the
// controls of the tight-injection benchmark preset with fewer fall-off
// periods.
ControlRecord closingControl(int falloffPeriods) {
    ControlRecord c{};
    c.firstPassStartTime = 2.5e-8;
    c.firstPassEndTime = 2.0e-7;
    c.fractureDiffusivity = 1.0e5;
    c.injectionDuration = 2.0e-7;
    c.linearPassStartTime = 2.5e-8;
    c.linearPassEndTime = 1.0e-2;
    c.storageProductFactor = 1.0;
    c.fractureStorageFactor = 1.0;
    c.closedFractureCompliance = -20.0;
    c.closureWidthFraction = 1.0;
    c.simulationEndTime = 1.0e-2;
    c.stehfestTerms = 12;
    c.passCount = 1;
    c.timeStepCount = 40;
    c.timeSpacingMode = 5;
    c.falloffPeriods = falloffPeriods;
    c.stepsPerInjection = 8;
    c.closureModel = 5;
    return c;
}

TEST(KeptValues, ARunAfterRunsWithOtherInputsIsTheFreshRun) {
    struct Case {
        const char* name;
        int closureModel;
    };
    for (const Case& c : {Case{"closure by pressure", 5}, Case{"closure by time", 1}, Case{"constant storage", 0}}) {
        SCOPED_TRACE(c.name);
        ControlRecord control = closingControl(6);
        control.closureModel = c.closureModel;
        ScratchRun used, fresh;
        // Other layers, then other controls, then the case itself.
        used.layer[0] = 1.0;
        used.run(control);
        used.layer[0] = fresh.layer[0];
        ControlRecord other = control;
        other.stepsPerInjection = 9;
        other.falloffPeriods = 5;
        used.run(other);
        used.run(control);
        fresh.run(control);
        ASSERT_GT(fresh.table().count, 60);
        EXPECT_TRUE(sameTables(used.table(), fresh.table()));
    }
}

TEST(KeptValues, AChangedGridFileChangesTheNextRunAsAFreshRunSeesIt) {
    ScratchRun used, fresh;
    const ControlRecord control = smallRunControls();
    used.run(control);
    const ResponseTable before = used.table();
    // An apparent skin of 0.5 wherever the default grid has 0.
    const auto skin = [](int, int b) { return 0.5 + (b - 1) * 0.025; };
    writeGrid(used.dir + kGridFileName, skin);
    writeGrid(fresh.dir + kGridFileName, skin);
    used.run(control);
    fresh.run(control);
    EXPECT_FALSE(sameTables(used.table(), before));
    EXPECT_TRUE(sameTables(used.table(), fresh.table()));
}

TEST(KeptValues, TheWideAndThePlainPathsGiveTheSameRun) {
    // Where the processor has AVX2 the batch logarithm, the kernel's
    // arguments and the tables' comparisons take four lanes; the 32-bit DLL
    // and other processors take the plain paths.
    for (int closureModel : {5, 0}) {
        SCOPED_TRACE(closureModel);
        ControlRecord c = closingControl(6);
        c.closureModel = closureModel;
        ScratchRun wide, plain;
        useWidePaths(true);
        wide.run(c);
        useWidePaths(false);
        plain.run(c);
        useWidePaths(true);
        EXPECT_TRUE(sameTables(wide.table(), plain.table()));
    }
}

// Records what the probe hears.
class Recorder final : public EvaluationProbe {
public:
    void sectionArea(double pn, double, double) override { areas.insert(std::bit_cast<std::uint64_t>(pn)); }
    void inversion(double t, const LaplaceSolutionParameters&, int, double) override {
        inversions.insert(std::bit_cast<std::uint64_t>(t));
    }
    void power(double x, double e) override {
        powers.insert({std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(e)});
    }
    void historySum(int terms, bool) override { sums.push_back(terms); }

    std::set<std::uint64_t> areas, inversions;
    std::set<std::pair<std::uint64_t, std::uint64_t>> powers;
    std::vector<int> sums;
};

TEST(KeptValues, TheProbeHearsEveryHistorySumWithItsLength) {
    ScratchRun r;
    Recorder heard;
    r.state->probe = &heard;
    ControlRecord c = smallRunControls();
    c.stepsPerInjection = 6;
    c.falloffPeriods = 3;
    r.run(c);
    // Injection steps n = 1..6 sum over n - 1 earlier intervals, the 18
    // equal fall-off steps (n = 7..24) likewise, the 6 tail steps over the
    // first interval alone.
    std::vector<int> expected;
    for (int n = 1; n <= 24; ++n) expected.push_back(n - 1);
    for (int step = 0; step < 6; ++step) expected.push_back(1);
    EXPECT_EQ(heard.sums, expected);
}

TEST(KeptValues, ReusedAndPlainRunsEvaluateTheSameDistinctValues) {
    // What the speed benchmarks' floor rests on: a value the run takes from
    // what it kept was evaluated earlier in the same run.
    for (int closureModel : {5, 0}) {
        SCOPED_TRACE(closureModel);
        ControlRecord c = closingControl(6);
        c.closureModel = closureModel;
        ScratchRun reused, plain;
        plain.state->reuseDisabled = true;
        Recorder a, b;
        reused.state->probe = &a;
        plain.state->probe = &b;
        reused.run(c);
        plain.run(c);
        ASSERT_TRUE(sameTables(reused.table(), plain.table()));
        if (closureModel == 5) {
            EXPECT_GT(a.areas.size(), 200u);
        }
        EXPECT_EQ(a.areas, b.areas);
        EXPECT_EQ(a.inversions, b.inversions);
        EXPECT_EQ(a.powers, b.powers);
        EXPECT_EQ(a.sums, b.sums);
    }
}

}  // namespace
}  // namespace quenlor
