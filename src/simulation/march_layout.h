// The layout of a run's marches: how many rows each part appends, which
// entries of the step records it uses, and where the equal steps end and
// the geometric tail begins. One definition for the run's requirement
// checks, the model's run summary, the command and the tests.
//
// With equal steps (timeSpacingMode 5) and one pass, a run appends
// stepsPerInjection injection rows, stepsPerInjection * falloffPeriods
// equal-step fall-off rows and stepsPerInjection tail rows. With several
// passes every pass appends only its injection rows again; with any other
// spacing mode, or no pass, it appends none.
//
// The step records: with closure model 0 (constant storage) the injection
// rows are the solution with storage itself and the records start at the
// shut-in (entry 0), one entry per fall-off and tail step; with closure
// models 1 to 5 the injection's steps are entries 1..stepsPerInjection and
// the fall-off continues after them.
#pragma once

#include <cstdint>

#include "state/control_record.h"

namespace quenlor {

struct MarchLayout {
    bool fullResponse;            // one pass with equal steps: injection, fall-off and tail
    std::int64_t injectionRows;   // per pass
    std::int64_t fallOffRows;     // the equal steps after shut-in
    std::int64_t tailRows;        // the geometric tail
    std::int64_t appendedRows;    // all rows after the origin, every pass
    std::int64_t tableRows;       // appendedRows and the origin row
    std::int64_t firstTailEntry;  // step-record entry of the first tail step (fullResponse)
    std::int64_t lastEntry;       // last step-record entry the run writes (fullResponse)
    std::int64_t equalSteps;      // steps of equal length before the tail (fullResponse)
    std::int64_t firstTailRow;    // table row of the first tail step (fullResponse; 0 otherwise)
};

// Counts are 64-bit so that any 32-bit control value gives a true count.
MarchLayout marchLayout(const ControlRecord& control);

// The simulation clock after the equal steps (injection and equal-step
// fall-off), added up step by step as the marches add it; where the tail
// begins. Only for a full response.
double equalStepsEndTime(const ControlRecord& control);

}  // namespace quenlor
