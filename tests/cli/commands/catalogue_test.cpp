// quenlor catalogue: the twelve parameters as the host receives them.
#include <gtest/gtest.h>

#include <sstream>

#include "support/library.h"
#include "support/program.h"

namespace quenlor {
namespace {

using namespace cli_testing;

// The CSV rows: index,"long","short",min,max,default,unit (the names hold
// no quote or comma).
void expectPublishedCsv(const std::string& out) {
    const std::vector<std::string> rows = lines(out);
    const auto expected = publishedCatalogue();
    ASSERT_EQ(rows.size(), expected.size() + 1) << out;
    EXPECT_EQ(rows[0], "index,long_name,short_name,minimum,maximum,default,unit_code");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& row = rows[i + 1];
        const auto q = [&](int n) {  // position of the n-th double quote
            std::size_t at = std::string::npos;
            for (int k = 0; k < n; ++k) at = row.find('"', at + 1);
            return at;
        };
        EXPECT_EQ(row.substr(q(1) + 1, q(2) - q(1) - 1), expected[i].longName);
        EXPECT_EQ(row.substr(q(3) + 1, q(4) - q(3) - 1), expected[i].shortName);
        std::stringstream numbers(row.substr(q(4) + 2));
        std::vector<double> v;
        for (std::string cell; std::getline(numbers, cell, ',');) v.push_back(std::stod(cell));
        ASSERT_EQ(v.size(), 4u) << row;
        EXPECT_EQ(v[0], expected[i].minimum) << row;
        EXPECT_EQ(v[1], expected[i].maximum) << row;
        EXPECT_EQ(v[2], expected[i].defaultValue) << row;
        EXPECT_EQ(v[3], expected[i].unitCode) << row;
    }
}

TEST(CatalogueCommand, ListsThePublishedCatalogueFromTheModelAndFromTheLibrary) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"catalogue", "--csv"},
          std::vector<std::string>{"catalogue", "--csv", "--library", kLibrary}}) {
        SCOPED_TRACE(args.size() == 2 ? "built in" : "library");
        const CommandResult r = runQuenlor(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expectPublishedCsv(r.out);
    }
}

TEST(CatalogueCommand, TheTableShowsTheWidenedSinglePrecisionValues) {
    const CommandResult table = runQuenlor({"catalogue", "--library", kLibrary});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(lineCount(table.out), 16) << table.out;
    // The command's default case is not the catalogue's, and the table says so.
    EXPECT_TRUE(contains(table.out, "not from these defaults:\n  Vw = 230, Xf = 100,")) << table.out;
    EXPECT_TRUE(contains(table.out, "Quenlor: 12 parameters (" + kLibrary + ")")) << table.out;
    EXPECT_TRUE(contains(table.out, "Dimensionless Fracture Conductivity")) << table.out;
    EXPECT_TRUE(contains(table.out, "0.10000000149011612")) << "the widened single-precision minimum of Vw";
    const CommandResult builtIn = runQuenlor({"catalogue"});
    ASSERT_EQ(builtIn.exitCode, 0) << builtIn.err;
    EXPECT_TRUE(contains(builtIn.out, "Quenlor: 12 parameters (built in)")) << builtIn.out;
}

}  // namespace
}  // namespace quenlor
