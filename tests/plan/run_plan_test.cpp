// Run plans made from tests in physical units, checked by the model that
// reads them.
#include "plan/run_plan.h"

#include "model/default_case.h"
#include "support/dfit_scale_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quenlor::plan {
namespace {

namespace fs = std::filesystem;

// The plan rounds its reals to 12 significant digits: one unit of the
// twelfth digit is at most 1e-11 of the value times 10.
constexpr double kTwelveDigits = 1e-10;

// A scratch data directory with the shipped grid, removed at the end.
class DataDirectory {
public:
    DataDirectory() {
        char pattern[] = "/tmp/quenlor-plan-test-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path_ = pattern;
        fs::copy_file(fs::path(QUENLOR_SOURCE_DIR) / "data" / kGridFileName, path_ / kGridFileName);
    }
    ~DataDirectory() { fs::remove_all(path_); }
    DataDirectory(const DataDirectory&) = delete;
    DataDirectory& operator=(const DataDirectory&) = delete;
    const fs::path& path() const { return path_; }
    std::string text() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

// 20 bbl in 5 minutes into 0.01 md, E = 4 Mpsi, closure after an hour,
// 100 hours of fall-off.
TestDescription dfitTest() { return testing_support::dfitScaleTestDescription(); }

struct PlanCase {
    const char* name;
    double injectionHours, rate, fallOffHours;
    int parameter;  // catalogue index 1..12 to change, 0 for none
    double value;
    int layerValue;  // host layer value 1..9 to change, 0 for none
    double layerSetting;
};

// The DFIT-scale test and variations that move every constraint of the
// plan: a long and a short fall-off, closure during the injection and
// after the test, a permeable layer that reaches the late period, a tiny
// fracture.
const PlanCase kPlanCases[] = {
    {"dfit", 5.0 / 60.0, 5760.0, 100.0, 0, 0.0, 0, 0.0},
    {"weekLongFallOff", 5.0 / 60.0, 5760.0, 24.0 * 7.0, 0, 0.0, 0, 0.0},
    {"shortFallOff", 0.5, 1000.0, 0.6, 0, 0.0, 0, 0.0},
    {"closureDuringInjection", 0.5, 1000.0, 48.0, 9, 0.1, 0, 0.0},
    {"closureAfterTheTest", 5.0 / 60.0, 5760.0, 10.0, 9, 50.0, 0, 0.0},
    {"lateClosure", 5.0 / 60.0, 5760.0, 200.0, 9, 150.0, 0, 0.0},
    {"permeable", 2.5, 2400.0, 48.0, 0, 0.0, 1, 50.0},
    {"shortFracture", 5.0 / 60.0, 5760.0, 100.0, 3, 5.0, 0, 0.0},
};

class Plans : public ::testing::TestWithParam<PlanCase> {
protected:
    TestDescription test() const {
        const PlanCase& k = GetParam();
        TestDescription t = dfitTest();
        t.injectionHours = k.injectionHours;
        t.rate = k.rate;
        t.fallOffHours = k.fallOffHours;
        if (k.parameter > 0) t.parameters[k.parameter - 1] = k.value;
        if (k.layerValue > 0) t.layer[k.layerValue - 1] = k.layerSetting;
        return t;
    }
};

// tD(Xf) per hour from the definitions, computed here.
double modelTimePerHour(const TestDescription& t) {
    const double ce = t.layer[6] + 3.0 * (1.0 - 2.0 * t.parameters[11]) / (t.parameters[10] * t.layer[7]);
    return 0.0002637 * t.layer[0] / (t.layer[7] * t.layer[5] * ce * t.parameters[2] * t.parameters[2]);
}

TEST_P(Plans, CoverTheTestInTheModelsTimeAndFitTheTable) {
    const TestDescription t = test();
    const RunPlan plan = planRun(t);
    const ControlRecord& c = plan.controls;
    const double perHour = modelTimePerHour(t);
    EXPECT_NEAR(c.injectionDuration, perHour * t.injectionHours, kTwelveDigits * c.injectionDuration);
    EXPECT_GE(c.simulationEndTime, perHour * (t.injectionHours + t.fallOffHours));
    EXPECT_NEAR(c.simulationEndTime, perHour * (t.injectionHours + t.fallOffHours),
                kTwelveDigits * c.simulationEndTime);
    EXPECT_EQ(plan.rows, 1 + c.stepsPerInjection * (2 + c.falloffPeriods));
    EXPECT_LE(plan.rows, 10000);
    EXPECT_GE(c.falloffPeriods, 0);
    EXPECT_LT(plan.equalStepsEndHours, plan.endHours);
    // The tail keeps its ratio, and a closure inside the test after shut-in
    // lies inside the equal steps, or the plan says why not.
    const double closure = t.parameters[8];
    const bool closureInTail = closure > plan.equalStepsEndHours && closure < t.injectionHours + t.fallOffHours;
    if (plan.tailRatio > kTailRatio * (1.0 + 1e-9) || closureInTail) {
        EXPECT_FALSE(plan.warnings.empty());
    }
    // Every time of the plan holds at most 12 significant digits.
    for (double v : {c.injectionDuration, c.simulationEndTime, c.firstPassStartTime, c.linearPassEndTime}) {
        char text[40];
        std::snprintf(text, sizeof text, "%.11e", v);
        EXPECT_EQ(std::strtod(text, nullptr), v);
    }
}

TEST_P(Plans, AreAcceptedByTheModelAndRunOverTheWholeSpan) {
    const TestDescription t = test();
    const RunPlan plan = planRun(t);
    const DataDirectory dir;
    EXPECT_TRUE(checkPlan(plan, t, dir.text()).empty());
    writeControlFile(plan, dir.path() / kControlFileName);
    Model model;
    model.setDataDirectory(dir.text());
    const auto layer = t.hostLayer();
    model.setInputs(t.parameters.data(), layer.data());
    EXPECT_TRUE(model.checkDataFiles().empty());  // no problem, no warning
    for (RunMode mode : {RunMode::unitRate, RunMode::marchedShutIn}) {
        model.setRunMode(mode);
        ASSERT_EQ(model.run(), RunResult::ran);
        const RunSummary s = model.summary();
        EXPECT_TRUE(s.fullResponse);
        EXPECT_EQ(s.rows, plan.rows);
        EXPECT_NEAR(s.lastRowTime, modelTimePerHour(t) * (t.injectionHours + t.fallOffHours), 1e-9 * s.lastRowTime);
    }
}

// The marched shut-in's tail against the same run with the equal steps
// continued as far as the table allows (short of the end), at every tail
// row the reference covers; the reference between its rows linear in log-
// log, its step h being tiny against the tail's.
constexpr double kTailPressureTarget = 0.01;
constexpr double kTailDerivativeTarget = 0.02;

TEST_P(Plans, MeetTheMarchedTailsTargetAgainstContinuedEqualSteps) {
    const TestDescription t = test();
    const RunPlan plan = planRun(t);
    ControlRecord continued = plan.controls;
    const int steps = continued.stepsPerInjection;
    continued.falloffPeriods = (kMaxRows - 1) / steps - 2;
    const double lengths = continued.simulationEndTime / continued.injectionDuration;
    if (1.0 + continued.falloffPeriods >= lengths) continued.falloffPeriods = static_cast<int>(lengths) - 2;
    if (continued.falloffPeriods <= plan.controls.falloffPeriods) GTEST_SKIP() << "no room to continue the equal steps";
    const DataDirectory dir;
    const auto layer = t.hostLayer();
    auto run = [&](const ControlRecord& c, std::vector<double>& times, std::vector<double>& values) {
        Model model;
        model.setRunMode(RunMode::marchedShutIn);
        model.setDataDirectory(dir.text());
        model.holdControls(c);
        ASSERT_EQ(model.setActiveLayer(t.parameters.data(), layer.data()), RunResult::ran);
        times.assign(model.rowTimes().begin(), model.rowTimes().end());
        values.assign(model.rowValues().begin(), model.rowValues().end());
    };
    std::vector<double> time, value, refTime, refValue;
    run(plan.controls, time, value);
    run(continued, refTime, refValue);
    const std::size_t refEqualEnd = static_cast<std::size_t>(steps) * (1 + continued.falloffPeriods);  // 0-based row
    auto reference = [&](double x) {
        std::size_t j = 1;
        while (j < refEqualEnd && refTime[j] < x) ++j;
        const double w = std::log(x / refTime[j - 1]) / std::log(refTime[j] / refTime[j - 1]);
        return std::exp(std::log(refValue[j - 1]) + w * std::log(refValue[j] / refValue[j - 1]));
    };
    const std::size_t firstTail = static_cast<std::size_t>(steps) * (1 + plan.controls.falloffPeriods) + 1;
    int compared = 0;
    for (std::size_t i = firstTail; i < time.size() && time[i] < refTime[refEqualEnd]; ++i, ++compared) {
        EXPECT_NEAR(value[i] / reference(time[i]), 1.0, kTailPressureTarget) << "row " << i + 1;
        const double secant = (value[i] - value[i - 1]) / (reference(time[i]) - reference(time[i - 1]));
        EXPECT_NEAR(secant, 1.0, kTailDerivativeTarget) << "row " << i + 1;
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Tests, Plans, ::testing::ValuesIn(kPlanCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

TEST(PlanFile, ReadsBackToThePlansVeryValues) {
    const RunPlan plan = planRun(dfitTest());
    const DataDirectory dir;
    writeControlFile(plan, dir.path() / kControlFileName);
    Model model;
    model.setDataDirectory(dir.text());
    const std::optional<ControlRecord> back = model.fileControls();
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == plan.controls);
    EXPECT_FALSE(fs::exists(dir.path() / (std::string(kControlFileName) + ".tmp")));
}

TEST(PlanFile, IsNotWrittenThroughALinkOrOverAFolder) {
    const RunPlan plan = planRun(dfitTest());
    const DataDirectory dir;
    const fs::path target = dir.path() / "elsewhere.dat";
    { std::ofstream(target) << "kept\n"; }
    fs::create_symlink(target, dir.path() / kControlFileName);
    EXPECT_THROW(writeControlFile(plan, dir.path() / kControlFileName), std::runtime_error);
    std::ifstream in(target);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "kept");
    fs::create_directory(dir.path() / "folder");
    EXPECT_THROW(writeControlFile(plan, dir.path() / "folder"), std::runtime_error);
}

TEST(Plan, KeepsTheModelSettingsItIsGiven) {
    PlanOptions options;
    options.model.closureModel = 1;
    options.model.stehfestTerms = 14;
    options.model.fractureDiffusivity = 300.0;
    options.stepsPerInjection = 12;
    const RunPlan plan = planRun(dfitTest(), options);
    EXPECT_EQ(plan.controls.closureModel, 1);
    EXPECT_EQ(plan.controls.stehfestTerms, 14);
    EXPECT_EQ(plan.controls.fractureDiffusivity, 300.0);
    EXPECT_EQ(plan.controls.stepsPerInjection, 12);
    EXPECT_EQ(plan.controls.passCount, 1);
    EXPECT_EQ(plan.controls.timeSpacingMode, 5);
}

TEST(Plan, WarnsWhenTheTestReachesTheLatePeriod) {
    TestDescription t = dfitTest();
    EXPECT_LT(planRun(t).controls.simulationEndTime, 1.0);
    for (const std::string& w : planRun(t).warnings) EXPECT_EQ(w.find("tD(Xf)"), std::string::npos) << w;
    t.layer[0] = 50.0;  // md: the same hours reach tD(Xf) far beyond 1
    const RunPlan plan = planRun(t);
    ASSERT_GT(plan.controls.simulationEndTime, 1.0);
    bool warned = false;
    for (const std::string& w : plan.warnings) warned = warned || w.find("tD(Xf)") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_NE(describePlan(plan).find("warning: "), std::string::npos);
    EXPECT_NE(describePlan(plan).find("late quarter-power"), std::string::npos);
}

TEST(Plan, RefusesATestWithoutATimeBase) {
    TestDescription t = dfitTest();
    t.injectionHours = 0.0;
    EXPECT_THROW(planRun(t), std::invalid_argument);
    t = dfitTest();
    t.layer[0] = -1.0;
    EXPECT_THROW(planRun(t), std::invalid_argument);
    t = dfitTest();
    t.parameters[11] = 0.99;  // Poisson's ratio: a negative effective compressibility
    t.parameters[10] = 1e4;
    EXPECT_THROW(planRun(t), std::invalid_argument);
}

// The crossings of the flow solution's asymptotes, from the closed forms:
// bilinear pi / (Gamma(5/4) sqrt(2 FcD)) t^(1/4), linear sqrt(pi t), late
// (pi/2) t^(1/4) / Gamma(5/4).
TEST(FlowPeriods, ChangeWhereTheAsymptotesCross) {
    const double pi = std::acos(-1.0);
    const double gamma = std::tgamma(1.25);
    const double late = std::pow(pi / 2.0 / gamma / std::sqrt(pi), 4.0);
    for (double fcd : {0.5, 1.0, 10.0, 300.0}) {
        const std::vector<FlowPeriod> periods = flowPeriods(fcd);
        const double bilinearEnd = std::pow(pi / (gamma * std::sqrt(2.0 * fcd)) / std::sqrt(pi), 4.0);
        ASSERT_EQ(periods.size(), bilinearEnd < late ? 3u : 2u) << fcd;
        EXPECT_EQ(periods.front().from, 0.0);
        EXPECT_TRUE(std::isinf(periods.back().to));
        EXPECT_NEAR(periods.back().from, late, 1e-3 * late);
        if (periods.size() == 3) {
            EXPECT_NEAR(periods[0].to, bilinearEnd, 1e-3 * bilinearEnd) << fcd;
        }
        for (std::size_t i = 1; i < periods.size(); ++i) EXPECT_EQ(periods[i].from, periods[i - 1].to);
    }
}

// A fit's trials and a sensitivity's variants: the plan's steps kept, its
// times in each one's model time, so every run injects for the test's
// hours and has its rows at the same hours.
TEST(PlanInHours, KeepsTheStepsAndTheHoursForOtherInputs) {
    const TestDescription t = dfitTest();
    const RunPlan plan = planRun(t);
    struct Change {
        int parameter, layerValue;  // 1-based, 0 for none
        double value;
    };
    for (const Change& k :
         {Change{3, 0, 160.0}, Change{0, 1, 0.3}, Change{0, 7, 3e-6}, Change{11, 0, 1.5e6}, Change{9, 0, 30.0}}) {
        TestDescription other = t;
        if (k.parameter > 0) other.parameters[k.parameter - 1] = k.value;
        if (k.layerValue > 0) other.layer[k.layerValue - 1] = k.value;
        const ControlRecord c = controlsInHours(plan, other);
        const double perHour = modelTimePerHour(other);
        SCOPED_TRACE(k.parameter > 0 ? k.parameter : -k.layerValue);
        EXPECT_EQ(c.stepsPerInjection, plan.controls.stepsPerInjection);
        EXPECT_EQ(c.falloffPeriods, plan.controls.falloffPeriods);
        EXPECT_NEAR(c.injectionDuration / perHour, t.injectionHours, kTwelveDigits * t.injectionHours);
        EXPECT_NEAR(c.simulationEndTime / perHour, t.injectionHours + t.fallOffHours,
                    kTwelveDigits * (t.injectionHours + t.fallOffHours));
        EXPECT_GE(c.simulationEndTime, perHour * (t.injectionHours + t.fallOffHours));
        EXPECT_EQ(c.closureModel, plan.controls.closureModel);
    }
    // The plan's own inputs give its own controls.
    const ControlRecord same = controlsInHours(plan, t);
    EXPECT_TRUE(plan.controls == same);
}

// The shipped control file is the plan of the documented default case's
// test, written as `quenlor plan` writes it.
TEST(DefaultData, TheShippedControlFileIsThePlanOfTheDefaultCasesTest) {
    TestDescription t;
    t.injectionHours = DefaultTest::injectionHours;
    t.rate = DefaultTest::rate;
    t.fallOffHours = DefaultTest::fallOffHours;
    for (int i = 0; i < kParameterCount; ++i) t.parameters[static_cast<std::size_t>(i)] = kDefaultCaseParameters[i];
    for (int i = 0; i < kLayerValueCount; ++i) t.layer[static_cast<std::size_t>(i)] = kDefaultLayerValues[i];
    std::ifstream in(fs::path(QUENLOR_SOURCE_DIR) / "data" / kControlFileName, std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(shipped, controlFileContents(planRun(t).controls));
}

}  // namespace
}  // namespace quenlor::plan
