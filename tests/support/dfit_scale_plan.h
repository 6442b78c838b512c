// The shared DFIT-scale test (dfit_scale_test.h) as the run plans take it.
#pragma once

#include "plan/run_plan.h"
#include "support/dfit_scale_test.h"

namespace quenlor::testing_support {

inline plan::TestDescription dfitScaleTestDescription() {
    plan::TestDescription t;
    t.injectionHours = kDfitScaleInjectionHours;
    t.rate = kDfitScaleLayer[8];
    t.fallOffHours = kDfitScaleFallOffHours;
    t.parameters = kDfitScaleParameters;
    t.layer = kDfitScaleLayer;
    return t;
}

}  // namespace quenlor::testing_support
