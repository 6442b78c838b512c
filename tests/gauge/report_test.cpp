// The analysis written out: the JSON against its documented schema
// (docs/analyze-report.schema.json), the text report, the CSV tables, the
// plot scripts and the files in the output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gauge/dfit.h"
#include "synthetic_dfit.h"

namespace quenlor::gauge {
namespace {

using nlohmann::json;

// The part of JSON Schema (2020-12) the documented schema uses: type,
// const, enum, minimum, properties, required, additionalProperties: false,
// items, and $ref into $defs. Returns the first violation, or empty.
std::string violation(const json& value, const json& schema, const json& root, const std::string& path) {
    // Only local references of the form "#/$defs/name" are followed, always resolved against the
    // root schema; the path is passed on unchanged, so a violation inside a referenced definition
    // is still reported at its place in the report.
    if (schema.contains("$ref")) {
        const std::string ref = schema["$ref"];
        const std::string prefix = "#/$defs/";
        // rfind with position 0 is a starts-with test; a reference to another file or another part
        // of the schema is reported as a violation instead of being skipped.
        if (ref.rfind(prefix, 0) != 0) return path + ": unsupported $ref " + ref;
        return violation(value, root["$defs"][ref.substr(prefix.size())], root, path);
    }
    if (schema.contains("type")) {
        const auto is = [&](const std::string& t) {
            if (t == "object") return value.is_object();
            if (t == "array") return value.is_array();
            if (t == "string") return value.is_string();
            if (t == "boolean") return value.is_boolean();
            if (t == "null") return value.is_null();
            // "integer" accepts only values stored as integers, so 3.0 read from the JSON fails
            // it, while "number" accepts both kinds.
            if (t == "integer") return value.is_number_integer();
            if (t == "number") return value.is_number();
            // A type name the checker does not know never matches, so a schema using one fails
            // every value.
            return false;
        };
        bool ok = false;
        // A list of types accepts the value when any one matches, so ["number", "null"] lets an
        // absent result be written as null.
        if (schema["type"].is_array()) {
            for (const auto& t : schema["type"]) ok = ok || is(t.get<std::string>());
        } else {
            ok = is(schema["type"].get<std::string>());
        }
        if (!ok) return path + ": is not of type " + schema["type"].dump();
    }
    if (schema.contains("const") && value != schema["const"]) return path + ": is not " + schema["const"].dump();
    if (schema.contains("enum") &&
        std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
        return path + ": " + value.dump() + " is not one of " + schema["enum"].dump();
    // The minimum applies only to numbers; a string under a minimum passes here and is left to the
    // type check.
    if (schema.contains("minimum") && value.is_number() && value.get<double>() < schema["minimum"].get<double>())
        return path + ": is below its minimum";
    if (value.is_object()) {
        // Required keys are checked before any property, so a missing key is reported even when
        // another key is also wrong.
        for (const auto& key : schema.value("required", json::array()))
            if (!value.contains(key.get<std::string>())) return path + ": lacks " + key.get<std::string>();
        const json properties = schema.value("properties", json::object());
        for (const auto& [key, item] : value.items()) {
            if (properties.contains(key)) {
                std::string inner = violation(item, properties[key], root, path + "." + key);
                if (!inner.empty()) return inner;
            } else if (schema.value("additionalProperties", true) == false) {
                return path + ": has " + key + ", which the schema does not name";
            }
        }
    }
    // "items" is one schema applied to every element, with the index in the path, for example
    // "$.warnings[2]".
    if (value.is_array() && schema.contains("items"))
        for (std::size_t i = 0; i < value.size(); ++i) {
            std::string inner = violation(value[i], schema["items"], root, path + "[" + std::to_string(i) + "]");
            if (!inner.empty()) return inner;
        }
    // An empty string means no violation, which is what the tests compare against.
    return {};
}

json loadSchema() {
    // The schema is read from the source tree, not the build folder; a missing file leaves an
    // empty stream, and json::parse throws on it.
    std::ifstream in(std::string(QUENLOR_SOURCE_DIR) + "/docs/analyze-report.schema.json");
    return json::parse(in);
}

// The defaults give linear flow after a closure inside the record; without the rate column the
// injection has no volume.
DfitResult synthetic(testing::SyntheticDfit s = {}, bool withRate = true) {
    return analyseGaugeRecord(parseGaugeText(s.csv(withRate), "synthetic.csv", {}), {});
}

TEST(JsonReport, FollowsTheDocumentedSchemaWhateverWasFound) {
    const json schema = loadSchema();
    testing::SyntheticDfit beforeClosure;
    // The record ends at 0.8 of the closure time, so no closure can be found and the
    // closure-dependent results must still fit the schema.
    beforeClosure.duration = 0.8 * beforeClosure.closureDt;
    testing::SyntheticDfit radial;
    radial.after = testing::SyntheticDfit::After::radial;
    // Closure and linear flow; no closure at all; radial flow without a rate.
    for (const DfitResult& r : {synthetic(), synthetic(beforeClosure), synthetic(radial, false)}) {
        const json report = json::parse(jsonReport(r));
        EXPECT_EQ(violation(report, schema, schema, "$"), "");
    }
}

// Each mutation breaks one rule of the schema and is expected to be named in the message, proving
// the checker is not vacuous.
TEST(JsonReport, TheSchemaCheckCatchesAMissingKeyAWrongTypeAndAnUnknownKey) {
    const json schema = loadSchema();
    const json good = json::parse(jsonReport(synthetic()));
    json missing = good;
    missing["closure"].erase("used");
    EXPECT_NE(violation(missing, schema, schema, "$").find("lacks used"), std::string::npos);
    json wrongType = good;
    // The number replaced by a string of the same digits must fail on type alone.
    wrongType["isip"]["pressure_psi"] = "6000";
    EXPECT_NE(violation(wrongType, schema, schema, "$").find("pressure_psi"), std::string::npos);
    json unknown = good;
    unknown["after_closure"]["nolte_linear"]["extra"] = 1;
    EXPECT_NE(violation(unknown, schema, schema, "$").find("extra"), std::string::npos);
}

// Exact equality: the JSON has to carry each double with enough digits to read back bit for bit.
TEST(JsonReport, CarriesTheAnalysisValuesExactly) {
    const DfitResult r = synthetic();
    const json report = json::parse(jsonReport(r));
    EXPECT_EQ(report["isip"]["pressure_psi"].get<double>(), r.analysis.isip);
    EXPECT_EQ(report["closure"]["used"]["dt_s"].get<double>(), r.analysis.closure.dt);
    EXPECT_EQ(report["injection"]["volume_bbl"].get<double>(), *r.injection.volumeBbl);
    EXPECT_EQ(report["fluid_efficiency"].get<double>(), *r.analysis.efficiency);
    EXPECT_EQ(report["after_closure"]["nolte_linear"]["pore_pressure_psi"].get<double>(),
              r.analysis.nolteLinear.porePressure);
    // The linear synthetic never reaches radial flow, so its radial result is written as null
    // rather than left out.
    EXPECT_TRUE(report["after_closure"]["nolte_radial"]["pore_pressure_psi"].is_null());
    // The first sample of the synthetic export is stamped 10:00:00 on its first day, and the
    // report keeps that text.
    EXPECT_EQ(report["source"]["first_stamp"], "2024-03-05T10:00:00");
}

TEST(TextReport, StatesEachResultWithItsMethod) {
    const DfitResult r = synthetic();
    const std::string text = textReport(r);
    for (const char* words : {"ISIP", "the line p = ISIP - m G", "Closure              tangent method", "Net pressure",
                              "Fluid efficiency", "Nolte linear       pore pressure", "Nolte radial       not reached",
                              "where the rate last falls through half"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
}

// Splits on every comma with no quoting; a trailing empty field is dropped, so "a,b," gives two
// fields.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

TEST(CsvTables, HoldEveryRawSampleAndEveryThinnedPoint) {
    const DfitResult r = synthetic();
    std::stringstream samples(samplesCsv(r));
    std::size_t rows = 0, fallOff = 0, columns = 0;
    for (std::string line; std::getline(samples, line);) {
        // Blank lines and "#" comment lines are skipped; the first remaining line is the header,
        // and every later line is one sample.
        if (line.empty() || line[0] == '#') continue;
        if (columns == 0) {
            columns = split(line).size();
            continue;
        }
        ++rows;
        // Rows tagged as fall-off must match the fall-off samples one for one.
        if (line.find("fall-off") != std::string::npos) ++fallOff;
    }
    EXPECT_EQ(rows, r.record.seconds.size());
    EXPECT_EQ(fallOff, r.fallOff.dt.size());
    std::stringstream thinned(fallOffCsv(r));
    std::size_t points = 0;
    columns = 0;
    for (std::string line; std::getline(thinned, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (columns == 0)
            columns = split(line).size();
        else {
            // Each thinned row must have as many fields as the header, so no value is missing or
            // split by a stray comma.
            EXPECT_EQ(split(line).size(), columns);
            ++points;
        }
    }
    EXPECT_EQ(points, r.analysis.dt.size());
}

TEST(OutputNames, HoldEveryFileAnAnalysisWritesWithScriptsReadingTheFallOffTable) {
    const DfitResult r = synthetic();
    const std::vector<std::string>& names = dfitOutputNames();
    const auto listed = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    const std::vector<PlotScript> scripts = plotScripts(r);
    // Six scripts are expected, and each must appear in the output list together with its picture.
    EXPECT_EQ(scripts.size(), 6u);  // G, sqrt time, log-log, and the three after-closure plots
    for (const char* name : {"dfit-report.txt", "dfit-report.json", "dfit-samples.csv", "dfit-falloff.csv"})
        EXPECT_TRUE(listed(name)) << name;
    for (const PlotScript& s : scripts) {
        EXPECT_TRUE(listed(s.name)) << s.name;
        EXPECT_TRUE(listed(s.png)) << s.png;
        // Each script must read the thinned fall-off table and write to its own listed picture.
        EXPECT_NE(s.script.find("'dfit-falloff.csv'"), std::string::npos) << s.name;
        EXPECT_NE(s.script.find("set output '" + s.png + "'"), std::string::npos) << s.name;
    }
}

}  // namespace
}  // namespace quenlor::gauge
