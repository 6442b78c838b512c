// Reusing earlier results must not change a single bit: every preset is
// run through two model objects, one with reuse on and one with it off,
// and the tables and solutions compared exactly. The presets start from
// the earlier default data (tests/data/earlier-default), a long storage-
// dominated run with closure inside its equal steps, and its layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "model/model.h"
#include "support/earlier_default.h"
#include "support/model_case.h"

namespace quenlor {
namespace {

using testing_support::ModelCase;

ControlRecord shippedControl() {
    Model shipped;
    shipped.setDataDirectory(testing_support::earlierDefaultDirectory());
    const std::optional<ControlRecord> c = shipped.fileControls();
    EXPECT_TRUE(c.has_value());
    return c.value_or(ControlRecord{});
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameBothWays(const ControlRecord& c, const char* name) {
    SCOPED_TRACE(name);
    ModelCase withReuse, plain;
    for (ModelCase* m : {&withReuse, &plain})
        std::copy(std::begin(testing_support::kEarlierDefaultLayer), std::end(testing_support::kEarlierDefaultLayer),
                  m->layer.begin());
    plain.model.setReuse(false);
    withReuse.run(c);
    plain.run(c);
    const auto a = withReuse.model.rowTimes(), b = plain.model.rowTimes();
    const auto va = withReuse.model.rowValues(), vb = plain.model.rowValues();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 1u);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size_bytes()), 0);
    EXPECT_EQ(std::memcmp(va.data(), vb.data(), va.size_bytes()), 0);
    // Solutions across and beyond the table.
    for (int i = 2; i <= withReuse.rows(); i += 7) {
        for (double f : {1.0, 0.9999, 1.37}) {
            const double host = withReuse.hostTime(withReuse.time(i) * f);
            ASSERT_TRUE(sameBits(withReuse.model.solve(host), plain.model.solve(host)))
                << "row " << i << " factor " << f;
        }
    }
}

TEST(Reuse, EarlierDefaultsAreBitForBitTheSame) { expectSameBothWays(shippedControl(), "earlier defaults"); }

TEST(Reuse, OtherPresetsAreBitForBitTheSame) {
    const ControlRecord base = [] {
        ControlRecord c = shippedControl();
        c.falloffPeriods = 40;  // closure and its transition stay inside the equal steps
        return c;
    }();
    struct Preset {
        const char* name;
        void (*change)(ControlRecord&);
    };
    const Preset presets[] = {
        {"closure by pressure, ramp", [](ControlRecord&) {}},
        {"closure by pressure, no ramp", [](ControlRecord& c) { c.closedFractureCompliance = -5.0; }},
        {"closure by pressure, closed value", [](ControlRecord& c) { c.closedFractureCompliance = 0.0; }},
        {"closure by time", [](ControlRecord& c) { c.closureModel = 2; }},
        {"constant storage, rate integrand", [](ControlRecord& c) { c.closureModel = 0; }},
        {"constant storage, storage integrand",
         [](ControlRecord& c) {
             c.closureModel = 0;
             c.quadratureSwitch = 1;
         }},
        {"two passes", [](ControlRecord& c) { c.passCount = 2; }},
        {"inversion thresholds",
         [](ControlRecord& c) {
             c.minInjectionInversionTime = 1e-7;
             c.minShutInInversionTime = 2e-6;
         }},
    };
    for (const Preset& p : presets) {
        ControlRecord c = base;
        p.change(c);
        expectSameBothWays(c, p.name);
    }
}

}  // namespace
}  // namespace quenlor
