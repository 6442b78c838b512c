#include "commands/planning.h"

#include <fmt/format.h>

#include "errors.h"
#include "fit/measured.h"
#include "host/data_directory.h"
#include "output/text.h"

namespace quenlor {

TestHours testHoursFrom(const TestOptions& options, const CaseFile& caseFile) {
    TestHours hours = defaultTestHours();
    if (options.injectionHours)
        hours.injectionHours = *options.injectionHours;
    else if (caseFile.injectionHours)
        hours.injectionHours = *caseFile.injectionHours;
    if (options.fallOffHours) {
        hours.fallOffHours = *options.fallOffHours;
    } else if (!options.spanOf.empty()) {
        // Only the times matter here; the pressure column is read as it stands.
        MeasuredOptions read;
        read.column = PressureColumn::change;
        const MeasuredFallOff measured = readMeasuredFallOff(options.spanOf, read);
        if (measured.shutInHours.empty())
            throw InputFileError(options.spanOf + " has no measurement after shut-in to plan the fall-off to");
        hours.fallOffHours = measured.shutInHours.back();
    }
    return hours;
}

RunControls runControlsFor(const std::string& dataOption, const std::string& libraryPath, const ModelInputs& inputs,
                           const TestOptions& options, const CaseFile& caseFile) {
    const std::string directory = dataDirectoryFor(dataOption, libraryPath);
    const bool named = controlFileNamed(dataOption);
    if (named && (options.fallOffHours || !options.spanOf.empty()))
        warning("the control file in " + directory +
                " sets the run's span; --fall-off-hours and --span-of plan a "
                "run only without a data directory named (--data, QUENLOR_DATA)");
    RunControls controls =
        named ? fileControls(directory, inputs)
              : plannedControls(directory, inputs, testHoursFrom(options, caseFile), options.stepsPerInjection);
    warnAboutPlan(controls, inputs);
    return controls;
}

std::string controlsDescription(const RunControls& c, const ModelInputs& inputs) {
    if (!c.planned) return "the control file in " + c.dataDirectory;
    return fmt::format("planned from the test: {} h of injection at {} bbl/day, {} h of fall-off; {} rows",
                       brief(c.hours.injectionHours), brief(inputs.layer[kRateFactor]), brief(c.hours.fallOffHours),
                       c.plan.rows);
}

}  // namespace quenlor
