// quenlor catalogue: the twelve parameters as the host receives them, and
// (in the table) the values where the command's default case differs.
#include <fmt/format.h>

#include <cstdio>
#include <iterator>

#include "commands/commands.h"
#include "commands/options.h"
#include "host/model_source.h"
#include "model/default_case.h"
#include "output/text.h"

namespace quenlor {

namespace {

struct CatalogueOptions {
    std::string library;
    bool csv = false;
};

void printCsv(const Catalogue& catalogue) {
    std::printf("index,long_name,short_name,minimum,maximum,default,unit_code\n");
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const CatalogueInfo& e = catalogue[i];
        std::printf("%s\n", fmt::format("{},\"{}\",\"{}\",{},{},{},{}", i + 1, e.longName, e.shortName, e.minimum,
                                        e.maximum, e.defaultValue, e.unitCode)
                                .c_str());
    }
}

void printTable(const ModelSource& source, const Catalogue& catalogue) {
    std::printf("%s: %zu parameters (%s)\n", source.modelName().c_str(), catalogue.size(), source.origin().c_str());
    const auto row = [](const auto&... cells) {
        std::printf("%s\n", fmt::format("{:>2}  {:<36} {:<16} {:>20} {:>20} {:>20} {:>5}", cells...).c_str());
    };
    row("#", "long name", "short name", "minimum", "maximum", "default", "unit");
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const CatalogueInfo& e = catalogue[i];
        row(i + 1, e.longName, e.shortName, number(e.minimum), number(e.maximum), number(e.defaultValue), e.unitCode);
    }
    // The command's own runs start elsewhere: say where.
    std::string differ;
    for (std::size_t i = 0; i < catalogue.size() && i < std::size(kDefaultCaseParameters); ++i)
        if (kDefaultCaseParameters[i] != catalogue[i].defaultValue)
            differ += fmt::format("{}{} = {}", differ.empty() ? "" : ", ", catalogue[i].shortName,
                                  number(kDefaultCaseParameters[i]));
    if (!differ.empty())
        std::printf(
            "The command's runs start from its default case (docs/default-data.md), not from these defaults:\n"
            "  %s\n",
            differ.c_str());
}

void runCatalogue(const CatalogueOptions& o) {
    const std::unique_ptr<ModelSource> source = openModelSource(o.library);
    const Catalogue catalogue = source->catalogue();
    if (o.csv)
        printCsv(catalogue);
    else
        printTable(*source, catalogue);
}

}  // namespace

Command addCatalogueCommand(CLI::App& program) {
    auto o = std::make_shared<CatalogueOptions>();
    CLI::App* app = program.add_subcommand("catalogue", "list the model's parameters as the host shows them");
    addLibraryOption(*app, o->library);
    app->add_flag("--csv", o->csv, "print CSV instead of a table");
    return {app, [o] { runCatalogue(*o); }};
}

}  // namespace quenlor
