// The layout of the simulation control file: one table of its forty
// records, used by the reader, by the run's requirement checks (which name
// the record they reject) and by the data check of the command.
//
// Record n is line n. Column 1 is skipped, columns 2-11 are a free label,
// the value follows in columns 12-31 for a real record (F20.10 or E20.6:
// 10 or 6 implied decimals when the field has no point) or columns 12-19
// for an integer record (I8).
#pragma once

#include <cstdint>

#include "state/control_record.h"

namespace quenlor {

inline constexpr int kControlRecordCount = 40;

// fixed10: "(1X,1A10,1F20.10)"; exponent6: "(1X,1A10,1E20.6)"; integer: "(1X,1A10,1I8)".
enum class ControlFieldKind { fixed10, exponent6, integer };

struct ControlFieldInfo {
    const char* name;
    ControlFieldKind kind;
    double ControlRecord::*real;           // null for integer records
    std::int32_t ControlRecord::*integer;  // null for real records
};

namespace control_layout_detail {

using CR = ControlRecord;
using K = ControlFieldKind;

inline constexpr ControlFieldInfo real(const char* name, K kind, double CR::*field) {
    return {name, kind, field, nullptr};
}
inline constexpr ControlFieldInfo integer(const char* name, std::int32_t CR::*field) {
    return {name, K::integer, nullptr, field};
}

inline constexpr ControlFieldInfo kLayout[kControlRecordCount] = {
    real("controlSpare1", K::fixed10, &CR::controlSpare1),
    real("controlSpare2", K::exponent6, &CR::controlSpare2),
    real("controlSpare3", K::exponent6, &CR::controlSpare3),
    real("minInjectionInversionTime", K::fixed10, &CR::minInjectionInversionTime),
    real("minShutInInversionTime", K::fixed10, &CR::minShutInInversionTime),
    real("controlSpare6", K::fixed10, &CR::controlSpare6),
    real("controlSpare7", K::fixed10, &CR::controlSpare7),
    real("gridLowerParameter", K::exponent6, &CR::gridLowerParameter),
    real("firstPassStartTime", K::fixed10, &CR::firstPassStartTime),
    real("firstPassEndTime", K::fixed10, &CR::firstPassEndTime),
    real("gridUpperLimit", K::fixed10, &CR::gridUpperLimit),
    real("fractureDiffusivity", K::exponent6, &CR::fractureDiffusivity),
    real("e1CorrectionWeight", K::fixed10, &CR::e1CorrectionWeight),
    real("controlSpare14", K::fixed10, &CR::controlSpare14),
    real("controlSpare15", K::fixed10, &CR::controlSpare15),
    real("injectionDuration", K::fixed10, &CR::injectionDuration),
    real("controlSpare17", K::fixed10, &CR::controlSpare17),
    real("linearPassStartTime", K::fixed10, &CR::linearPassStartTime),
    real("linearPassEndTime", K::fixed10, &CR::linearPassEndTime),
    real("storageProductFactor", K::fixed10, &CR::storageProductFactor),
    real("fractureStorageFactor", K::fixed10, &CR::fractureStorageFactor),
    real("closedFractureCompliance", K::exponent6, &CR::closedFractureCompliance),
    real("closureWidthFraction", K::fixed10, &CR::closureWidthFraction),
    real("closureReferencePressure", K::fixed10, &CR::closureReferencePressure),
    real("previousClosureIndicator", K::fixed10, &CR::previousClosureIndicator),
    real("closureCrossingTime", K::fixed10, &CR::closureCrossingTime),
    real("simulationEndTime", K::exponent6, &CR::simulationEndTime),
    integer("stehfestTerms", &CR::stehfestTerms),
    integer("stehfestTermsCached", &CR::stehfestTermsCached),
    integer("controlSpare30", &CR::controlSpare30),
    integer("passCount", &CR::passCount),
    integer("timeStepCount", &CR::timeStepCount),
    integer("gridPointCount", &CR::gridPointCount),
    integer("timeSpacingMode", &CR::timeSpacingMode),
    integer("falloffPeriods", &CR::falloffPeriods),
    integer("controlSpare36", &CR::controlSpare36),
    integer("stepsPerInjection", &CR::stepsPerInjection),
    integer("quadratureSwitch", &CR::quadratureSwitch),
    integer("closureModel", &CR::closureModel),
    integer("controlSpare40", &CR::controlSpare40),
};

}  // namespace control_layout_detail

// The layout of record n (1..40).
inline constexpr const ControlFieldInfo& controlField(int record) { return control_layout_detail::kLayout[record - 1]; }

// The record (line) that holds a field; 0 for a member not in the file.
inline constexpr int controlRecordOf(double ControlRecord::*field) {
    for (int n = 1; n <= kControlRecordCount; ++n)
        if (controlField(n).real == field) return n;
    return 0;
}
inline constexpr int controlRecordOf(std::int32_t ControlRecord::*field) {
    for (int n = 1; n <= kControlRecordCount; ++n)
        if (controlField(n).integer == field) return n;
    return 0;
}

// First and last column of record n's value field.
inline constexpr int controlValueFirstColumn() { return 12; }
inline constexpr int controlValueLastColumn(int record) {
    return controlField(record).kind == ControlFieldKind::integer ? controlValueFirstColumn() + 7
                                                                  : controlValueFirstColumn() + 19;
}

static_assert(controlRecordOf(&ControlRecord::injectionDuration) == 16);
static_assert(controlRecordOf(&ControlRecord::simulationEndTime) == 27);
static_assert(controlRecordOf(&ControlRecord::passCount) == 31);
static_assert(controlRecordOf(&ControlRecord::closureModel) == 39);

}  // namespace quenlor
