#include "inputs/catalogue_info.h"

#include "errors.h"
#include "model/catalogue.h"

namespace quenlor {

Catalogue builtInCatalogue() {
    Catalogue catalogue;
    for (int i = 1; i <= kCatalogueSize; ++i) {
        const CatalogueEntry* e = catalogueEntry(i);
        catalogue.push_back({e->longName, e->shortName, e->minimum, e->maximum, e->defaultValue, e->unitCode});
    }
    return catalogue;
}

std::string normaliseName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
    }
    return out;
}

int findParameter(const Catalogue& catalogue, std::string_view name) {
    const std::string key = normaliseName(name);
    if (key.empty()) return -1;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (normaliseName(catalogue[i].shortName) == key || normaliseName(catalogue[i].longName) == key)
            return static_cast<int>(i);
    }
    return -1;
}

std::string shortNames(const Catalogue& catalogue) {
    std::string list;
    for (const CatalogueInfo& e : catalogue) list += (list.empty() ? "" : ", ") + e.shortName;
    return list;
}

int requireParameter(const Catalogue& catalogue, std::string_view name, const std::string& context) {
    const int index = findParameter(catalogue, name);
    if (index < 0)
        throw InputError(context + "unknown parameter '" + std::string(name) +
                         "' (parameters: " + shortNames(catalogue) + " or their long names)");
    return index;
}

}  // namespace quenlor
