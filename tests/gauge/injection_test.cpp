// Finding the injection in small records whose answers are worked by hand.
#include "gauge/injection.h"

#include <gtest/gtest.h>

namespace quenlor::gauge {
namespace {

GaugeRecord record(const std::vector<double>& q, double step = 10.0) {
    GaugeRecord r;
    r.source = "hand.csv";
    for (std::size_t i = 0; i < q.size(); ++i) {
        r.seconds.push_back(step * static_cast<double>(i));
        r.psi.push_back(5000.0 + (q[i] > 0.0 ? 500.0 : 0.0) - static_cast<double>(i));
        r.bblPerMinute.push_back(q[i]);
        r.lines.push_back(static_cast<std::uint32_t>(i + 2));
    }
    return r;
}

std::vector<double> withFallOff(std::vector<double> q) {
    q.insert(q.end(), 12, 0.0);
    return q;
}

TEST(FindInjection, TwoPumpingPeriodsAreSpannedAndTheirVolumeSummed) {
    // 10 s samples; pumping at 6 bbl/min in samples 2-3 and 6-8. The median
    // pumping rate is 6, so start and stop are at the 3 bbl/min crossings:
    // 15 s and 85 s. Trapezoids from sample 1 to sample 9: the two ramps of
    // each period give half a step each, so (2 + 3) steps of 10 s at 6 bbl/min.
    const GaugeRecord r = record(withFallOff({0, 0, 6, 6, 0, 0, 6, 6, 6, 0}));
    const Injection in = findInjection(r, {});
    EXPECT_DOUBLE_EQ(in.startSeconds, 15.0);
    EXPECT_DOUBLE_EQ(in.shutInSeconds, 85.0);
    EXPECT_EQ(in.pumpingPeriods, 2);
    ASSERT_TRUE(in.volumeBbl);
    EXPECT_NEAR(*in.volumeBbl, 5.0 * 10.0 / 60.0 * 6.0, 1e-12);
    EXPECT_EQ(in.firstFallOff, 9u);
    ASSERT_FALSE(in.warnings.empty());
    EXPECT_NE(in.warnings.front().find("2 pumping periods"), std::string::npos);
}

TEST(FindInjection, NegativeRatesAndNoiseBelowPumpingDoNotCount) {
    // A flow meter reading -0.1 and 0.2 at rest: below 5 % of the peak.
    const GaugeRecord r = record(withFallOff({-0.1, 0.2, 8, 8, 8, -0.1}));
    const Injection in = findInjection(r, {});
    EXPECT_EQ(in.pumpingPeriods, 1);
    // 4 bbl/min crossings: between 0.2 at 10 s and 8 at 20 s, and 8 at 40 s
    // and -0.1 at 50 s.
    EXPECT_NEAR(in.startSeconds, 10.0 + 10.0 * (4.0 - 0.2) / 7.8, 1e-12);
    EXPECT_NEAR(in.shutInSeconds, 40.0 + 10.0 * 4.0 / 8.1, 1e-12);
    // Trapezoids from sample 1 to sample 5, negatives as zero.
    const double volume = (0.5 * (0.2 + 8.0) + 8.0 + 8.0 + 0.5 * 8.0) * 10.0 / 60.0;
    EXPECT_NEAR(*in.volumeBbl, volume, 1e-12);
}

TEST(FindInjection, GivenEndsOverrideAndAGivenRateGivesTheVolume) {
    GaugeRecord r = record(withFallOff({0, 0, 6, 6, 6, 0}));
    InjectionOptions options;
    options.shutInSeconds = 47.0;
    const Injection in = findInjection(r, options);
    EXPECT_EQ(in.shutInSeconds, 47.0);
    EXPECT_EQ(in.shutInMethod, "given");
    EXPECT_EQ(in.firstFallOff, 5u);
    r.bblPerMinute.clear();
    options.startSeconds = 17.0;
    options.rateBblPerMinute = 3.0;
    const Injection fromRate = findInjection(r, options);
    EXPECT_NEAR(*fromRate.volumeBbl, 3.0 * 30.0 / 60.0, 1e-12);
}

TEST(FindInjection, ARecordWithoutAFallOffIsRefused) {
    EXPECT_THROW(findInjection(record({0, 0, 6, 6, 6, 6}), {}), GaugeFileError);
    EXPECT_THROW(findInjection(record({0, 0, 6, 6, 0, 0}), {}), GaugeFileError);      // 2 samples after shut-in
    EXPECT_THROW(findInjection(record(withFallOff({0, 0, 0})), {}), GaugeFileError);  // never pumps
}

// Without a rate: a steepest fall in the record's last three-sample window
// (found by the gauge-file fuzz target) is looked at within the record
// only, and the too-short fall-off after it is refused.
TEST(FindInjection, AStopInTheLastWindowOfPressureIsRefusedWithinTheRecord) {
    GaugeRecord r;
    r.source = "hand.csv";
    const std::vector<double> p = {0.0, 10.0, 10.0, 9.9, 9.8, 9.7, 0.0};
    for (std::size_t i = 0; i < p.size(); ++i) {
        r.seconds.push_back(static_cast<double>(i));
        r.psi.push_back(p[i]);
        r.lines.push_back(static_cast<std::uint32_t>(i + 1));
    }
    try {
        findInjection(r, {});
        ADD_FAILURE() << "a fall-off of one sample was accepted";
    } catch (const GaugeFileError& e) {
        EXPECT_NE(std::string(e.what()).find("fewer than 10 samples after the shut-in at 5 s"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace quenlor::gauge
