#include "datafiles/lookup_grid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "support/test_files.h"

namespace quenlor {
namespace {

using testing_support::ScratchDirectory;
using testing_support::writeGrid;
using testing_support::writeText;

class LookupGridTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    std::string path = scratch.path() + kGridFileName;
    std::unique_ptr<LookupGrid> grid = std::make_unique<LookupGrid>();
    std::unique_ptr<KeptGridBytes> kept = std::make_unique<KeptGridBytes>();

    void read() {
        FirstProblem problems;
        ASSERT_TRUE(readLookupGrid(path.c_str(), *grid, problems)) << problems.first().message;
    }
    bool readKeeping() {
        FirstProblem problems;
        return readLookupGridKeepingBytes(path.c_str(), *grid, *kept, problems);
    }
};

std::string readText(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// A grid whose every value tells its place and a version number.
double numbered(int a, int b, int version) { return version + 0.001 * a + 1e-6 * b; }

TEST_F(LookupGridTest, PlaneThroughALinearGridIsExact) {
    writeGrid(path, [](int a, int b) { return a + 1000.0 * b; });
    read();
    for (double x : {0.0, 0.0125, 0.4, 1.2345, 3.9999, 4.99}) {
        for (double y : {0.0, 0.01, 2.5, 4.321}) {
            EXPECT_NEAR(interpolateLookupGrid(*grid, x, y), 1001.0 + 40.0 * x + 40000.0 * y, 1e-9) << x << " " << y;
        }
    }
    // Beyond 5 the last cell's plane is extended linearly.
    EXPECT_NEAR(interpolateLookupGrid(*grid, 6.0, 0.0), 1001.0 + 240.0, 1e-9);
    // Negative arguments extend the first cell instead of reading outside.
    EXPECT_NEAR(interpolateLookupGrid(*grid, -0.1, 0.0), 1001.0 - 4.0, 1e-9);
}

TEST_F(LookupGridTest, UsesThreeCornersOfTheCell) {
    writeGrid(path, [](int a, int b) { return a == 2 && b == 2 ? 1e6 : 0.5 * a; });
    read();
    // T(2, 2) is the fourth corner of the first cell: it plays no part inside it.
    EXPECT_NEAR(interpolateLookupGrid(*grid, 0.0125, 0.0125), 0.5 + 40.0 * 0.5 * 0.0125, 1e-12);
    EXPECT_DOUBLE_EQ(interpolateLookupGrid(*grid, 0.0, 0.0), grid->at(1, 1));
    EXPECT_DOUBLE_EQ(interpolateLookupGrid(*grid, 0.0125, 0.0), (grid->at(1, 1) + grid->at(2, 1)) / 2.0);
}

TEST_F(LookupGridTest, RecordsMaySpanLinesAndTheRestOfTheLastLineIsSkipped) {
    std::string text;
    for (int a = 1; a <= kGridSize; ++a) {
        for (int b = 1; b <= kGridSize; ++b) {
            text += std::to_string(a) + (b % 7 == 0 ? ",\n" : ", ");
        }
        text += " trailing words 99 after the record\n";
    }
    writeText(path, text);
    read();
    EXPECT_EQ(grid->at(1, 201), 1.0);
    EXPECT_EQ(grid->at(2, 1), 2.0);
    EXPECT_EQ(grid->at(201, 201), 201.0);
}

TEST_F(LookupGridTest, ReportsTextAndShortFilesWithTheirPlace) {
    std::string text;
    for (int a = 1; a <= kGridSize; ++a) {
        for (int b = 1; b <= kGridSize; ++b) text += (a == 3 && b == 5) ? "1.2.3 " : "1.5E-02 ";
        text += "\n";
    }
    writeText(path, text);
    FirstProblem problems;
    EXPECT_FALSE(readLookupGrid(path.c_str(), *grid, problems));
    EXPECT_EQ(problems.first().line, 3);
    EXPECT_EQ(problems.first().firstColumn, 4 * 8 + 1);

    // One value short.
    writeGrid(path, [](int, int) { return 1.0; });
    std::string full = readText(path);
    full.erase(full.rfind(' '));  // drop the last value of the last record
    writeText(path, full + "\n");
    FirstProblem shortFile;
    EXPECT_FALSE(readLookupGrid(path.c_str(), *grid, shortFile));
    EXPECT_NE(std::string(shortFile.first().message).find("record 201 after 200"), std::string::npos)
        << shortFile.first().message;
}

TEST_F(LookupGridTest, AnUnchangedFileIsReadButNotParsedAgain) {
    writeGrid(path, [](int a, int b) { return numbered(a, b, 1); });
    ASSERT_TRUE(readKeeping());
    EXPECT_TRUE(kept->parsed);
    EXPECT_EQ(grid->at(3, 4), numbered(3, 4, 1));
    // A value the file does not hold survives a read of the same bytes: the
    // caller's grid is the parse of those bytes and is left as it is.
    grid->at(3, 4) = -7.0;
    ASSERT_TRUE(readKeeping());
    EXPECT_EQ(grid->at(3, 4), -7.0);
}

TEST_F(LookupGridTest, AChangedFileIsParsedAgain) {
    // Each edit changes one value; the lengths stay, shrink or grow.
    struct Change {
        const char* name;
        std::string (*edit)(const std::string&);
    };
    const Change changes[] = {
        {"a digit of the last value",
         [](const std::string& text) {
             std::string t = text;
             t[t.size() - 2] = t[t.size() - 2] == '1' ? '2' : '1';
             return t;
         }},
        {"the first value", [](const std::string& t) { return std::string(t).replace(0, t.find(' '), "9.5"); }},
        {"the last value, shorter", [](const std::string& t) { return t.substr(0, t.rfind(' ')) + " 4\n"; }},
        {"the last value, longer",
         [](const std::string& t) { return t.substr(0, t.rfind(' ')) + " 4.0000000000000000000000001\n"; }},
    };
    writeGrid(path, [](int a, int b) { return numbered(a, b, 1); });
    const std::string original = readText(path);
    auto before = std::make_unique<LookupGrid>();
    FirstProblem problems;
    ASSERT_TRUE(readLookupGrid(path.c_str(), *before, problems));
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        writeText(path, original);
        ASSERT_TRUE(readKeeping());
        writeText(path, c.edit(original));
        ASSERT_TRUE(readKeeping());
        EXPECT_TRUE(kept->parsed);
        auto plain = std::make_unique<LookupGrid>();
        ASSERT_TRUE(readLookupGrid(path.c_str(), *plain, problems));
        EXPECT_EQ(std::memcmp(plain.get(), grid.get(), sizeof *plain), 0);
        EXPECT_NE(std::memcmp(before.get(), grid.get(), sizeof *plain), 0);
    }
}

TEST_F(LookupGridTest, AFileThatFailsToParseIsNotKept) {
    writeGrid(path, [](int a, int b) { return numbered(a, b, 1); });
    ASSERT_TRUE(readKeeping());
    writeText(path, "1 2 3\n");
    EXPECT_FALSE(readKeeping());
    EXPECT_FALSE(kept->parsed);
    // Back to the first file: it must be parsed again, the grid having
    // been overwritten in part by the failed parse.
    writeGrid(path, [](int a, int b) { return numbered(a, b, 1); });
    ASSERT_TRUE(readKeeping());
    EXPECT_EQ(grid->at(1, 1), numbered(1, 1, 1));
    EXPECT_EQ(grid->at(1, 2), numbered(1, 2, 1));
}

TEST_F(LookupGridTest, AFileTooLongToKeepIsParsedOnEveryRead) {
    std::string text;
    const std::string padding(kKeptGridBytes / kGridSize + 100, ' ');
    for (int a = 1; a <= kGridSize; ++a) {
        for (int b = 1; b <= kGridSize; ++b) text += std::to_string(a) + " ";
        text += padding + "\n";
    }
    ASSERT_GT(text.size(), static_cast<std::size_t>(kKeptGridBytes));
    writeText(path, text);
    ASSERT_TRUE(readKeeping());
    EXPECT_FALSE(kept->parsed);
    EXPECT_EQ(grid->at(7, 9), 7.0);
    grid->at(7, 9) = -7.0;
    ASSERT_TRUE(readKeeping());
    EXPECT_EQ(grid->at(7, 9), 7.0);
}

}  // namespace
}  // namespace quenlor
