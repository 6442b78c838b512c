#include "support/reference_runs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/test_files.h"

namespace quenlor::testing_support {

namespace {

std::string referenceRoot() { return std::string(QUENLOR_SOURCE_DIR) + "/tests/data/reference-runs/"; }

std::vector<std::string> lines(const std::string& path) {
    const std::string text = readText(path);
    EXPECT_FALSE(text.empty()) << "cannot read " << path;
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

double number(const std::string& text, const std::string& where) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_TRUE(end != text.c_str() && *end == '\0') << "not a number: '" << text << "' in " << where;
    return v;
}

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// "parameter NAME VALUE" lines, then "layer NAME VALUE" lines; # comments.
void readInputs(ReferenceRun& run) {
    const std::string path = run.directory + "inputs.txt";
    int parameters = 0, layer = 0;
    for (const std::string& line : lines(path)) {
        if (line[0] == '#') continue;
        std::istringstream in(line);
        std::string kind, name, value;
        in >> kind >> name >> value;
        if (kind == "parameter" && parameters < kParameterCount)
            run.parameters[static_cast<std::size_t>(parameters++)] = number(value, path);
        else if (kind == "layer" && layer < kLayerValueCount)
            run.layer[static_cast<std::size_t>(layer++)] = number(value, path);
        else
            ADD_FAILURE() << "unexpected line in " << path << ": " << line;
    }
    EXPECT_EQ(parameters, kParameterCount) << path;
    EXPECT_EQ(layer, kLayerValueCount) << path;
}

void readTable(ReferenceRun& run) {
    const std::string path = run.directory + "table.csv";
    const std::vector<std::string> rows = lines(path);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "row,time,value") << path;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = splitCsv(rows[i]);
        ASSERT_EQ(f.size(), 3u) << path << ": " << rows[i];
        EXPECT_EQ(number(f[0], path), static_cast<double>(i)) << path << ": rows out of order";
        run.rowTimes.push_back(number(f[1], path));
        run.rowValues.push_back(number(f[2], path));
    }
}

void readSolutions(ReferenceRun& run) {
    const std::string path = run.directory + "solutions.csv";
    const std::vector<std::string> rows = lines(path);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "host_time,solution") << path;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = splitCsv(rows[i]);
        ASSERT_EQ(f.size(), 2u) << path << ": " << rows[i];
        run.hostTimes.push_back(number(f[0], path));
        run.solutions.push_back(number(f[1], path));
    }
}

}  // namespace

ReferenceRun readReferenceRun(const std::string& name) {
    ReferenceRun run{};
    run.name = name;
    run.directory = referenceRoot() + name + "/";
    readInputs(run);
    readTable(run);
    readSolutions(run);
    return run;
}

void copyDataFiles(const ReferenceRun& run, const std::string& directory) {
    for (const char* file : {kControlFileName, kGridFileName}) {
        const std::string text = readText(run.directory + file);
        ASSERT_FALSE(text.empty()) << run.directory << file;
        writeText(directory + file, text);
    }
}

::testing::AssertionResult agreesWithReference(double actual, double expected) {
    const double difference = std::fabs(actual - expected);
    if (difference <= kReferenceAbsoluteTolerance || difference <= kReferenceRelativeTolerance * std::fabs(expected))
        return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "%.17g differs from the reference %.17g by %.3g (relative %.3g)", actual, expected,
                  difference, difference / std::fabs(expected));
    return ::testing::AssertionFailure() << text;
}

std::string differenceText(double difference) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", difference);
    return text;
}

double largestDifference(const std::vector<double>& actual, const std::vector<double>& expected) {
    double largest = 0.0;
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        const double difference = std::fabs(actual[i] - expected[i]);
        const double scale = std::fabs(expected[i]);
        largest = std::fmax(largest, scale < kReferenceAbsoluteTolerance ? difference : difference / scale);
    }
    return largest;
}

}  // namespace quenlor::testing_support
