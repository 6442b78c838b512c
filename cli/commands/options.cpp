#include "commands/options.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "errors.h"
#include "model/model.h"

namespace quenlor {

std::string numberOptionProblem(const std::string& text, const PhysicalRange& range) {
    double v = 0.0;
    if (!parseNumber(text, v))
        return "'" + text + "' is not a number; give a decimal number " + rangeText(range) + " (such as 0.5 or 2e3)";
    if (!inRange(range, v))
        return exactText(v) + " is out of range; give a number " + rangeText(range) +
               (*range.hint ? std::string(" (") + range.hint + ")" : std::string());
    return {};
}

CLI::Option* addNumberOption(CLI::App& command, const std::string& name, std::function<void(double)> set,
                             const std::string& description, const PhysicalRange& range) {
    const CLI::Validator check([range](std::string& text) { return numberOptionProblem(text, range); }, "");
    return command
        .add_option_function<std::string>(
            name,
            [set = std::move(set)](const std::string& text) {
                double v = 0.0;
                if (parseNumber(text, v)) set(v);
            },
            description)
        ->check(check)
        ->type_name("NUMBER");
}

CLI::Option* addCountOption(CLI::App& command, const std::string& name, int& target, const std::string& description,
                            int low, int high) {
    const CLI::Validator check(
        [low, high](std::string& text) -> std::string {
            std::string_view digits = text;
            if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
            bool ok = !digits.empty() && digits.size() <= 9;
            for (char c : digits) ok = ok && c >= '0' && c <= '9';
            const long v = ok ? std::stol(std::string(digits)) : 0;
            if (!ok || v < low || v > high)
                return fmt::format("'{}' is not a whole number from {} to {}", text, low, high);
            return {};
        },
        "");
    return command
        .add_option_function<std::string>(
            name, [&target](const std::string& text) { target = std::stoi(text[0] == '+' ? text.substr(1) : text); },
            description)
        ->check(check)
        ->type_name("N");
}

CLI::Option* addListOption(CLI::App& command, const std::string& name, std::vector<std::string>& items,
                           const std::string& description) {
    const CLI::Validator check(
        [](std::string& text) -> std::string {
            std::size_t item = 1, start = 0;
            while (true) {
                const std::size_t comma = text.find(',', start);
                const std::string part =
                    text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (part.find_first_not_of(" \t") == std::string::npos)
                    return fmt::format("'{}': item {} is empty; separate the items by single commas", text, item);
                if (comma == std::string::npos) return {};
                start = comma + 1;
                ++item;
            }
        },
        "");
    return command
        .add_option_function<std::vector<std::string>>(
            name,
            [&items](const std::vector<std::string>& given) {
                for (const std::string& text : given) {
                    std::size_t start = 0;
                    while (true) {
                        const std::size_t comma = text.find(',', start);
                        items.push_back(
                            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                        if (comma == std::string::npos) break;
                        start = comma + 1;
                    }
                }
            },
            description)
        ->check(check);
}

namespace {

// An option naming a file or folder: an empty text names nothing, and is
// refused rather than taken for the default.
const CLI::Validator kNamesSomething(
    [](std::string& text) {
        return text.empty() ? std::string("an empty text names no file or folder") : std::string();
    },
    "");

// The model library: a path (with a '/') must name a regular file, for the
// loader would wait for ever on a FIFO; a bare name is the loader's to find.
const CLI::Validator kLibraryFile(
    [](std::string& text) -> std::string {
        struct stat st {};
        if (text.empty()) return "an empty text names no file or folder";
        if (text.find('/') == std::string::npos || ::stat(text.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
        return text + " is not a regular file; the model library is one (a .so file)";
    },
    "");

}  // namespace

void addInputOptions(CLI::App& command, InputOptions& in) {
    command
        .add_option("--case", in.caseFile,
                    "case file: TOML-style 'name = value' lines with optional [parameters] and [layer] sections")
        ->type_name("FILE")
        ->check(kNamesSomething);
    command
        .add_option("-p,--param", in.assignments,
                    "set a parameter (catalogue short or long name) or a layer value; repeatable, e.g. -p Xf=300 -p "
                    "\"Young's modulus=2e6\"")
        ->type_name("NAME=VALUE");
    auto* group = command.add_option_group("layer", "the host's layer values (default: the documented default case)");
    for (const LayerField& f : layerFields()) {
        group
            ->add_option_function<std::string>(
                std::string("--") + f.option,
                [&in, option = std::string(f.option)](const std::string& v) {
                    in.layerAssignments.push_back(fmt::format("--{}={}", option, v));
                },
                std::string(f.description) + ", " + f.unit)
            ->type_name("VALUE");
    }
}

void addLibraryOption(CLI::App& command, std::string& library) {
    command
        .add_option("--library", library,
                    "run the model through this built library's exported functions, as a host does (default: the "
                    "model built into this program)")
        ->envname("QUENLOR_LIBRARY")
        ->type_name("FILE")
        ->check(kLibraryFile);
}

void addDataOption(CLI::App& command, std::string& data) {
    command
        .add_option("--data", data,
                    "directory of the two data files, at most 80 characters (default: QUENLOR_DATA, else with "
                    "--library the library's directory when it holds them, else the source tree's data/)")
        ->type_name("DIR")
        ->check(kNamesSomething);
}

void addOutputOptions(CLI::App& command, OutputOptions& output) {
    command
        .add_option("-o,--output", output.directory,
                    "output folder, created when missing; files in it that quenlor did not write (or that were "
                    "changed since) are not replaced without --force")
        ->capture_default_str()
        ->type_name("DIR")
        ->check(kNamesSomething);
    command.add_flag("!--no-plots", output.plots, "write the CSV and the gnuplot scripts only");
    command.add_flag("--force", output.force,
                     "replace files in the output folder that quenlor did not write or that were changed since "
                     "(never the command's own inputs)");
}

OutputRequest outputRequest(const OutputOptions& output, std::vector<std::string> files,
                            std::vector<std::string> inputs) {
    OutputRequest r;
    r.directory = output.directory;
    r.plots = output.plots;
    r.force = output.force;
    r.files = std::move(files);
    r.inputs = std::move(inputs);
    return r;
}

std::vector<std::string> modelInputFiles(const std::string& dataDirectory, const std::string& caseFile) {
    std::vector<std::string> files = {dataDirectory + kControlFileName, dataDirectory + kGridFileName};
    if (!caseFile.empty()) files.push_back(caseFile);
    return files;
}

void addSmoothingOption(CLI::App& command, double& smoothing) {
    addNumberOption(command, "--smoothing", [&smoothing](double v) { smoothing = v; },
                    "Bourdet derivative window L, in log cycles", {0.0, 2.0, true, true, "log cycles", ""})
        ->default_str(fmt::format("{}", smoothing));
}

void addSamplingOptions(CLI::App& command, SamplingOptions& sampling) {
    addCountOption(command, "--per-decade", sampling.perDecade, "samples per decade of time", 2, 2000)
        ->default_str(std::to_string(sampling.perDecade));
    addSmoothingOption(command, sampling.smoothing);
}

void addGAlphaOption(CLI::App& command, GAlpha& alpha) {
    command
        .add_option_function<std::string>(
            "--g-alpha", [&alpha](const std::string& v) { alpha = v == "0.5" ? GAlpha::squareRoot : GAlpha::linear; },
            "fracture growth exponent of the G-function: 1 or 0.5")
        ->default_str("1")
        ->check(CLI::IsMember({"1", "0.5"}));
}

void addTestOptions(CLI::App& command, TestOptions& test, const char* injectionHelp) {
    addNumberOption(
        command, "--injection-hours", [&test](double h) { test.injectionHours = h; }, injectionHelp,
        kInjectionHoursRange)
        ->type_name("HOURS");
    auto* fallOff =
        addNumberOption(
            command, "--fall-off-hours", [&test](double h) { test.fallOffHours = h; },
            "the fall-off's duration after shut-in, hours (default: the default case's 96)", kInjectionHoursRange)
            ->type_name("HOURS");
    command
        .add_option("--span-of", test.spanOf,
                    "plan the fall-off to the last shut-in time of this measured fall-off (a gauge file of the "
                    "fall-off, as fit reads it)")
        ->type_name("FILE")
        ->excludes(fallOff);
    addCountOption(command, "--steps-per-injection", test.stepsPerInjection,
                   "steps of the planned run per injection length", 4, 1000)
        ->default_str(std::to_string(test.stepsPerInjection));
}

}  // namespace quenlor

namespace quenlor {

namespace {

// An option whose value is one word of a list, stored through set.
template <typename Value>
void addWordOption(CLI::App& command, const std::string& name, const std::vector<std::pair<std::string, Value>>& words,
                   std::function<void(Value)> set, const std::string& description) {
    std::vector<std::string> names;
    std::string list;
    for (const auto& [word, value] : words) {
        names.push_back(word);
        list += (list.empty() ? "" : "|") + word;
    }
    command
        .add_option_function<std::string>(
            name,
            [words, set](const std::string& text) {
                for (const auto& [word, value] : words)
                    if (word == text) set(value);
            },
            description)
        ->check(CLI::Validator(
            [names, list](std::string& text) {
                return std::find(names.begin(), names.end(), text) != names.end()
                           ? std::string()
                           : "'" + text + "' is not one of " + list;
            },
            ""))
        ->type_name(list);
}

template <typename Unit>
void addUnitOption(CLI::App& command, const std::string& name, std::optional<Unit>& unit,
                   bool (*fromName)(std::string_view, Unit&), const std::string& names,
                   const std::string& description) {
    const CLI::Validator check(
        [fromName, names](std::string& text) -> std::string {
            Unit u{};
            return fromName(text, u) ? std::string() : "'" + text + "' is not one of the units " + names;
        },
        "");
    command
        .add_option_function<std::string>(
            name,
            [&unit, fromName](const std::string& text) {
                Unit u{};
                if (fromName(text, u)) unit = u;
            },
            description + " (" + names + ")")
        ->check(check)
        ->type_name("UNIT");
}

}  // namespace

std::size_t fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
}

std::function<void(double)> readingProgress() {
    auto next = std::make_shared<int>(25);
    return [next](double fraction) {
        const int percent = static_cast<int>(100.0 * fraction);
        if (percent < *next) return;
        progress(fmt::format("read {} % of the file", percent));
        *next = (percent / 25 + 1) * 25;
    };
}

void addGaugeReadOptions(CLI::App& command, gauge::ReadOptions& read) {
    auto* group = command.add_option_group("gauge file", "how to read the gauge file where it does not say");
    group->add_option("--time-column", read.timeColumn, "the time column, by number (1 = first) or header name")
        ->type_name("COLUMN");
    group->add_option("--date-column", read.dateColumn, "a date column beside a time-of-day column")
        ->type_name("COLUMN");
    group->add_option("--pressure-column", read.pressureColumn, "the pressure column")->type_name("COLUMN");
    group->add_option("--rate-column", read.rateColumn, "the rate column")->type_name("COLUMN");
    group->add_flag("--no-rate", read.ignoreRate, "read no rate column even when the header names one");
    addUnitOption(*group, "--time-unit", read.timeUnit, gauge::timeUnitFromName, "s, min, h", "unit of elapsed time");
    addUnitOption(*group, "--pressure-unit", read.pressureUnit, gauge::pressureUnitFromName, "psi, kPa, MPa, bar",
                  "pressure unit");
    addUnitOption(*group, "--rate-unit", read.rateUnit, gauge::rateUnitFromName, "bbl/min, bbl/day, m3/min, l/min",
                  "rate unit");
    addWordOption<gauge::DateOrder>(
        *group, "--date-format",
        {{"day-first", gauge::DateOrder::dayFirst},
         {"month-first", gauge::DateOrder::monthFirst},
         {"year-first", gauge::DateOrder::yearFirst}},
        [&read](gauge::DateOrder d) { read.dateOrder = d; },
        "order of a date such as 05/03/2024: day-first (5 March) or month-first (May 3)");
    addWordOption<char>(
        *group, "--delimiter", {{"comma", ','}, {"semicolon", ';'}, {"tab", '\t'}, {"blank", ' '}},
        [&read](char d) { read.delimiter = d; }, "field delimiter (default: from the first line)");
    addWordOption<char>(
        *group, "--decimal-mark", {{"point", '.'}, {"comma", ','}}, [&read](char d) { read.decimalMark = d; },
        "decimal mark (default: from the numbers)");
    group->add_flag("--skip-bad-lines", read.skipBadLines,
                    "drop unusable lines (each is listed in the report) instead of refusing the file");
}

}  // namespace quenlor
