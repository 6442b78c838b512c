// The forty values of the simulation control file, and the codes of its
// two mode switches.
//
// The control file steers the numerical method: time grids, step counts,
// the number of inversion terms, the closure model. Its layout (line,
// columns and notation of every record) is datafiles/control_layout.h.
#pragma once

#include <cstdint>

namespace quenlor {

// The forty values of the simulation control file, in file order.
struct ControlRecord {
    double controlSpare1;
    double controlSpare2;
    double controlSpare3;
    double minInjectionInversionTime;
    double minShutInInversionTime;
    double controlSpare6;
    double controlSpare7;
    double gridLowerParameter;
    double firstPassStartTime;
    double firstPassEndTime;
    double gridUpperLimit;
    double fractureDiffusivity;
    double e1CorrectionWeight;
    double controlSpare14;
    double controlSpare15;
    double injectionDuration;
    double controlSpare17;
    double linearPassStartTime;
    double linearPassEndTime;
    double storageProductFactor;
    double fractureStorageFactor;
    double closedFractureCompliance;
    double closureWidthFraction;
    double closureReferencePressure;
    double previousClosureIndicator;
    double closureCrossingTime;
    double simulationEndTime;
    std::int32_t stehfestTerms;
    std::int32_t stehfestTermsCached;
    std::int32_t controlSpare30;
    std::int32_t passCount;
    std::int32_t timeStepCount;
    std::int32_t gridPointCount;
    std::int32_t timeSpacingMode;
    std::int32_t falloffPeriods;
    std::int32_t controlSpare36;
    std::int32_t stepsPerInjection;
    std::int32_t quadratureSwitch;
    std::int32_t closureModel;
    std::int32_t controlSpare40;

    // Field by field, by value (a plan against the file written from it).
    friend bool operator==(const ControlRecord&, const ControlRecord&) = default;
};

// closureModel: how the fracture's storage follows closure.
enum class ClosureModel {
    constantStorage,  // 0: the open fracture's storage throughout; after shut-in the
                      //    injection's influence enters as convolution integrals
    byTime,           // 1 to 4: the fracture's storage is dropped at the end of injection
    byPressure,       // 5: the storage follows the closing fracture's section area
    invalid,          // any other code (a run rejects it)
};

inline constexpr std::int32_t kConstantStorageCode = 0;
inline constexpr std::int32_t kFirstClosureByTimeCode = 1;
inline constexpr std::int32_t kLastClosureByTimeCode = 4;
inline constexpr std::int32_t kClosureByPressureCode = 5;

inline ClosureModel closureModelOf(std::int32_t code) {
    if (code == kConstantStorageCode) return ClosureModel::constantStorage;
    if (code >= kFirstClosureByTimeCode && code <= kLastClosureByTimeCode) return ClosureModel::byTime;
    if (code == kClosureByPressureCode) return ClosureModel::byPressure;
    return ClosureModel::invalid;
}

inline ClosureModel closureModelOf(const ControlRecord& c) { return closureModelOf(c.closureModel); }

// timeSpacingMode: only equal steps run past the first calibration sweep;
// any other code makes a geometric first sweep and no response.
inline constexpr std::int32_t kEqualStepsCode = 5;

inline bool usesEqualSteps(const ControlRecord& c) { return c.timeSpacingMode == kEqualStepsCode; }

}  // namespace quenlor
