// The reference runs of tests/data/reference-runs (its README gives their
// source and how to read them): three complete runs of the model computed
// by an independent implementation, each a data directory, the host's
// inputs, the response table and 37 solutions asked right after the run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/host_values.h"

namespace quenlor::testing_support {

// Agreement expected of the library: the two implementations do the same
// arithmetic in the same order, but their elementary functions may differ
// in the last bit, which the Stehfest weights (up to 8e6 for 12 terms) and
// the adaptive quadrature magnify to about 1e-8 at worst. Near zero a
// relative measure means nothing; there 1e-12 absolute, far below any
// value of a row after the origin.
inline constexpr double kReferenceRelativeTolerance = 1e-8;
inline constexpr double kReferenceAbsoluteTolerance = 1e-12;

inline const char* const kReferenceRunNames[] = {
    "pressure-closure-ramp",
    "constant-storage-storage-integrand",
    "time-closure-model-3",
};

// The run's name as a test name ("pressure-closure-ramp" becomes
// "pressure_closure_ramp").
inline std::string referenceRunTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

struct ReferenceRun {
    std::string name;
    std::string directory;                           // in the source tree, ending with '/'
    std::array<double, kParameterCount> parameters;  // catalogue order
    std::array<double, kLayerValueCount> layer;      // host order
    std::vector<double> rowTimes, rowValues;         // the origin row first
    std::vector<double> hostTimes, solutions;        // in the order asked
};

// Reads a reference run; a missing or malformed file fails the calling test.
ReferenceRun readReferenceRun(const std::string& name);

// Copies the run's two data files into a directory (ending with its
// separator): the source tree's path may be longer than the 80 characters
// of a data directory the model keeps.
void copyDataFiles(const ReferenceRun& run, const std::string& directory);

// |actual - expected| within the reference tolerances.
::testing::AssertionResult agreesWithReference(double actual, double expected);

// A difference as test output records it ("%.3g").
std::string differenceText(double difference);

// The largest relative difference of the values from the reference ones
// (absolute where the reference value is below the absolute tolerance).
double largestDifference(const std::vector<double>& actual, const std::vector<double>& expected);

}  // namespace quenlor::testing_support
