// Whole runs on small control files, through the model object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/model_case.h"

namespace quenlor {
namespace {

using testing_support::ModelCase;

// Copies the rows out so they can still be compared after the same model runs again.
std::vector<double> values(const ModelCase& m) { return {m.model.rowValues().begin(), m.model.rowValues().end()}; }

// With 10 steps and 3 fall-off periods there are 1 + 10 × (2 + 3) = 51 rows. The first fall-off
// row at 0.011 = T + T/10 gives T = 0.01. Rows 12–41 are the 30 equal steps ending at T + 3T =
// 0.04, and rows 42–51 are the tail ending at simulationEndTime.
TEST(Run, RowCountsFollowTheModeAndThePasses) {
    ModelCase m;
    ControlRecord c = smallRunControls();
    c.stepsPerInjection = 10;
    c.falloffPeriods = 3;
    EXPECT_EQ(m.run(c), "");
    ASSERT_EQ(m.rows(), 51);
    EXPECT_EQ(m.time(1), 0.0);
    EXPECT_EQ(m.value(1), 0.0);
    EXPECT_NEAR(m.time(12), 0.011, 1e-15);  // first fall-off step T + T/10
    EXPECT_NEAR(m.time(41), 0.04, 1e-15);   // the equal steps end at 4 T
    EXPECT_NEAR(m.time(51), c.simulationEndTime, 1e-14);
    for (int i = 2; i <= m.rows(); ++i) {
        EXPECT_GT(m.time(i), m.time(i - 1)) << i;
        EXPECT_TRUE(std::isfinite(m.value(i))) << i;
    }
    EXPECT_TRUE(m.model.summary().fullResponse);

    // Two passes give 1 + 2 × 10 = 21 rows, with the second pass repeating the first pass's
    // injection times; such a table is not a full response.
    c.passCount = 2;
    EXPECT_EQ(m.run(c), "");
    ASSERT_EQ(m.rows(), 21);
    for (int i = 2; i <= 11; ++i) EXPECT_EQ(m.time(i), m.time(i + 10)) << i;
    EXPECT_FALSE(m.model.summary().fullResponse);

    // Zero passes, or a spacing mode of 4, leave only the origin row.
    c.passCount = 0;
    EXPECT_EQ(m.run(c), "");
    EXPECT_EQ(m.rows(), 1);
    c.passCount = 1;
    c.timeSpacingMode = 4;
    EXPECT_EQ(m.run(c), "");
    EXPECT_EQ(m.rows(), 1);
}

TEST(Run, TimeClosureModelsOneToFourAgree) {
    ModelCase m;
    ControlRecord c = smallRunControls();
    c.closureModel = 1;
    m.run(c);
    const std::vector<double> first = values(m);
    ASSERT_GT(first.size(), 1u);
    for (int model : {2, 3, 4}) {
        c.closureModel = model;
        m.run(c);
        EXPECT_EQ(values(m), first) << "closure model " << model;
    }
}

// The pinned ratio depends on parameter 7. A model that ran the defaults first must match one that
// only saw 40, which shows the ratio is not carried over between runs.
TEST(Run, PinnedTipRatioIsDerivedAnewInEveryRun) {
    ControlRecord c = smallRunControls();
    c.closedFractureCompliance = -5.0;
    ModelCase fresh;
    fresh.parameters[7] = 40.0;  // another contrast ratio, so another pinned ratio
    fresh.run(c);

    ModelCase reused;
    reused.run(c);  // the defaults first
    reused.parameters[7] = 40.0;
    reused.run(c);
    ASSERT_GT(fresh.rows(), 1);
    EXPECT_EQ(values(reused), values(fresh));
}

// The file's cached-term count equals the term count, yet the values are nonzero and match a plain
// run, so the weights are rebuilt in this process.
TEST(Run, AClaimedWeightCacheIsNotTrustedInAFreshProcess) {
    ControlRecord c = smallRunControls();
    ModelCase plain;
    plain.run(c);
    c.stehfestTermsCached = c.stehfestTerms;  // the file claims the weights are built
    ModelCase claimed;
    claimed.run(c);
    ASSERT_EQ(claimed.rows(), plain.rows());
    for (int i = 2; i <= plain.rows(); ++i) {
        EXPECT_NE(claimed.value(i), 0.0);
        EXPECT_EQ(claimed.value(i), plain.value(i)) << i;
    }
}

TEST(Run, ABadDataFileAbandonsTheRunAndKeepsThePreviousRows) {
    ModelCase m;
    m.run(smallRunControls());
    const std::vector<double> before = values(m);
    ASSERT_GT(before.size(), 1u);
    std::string text = testing_support::controlFileText(smallRunControls());
    // Overwrites 5 characters, starting 11 past the first newline, with non-numeric text.
    text.replace(text.find('\n', 0) + 1 + 11, 5, "abcde");  // line 2's value field
    testing_support::writeText(m.directory() + kControlFileName, text);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(m.run(), RunResult::dataRejected);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(m.model.lastProblem().line, 2);
    EXPECT_EQ(values(m), before);
}

// name becomes the test's suffix, change breaks a single control, and mentions must appear in the
// error text.
struct Rejection {
    const char* name;
    void (*change)(ControlRecord&);
    const char* mentions;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const Rejection& k, std::ostream* out) { *out << k.name; }

// Each case starts from smallRunControls, where 12 steps and 2 fall-off periods make 49 rows with
// T = 0.01. An end time of 0.02 therefore falls before the equal steps end at 3T = 0.03.
const Rejection kRejections[] = {
    {"no_sweep_steps", [](ControlRecord& c) { c.timeStepCount = 0; }, "timeStepCount"},
    {"first_sweep_starts_at_zero", [](ControlRecord& c) { c.firstPassStartTime = 0.0; }, "firstPassStartTime"},
    {"first_sweep_ends_before_it_starts", [](ControlRecord& c) { c.firstPassEndTime = 1e-5; }, "firstPassEndTime"},
    {"odd_term_count", [](ControlRecord& c) { c.stehfestTerms = 7; }, "stehfestTerms"},
    {"term_count_beyond_18", [](ControlRecord& c) { c.stehfestTerms = 20; }, "stehfestTerms"},
    {"no_terms", [](ControlRecord& c) { c.stehfestTerms = 0; }, "stehfestTerms"},
    {"zero_diffusivity", [](ControlRecord& c) { c.fractureDiffusivity = 0.0; }, "fractureDiffusivity"},
    {"no_injection_steps", [](ControlRecord& c) { c.stepsPerInjection = 0; }, "stepsPerInjection"},
    {"no_injection_time", [](ControlRecord& c) { c.injectionDuration = 0.0; }, "injectionDuration"},
    {"closure_model_6", [](ControlRecord& c) { c.closureModel = 6; }, "closureModel"},
    {"closure_model_minus_1", [](ControlRecord& c) { c.closureModel = -1; }, "closureModel"},
    {"negative_fall_off_periods", [](ControlRecord& c) { c.falloffPeriods = -1; }, "falloffPeriods"},
    {"more_rows_than_the_table",
     [](ControlRecord& c) {
         // That is 1 + 2000 × (2 + 3) = 10001 rows, more than the table holds.
         c.stepsPerInjection = 2000;
         c.falloffPeriods = 3;
     },
     "rows"},
    {"more_passes_than_the_table", [](ControlRecord& c) { c.passCount = 900; }, "rows"},
    {"second_sweep_starts_at_zero", [](ControlRecord& c) { c.linearPassStartTime = 0.0; }, "linearPassStartTime"},
    {"second_sweep_ends_before_it_starts", [](ControlRecord& c) { c.linearPassEndTime = 1e-5; }, "linearPassEndTime"},
    {"tail_without_four_steps_before_it",
     [](ControlRecord& c) {
         // Only 3 equal fall-off steps would come before the tail, but the tail needs four.
         c.closureModel = 0;
         c.stepsPerInjection = 3;
         c.falloffPeriods = 1;
     },
     "tail"},
    {"end_time_inside_the_fall_off", [](ControlRecord& c) { c.simulationEndTime = 0.02; }, "simulationEndTime"},
};

// Every case first runs valid controls, so an emptied table shows the rejection cleared the
// earlier rows.
class RunRejection : public ::testing::TestWithParam<Rejection> {};

TEST_P(RunRejection, ControlsThatBreakTheMethodAreRejectedWithOneLineAndAnEmptyTable) {
    const Rejection& k = GetParam();
    ModelCase m;
    m.run(smallRunControls());
    ASSERT_GT(m.rows(), 1);
    ControlRecord c = smallRunControls();
    k.change(c);
    const std::string err = m.run(c);
    EXPECT_EQ(m.model.summary().result, RunResult::controlsRejected);
    EXPECT_NE(err.find(k.mentions), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // After a rejection only the origin row remains.
    EXPECT_EQ(m.rows(), 1);
}

// Names each instance after its case, so failures read as Run/RunRejection.<name>.
INSTANTIATE_TEST_SUITE_P(Run, RunRejection, ::testing::ValuesIn(kRejections),
                         [](const ::testing::TestParamInfo<Rejection>& info) { return info.param.name; });

// A grid value of -0.5 everywhere gives a negative apparent skin. The rejection names it and
// clears the table.
TEST(Run, NegativeApparentSkinFromTheGridIsRejected) {
    ModelCase m;
    testing_support::writeGrid(m.directory() + kGridFileName, [](int, int) { return -0.5; });
    const std::string err = m.run(smallRunControls());
    EXPECT_EQ(m.model.summary().result, RunResult::controlsRejected);
    EXPECT_NE(err.find("apparent skin"), std::string::npos) << err;
    EXPECT_EQ(m.rows(), 1);
}

// With spacing mode 1, zero injection steps and closure model 42 still run and produce just the
// origin row.
TEST(Run, SingularPassesAcceptedAndHostValuesNotValidated) {
    // A mode other than 5 runs the first sweep only: the later rules do not apply.
    ModelCase m;
    ControlRecord c = smallRunControls();
    c.timeSpacingMode = 1;
    c.stepsPerInjection = 0;
    c.closureModel = 42;
    EXPECT_EQ(m.run(c), "");
    EXPECT_EQ(m.model.summary().result, RunResult::ran);
    EXPECT_EQ(m.rows(), 1);
    // Hostile host values run to completion without faults.
    for (double bad : {0.0, -1.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        ModelCase h;
        h.parameters.fill(bad);
        h.run(smallRunControls());
        EXPECT_GE(h.rows(), 1);
        EXPECT_LE(h.rows(), kTableCapacity);
    }
}

}  // namespace
}  // namespace quenlor
