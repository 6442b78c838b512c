// quenlor sensitivity PARAM: the response for several values of one
// parameter, overlaid in one table and one plot.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>

#include "commands/commands.h"
#include "commands/options.h"
#include "commands/planning.h"
#include "curves/response.h"
#include "errors.h"
#include "host/data_check.h"
#include "host/data_directory.h"
#include "host/model_source.h"
#include "inputs/units.h"
#include "output/output_folder.h"
#include "output/plots.h"
#include "output/text.h"

namespace quenlor {

namespace {

using Clock = std::chrono::steady_clock;

struct SensitivityOptions {
    std::string library;
    std::string data;
    InputOptions inputs;
    OutputOptions output;
    SamplingOptions sampling;
    TestOptions test;
    std::string parameter;
    std::vector<std::string> values;  // empty: 0.5, 1 and 2 times the base value
};

// One curve to draw: the inputs with the parameter at one value, the
// controls of its run (the plan of the base inputs, in hours) and what the
// run appends.
struct Variant {
    double value;
    ModelInputs inputs;
    CheckedControls run;
};

std::vector<double> valuesOf(const SensitivityOptions& o, double base) {
    std::vector<double> values;
    for (const std::string& text : o.values) {
        double v = 0.0;
        if (!parseNumber(text, v))
            throw InputError("--values: '" + text +
                             "' is not a number; write decimal numbers separated by commas "
                             "(such as 0.5,1,2)");
        values.push_back(v);
    }
    if (values.empty())
        values = base != 0.0 ? std::vector<double>{0.5 * base, base, 2.0 * base} : std::vector<double>{0.0, 1.0, 2.0};
    return values;
}

// Every value is checked before anything runs or is written.
std::vector<Variant> variantsOf(const Catalogue& catalogue, int index, const std::vector<double>& values,
                                const ModelInputs& base, const RunControls& controls) {
    std::vector<Variant> variants;
    for (double value : values) {
        if (const std::string problem = physicalProblem(catalogue, index, -1, value); !problem.empty())
            throw InputError("--values: " + problem);
        ModelInputs in = base;
        in.parameters[index] = value;
        requireUsable(catalogue, in);
        ModelInputs only{};
        only.parameters[0] = value;
        for (const std::string& w : rangeWarnings({catalogue[index]}, only)) warning(w);
        variants.push_back({value, in, requireRunnableControls(controls, in)});
    }
    return variants;
}

void runSensitivity(const SensitivityOptions& o) {
    const auto start = Clock::now();
    const std::unique_ptr<ModelSource> source = openModelSource(o.library);
    const Catalogue catalogue = source->catalogue();
    const int index = requireParameter(catalogue, o.parameter);
    const CaseFile caseFile = readCaseFile(o.inputs.caseFile, catalogue, CaseSections::inputsAndInjection);
    const ModelInputs base = gatherInputs(catalogue, caseFile, o.inputs);
    const std::vector<double> values = valuesOf(o, base.parameters[index]);
    const RunControls controls = runControlsFor(o.data, source->libraryPath(), base, o.test, caseFile);
    const std::string& data = controls.dataDirectory;
    const std::string name = catalogue[index].shortName;
    const std::vector<Variant> variants = variantsOf(catalogue, index, values, base, controls);

    OutputFolder out(outputRequest(o.output, {"sensitivity.csv", "sensitivity.gp", "sensitivity.png"},
                                   modelInputFiles(data, o.inputs.caseFile)));
    std::string csv = fmt::format("# quenlor sensitivity: model {} ({}), data {}, curves over {}\n",
                                  source->modelName(), source->origin(), data, name);
    csv += "# controls: " + controlsDescription(controls, base) +
           (controls.planned ? ", the same hours for every value\n" : "\n");
    csv += inputsComment(catalogue, base);
    csv += kGroupDefinitions;
    csv +=
        fmt::format("# dp_dlnt_psi: Bourdet derivative d dp / d ln t, window L = {} log cycle\n", o.sampling.smoothing);
    csv += "curve,value,tD,pD,t_hours,dp_psi,dp_dlnt_psi\n";
    std::vector<std::string> titles, lines;
    for (std::size_t k = 0; k < variants.size(); ++k) {
        const Variant& v = variants[k];
        const UnitConversions units(v.inputs);
        const double runSeconds = timedRun(*source, data, v.inputs, controls.planned ? &v.run.controls : nullptr);
        const ResponseCurve c = sampleResponse(*source, units, v.run.span, o.sampling.perDecade, o.sampling.smoothing);
        if (!c.hasResponse())
            throw RunFailed(fmt::format(
                "the model returned no response for {} = {} (its own message, if any, is above)", name, v.value));
        for (std::size_t i = 0; i < c.hostTime.size(); ++i)
            csv += fmt::format("{},{},{},{},{},{},{}\n", k + 1, v.value, c.hostTime[i], c.hostPressure[i], c.hours[i],
                               c.psi[i], c.derivativePsi[i]);
        const std::size_t peak = c.peak();
        titles.push_back(fmt::format("{} = {}", name, v.value));
        lines.push_back(fmt::format("  {} = {:<10}  {} rows, peak {} psi at {} h, shut-in {} h, run {:.3f} s", name,
                                    number(v.value), c.hostTime.size(), brief(c.psi[peak]), brief(c.hours[peak]),
                                    brief(units.hoursFromModelTime(v.run.span.shutInTime)), runSeconds));
    }
    out.write("sensitivity.csv", csv);
    const SensitivityPlot plot{
        "sensitivity.csv", "sensitivity.png",
        source->modelName() + ": sensitivity to " + catalogue[index].longName + " (" + name + ")", titles};
    out.plot("sensitivity.gp", sensitivityPlotScript(plot), "sensitivity.png");
    std::printf("quenlor sensitivity: %s, %zu values, data %s\n", name.c_str(), variants.size(), data.c_str());
    std::printf("  controls       %s\n", controlsDescription(controls, base).c_str());
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::printf("  run time       total %.3f s\n", std::chrono::duration<double>(Clock::now() - start).count());
    out.printWritten();
}

}  // namespace

Command addSensitivityCommand(CLI::App& program) {
    auto o = std::make_shared<SensitivityOptions>();
    CLI::App* app = program.add_subcommand("sensitivity", "overlay the responses for several values of one parameter");
    app->add_option("PARAM", o->parameter, "catalogue short or long name")->required();
    addListOption(*app, "--values", o->values, "comma-separated values (default: 0.5, 1 and 2 times the base)")
        ->type_name("V1,V2,...");
    addLibraryOption(*app, o->library);
    addDataOption(*app, o->data);
    addInputOptions(*app, o->inputs);
    addTestOptions(*app, o->test, "the injection's duration, hours (default: the default case's 5 minutes)");
    addOutputOptions(*app, o->output);
    addSamplingOptions(*app, o->sampling);
    return {app, [o] { runSensitivity(*o); }};
}

}  // namespace quenlor
