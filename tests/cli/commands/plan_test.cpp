// quenlor plan run as a user runs it: the plan it prints, and the folder it
// writes, which `quenlor check` accepts and the exported library, run on
// it as a host runs it, answers over the whole test.
#include <gtest/gtest.h>

#include <cmath>

#include "support/data.h"
#include "support/library.h"
#include "support/program.h"

namespace quenlor {
namespace {

using namespace cli_testing;

TEST(PlanCommand, WritesADataDirectoryThatCheckAcceptsAndTheLibraryAnswersOverTheTest) {
    const ScratchDirectory out;
    const CommandResult r = runQuenlor({"plan", "-o", out, "--injection-hours", "0.25", "--fall-off-hours", "72", "-p",
                                        "Xf=150", "--permeability", "0.02"},
                                       kSourceDir, {{"QUENLOR_DATA", ""}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* part :
         {"0.25 h of injection at 5760 bbl/day (60 bbl), 72 h of fall-off", "rows: ", "span: ", "shut-in at 0.25 h",
          "expected run time", "flow periods reached", "the model accepts the plan", "time: planned in"})
        EXPECT_TRUE(contains(r.out, part)) << part << " in:\n" << r.out;
    EXPECT_TRUE(fs::exists(out + kControlName));
    EXPECT_EQ(readText(out + kGridName), readText(kSourceDir + "/data/" + kGridName));

    const CommandResult check = runQuenlor({"check", out, "-p", "Xf=150", "--permeability", "0.02"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_TRUE(contains(check.out, "read, 0 warnings")) << check.out;

    // The library answers a time past its last row with its previous
    // answer: two distinct answers just inside the test's end, and the
    // previous one again past it, show a table that reaches the end.
    auto p = defaultParameters();
    auto l = defaultLayer();
    p[2] = 150.0;
    l[0] = 0.02;
    LoadedModel model;
    model.run(out, p, l);
    const double end = (0.25 + 72.0) / hoursPerHostTime(p, l);
    const double inside = model.solution(0.999 * end);
    const double atEnd = model.solution((1.0 - 1e-9) * end);
    EXPECT_TRUE(std::isfinite(inside) && inside > 0.0) << inside;
    EXPECT_GT(atEnd, inside);
    EXPECT_EQ(model.solution(1.5 * end), atEnd);
    // And it starts at the first injection step, an eighth of the injection.
    EXPECT_GT(model.solution(0.25 / 8.0 / hoursPerHostTime(p, l)), 0.0);
}

TEST(PlanCommand, PlansTheFallOffToTheSpanOfAMeasuredOne) {
    const ScratchDirectory work;
    writeText(work + "falloff.csv", "hours,psi\n0,5000\n0.5,4990\n3,4950\n30,4800\n");
    const CommandResult r = runQuenlor({"plan", "-o", work + "plan", "--span-of", work + "falloff.csv"}, kSourceDir,
                                       {{"QUENLOR_DATA", ""}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "0.08333 h of injection at 5760 bbl/day (20 bbl), 30 h of fall-off")) << r.out;
    EXPECT_TRUE(contains(r.out, "to 30.08 h")) << r.out;
}

TEST(PlanCommand, RefusesBothAFallOffSpanAndAMeasuredOne) {
    const ScratchDirectory work;
    writeText(work + "falloff.csv", "0,5000\n1,4990\n");
    const CommandResult r = runQuenlor(
        {"plan", "-o", work + "plan", "--fall-off-hours", "10", "--span-of", work + "falloff.csv"}, kSourceDir);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_FALSE(fs::exists(work + "plan"));
}

}  // namespace
}  // namespace quenlor
