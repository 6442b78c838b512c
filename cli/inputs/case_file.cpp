#include "inputs/case_file.h"

#include <toml++/toml.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <set>

#include "errors.h"
#include "inputs/input_file.h"

namespace quenlor {

namespace {

enum class Section { top, parameters, layer, injection };

// One "name = value" of the file, with where it stands.
struct Entry {
    Section section;
    std::string key;
    const toml::node* node;
    std::size_t line;
};

// The deepest nesting of the text: the dots of the keys on one line
// (dotted keys, table headers), plus the brackets and braces open around
// them, outside strings and comments. A TOML key cannot span lines and an
// inline table stays on one line, so this bounds the depth of everything
// the parser builds. Returns the depth and the line where it is first
// reached. One loop on purpose: the scanner's states (in a string, in a
// comment, before a key's '=') are read most plainly side by side.
std::pair<int, std::size_t> deepestNesting(std::string_view text) {
    std::string open;  // the brackets and braces open, innermost last
    int deepest = 0;
    std::size_t line = 1, deepestLine = 1;
    int dots = 0;       // of the keys of the current line
    bool inKey = true;  // before the '=' of a key (or in a table header)
    char quote = 0;
    bool tripleQuote = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            dots = 0;
            inKey = open.empty();
            if (quote && !tripleQuote) quote = 0;  // an unclosed string: the parser will say so
            continue;
        }
        if (quote) {
            if (c == '\\' && quote == '"') {
                ++i;
            } else if (c == quote) {
                if (!tripleQuote) {
                    quote = 0;
                } else if (text.substr(i, 3) == std::string(3, quote)) {
                    quote = 0;
                    i += 2;
                }
            }
            continue;
        }
        switch (c) {
            case '#':
                while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
                continue;
            case '"':
            case '\'':
                quote = c;
                tripleQuote = text.substr(i, 3) == std::string(3, c);
                if (tripleQuote) i += 2;
                continue;
            case '.': dots += inKey ? 1 : 0; break;
            case '=': inKey = false; break;
            case '[': open += c; break;
            case '{':
                open += c;
                inKey = true;
                break;
            case ',': inKey = !open.empty() && open.back() == '{'; break;
            case ']':
            case '}':
                if (!open.empty()) open.pop_back();
                break;
            default: break;
        }
        const int depth = static_cast<int>(open.size()) + dots;
        if (depth > deepest) {
            deepest = depth;
            deepestLine = line;
        }
    }
    return {deepest, deepestLine};
}

// The file's values, checked as they are read: one reader per file.
class CaseReader {
public:
    CaseReader(const std::string& path, const Catalogue& catalogue) : catalogue_(catalogue) { out_.path = path; }

    void readTable(const toml::table& table, CaseSections sections) {
        // The parser keeps a table's keys in their sorted order; the checks
        // go in the file's order, so that a name given twice is blamed on
        // its second line.
        std::vector<Entry> entries;
        for (const auto& [key, node] : table) {
            const std::string_view name = key.str();
            const toml::table* section = node.as_table();
            if (!section) {
                entries.push_back({Section::top, std::string(name), &node, lineOf(node)});
                continue;
            }
            const std::string normalised = normaliseName(name);
            Section kind = Section::top;
            if (normalised == "parameters")
                kind = Section::parameters;
            else if (normalised == "layer")
                kind = Section::layer;
            else if (normalised == "injection" && sections == CaseSections::inputsAndInjection)
                kind = Section::injection;
            else
                throw InputFileError(where(node) + "unknown section [" + std::string(name) + "] (the sections are " +
                                     (sections == CaseSections::inputsAndInjection
                                          ? "[parameters], [layer] and [injection])"
                                          : "[parameters] and [layer])"));
            for (const auto& [innerKey, inner] : *section)
                entries.push_back({kind, std::string(innerKey.str()), &inner, lineOf(inner)});
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.line < b.line; });
        for (const Entry& e : entries) {
            if (e.section == Section::injection)
                injection(e.key, *e.node);
            else
                value(e.key, *e.node, e.section);
        }
        if (rateNode_ && rateFactorNode_) {
            const bool rateLater = lineOf(*rateNode_) > lineOf(*rateFactorNode_);
            const toml::node& later = rateLater ? *rateNode_ : *rateFactorNode_;
            const toml::node& earlier = rateLater ? *rateFactorNode_ : *rateNode_;
            throw InputFileError(where(later) +
                                 "the injection rate and the layer's qB are the same value, which line " +
                                 std::to_string(lineOf(earlier)) + " sets as well; keep one");
        }
    }

    CaseFile take() { return std::move(out_); }

private:
    static std::size_t lineOf(const toml::node& node) { return node.source().begin.line; }

    std::string where(const toml::node& node) const {
        return out_.path + " line " + std::to_string(lineOf(node)) + ": ";
    }

    double number(std::string_view key, const toml::node& node) const {
        if (auto f = node.as_floating_point()) {
            const double v = f->get();
            if (!std::isfinite(v))
                throw InputFileError(where(node) + "the value of " + std::string(key) +
                                     " is not finite; write a decimal number");
            return v;
        }
        if (auto i = node.as_integer()) {
            // TOML also reads 0x10, 0o17 and 0b101; a case file holds values
            // as people write them.
            if (i->flags() != toml::value_flags::none)
                throw InputFileError(where(node) + "the value of " + std::string(key) +
                                     " is written in hexadecimal, octal or binary; write it in decimal");
            return static_cast<double>(i->get());
        }
        if (node.is_table())
            throw InputFileError(where(node) + std::string(key) +
                                 " is a section inside a section; a case file's sections hold 'name = value' lines");
        throw InputFileError(where(node) + "the value of " + std::string(key) +
                             " is not a number; write a decimal number such as 300, 0.25 or 2e6");
    }

    // One "name = value" entry of the inputs.
    void value(std::string_view key, const toml::node& node, Section section) {
        const double v = number(key, node);
        const int parameter = section == Section::layer ? -1 : findParameter(catalogue_, key);
        const int layer = section == Section::parameters || parameter >= 0 ? -1 : findLayerValue(key);
        if (parameter < 0 && layer < 0) {
            const char* what = section == Section::parameters ? "parameter"
                               : section == Section::layer    ? "layer value"
                                                              : "name";
            throw InputFileError(where(node) + "unknown " + what + " '" + std::string(key) +
                                 "' (parameters: " + shortNames(catalogue_) +
                                 " or their long names; layer values: " + layerSymbols() + " or their words)");
        }
        if (const std::string problem = physicalProblem(catalogue_, parameter, layer, v); !problem.empty())
            throw InputFileError(where(node) + problem);
        // Two spellings of one name would leave the value to the file's key order.
        const int slot = parameter >= 0 ? parameter : kHostParameterCount + layer;
        const auto [first, inserted] = lines_.emplace(slot, lineOf(node));
        if (!inserted)
            throw InputFileError(where(node) + std::string(key) + " names a value that line " +
                                 std::to_string(first->second) + " has already set; keep one of the two");
        if (layer == kRateFactor) rateFactorNode_ = &node;
        out_.values.push_back({parameter, layer, v});
    }

    void injection(std::string_view key, const toml::node& node) {
        const double v = number(key, node);
        const std::string name = normaliseName(key);
        if (name != "hours" && name != "rate")
            throw InputFileError(where(node) + "unknown name '" + std::string(key) +
                                 "' in [injection] (the names are hours and rate)");
        const PhysicalRange range =
            name == "hours" ? PhysicalRange{0.0, 1e6, false, true, "h", ""} : layerRange(kRateFactor);
        if (!inRange(range, v))
            throw InputFileError(where(node) + "the injection " + name + " is " + exactText(v) + "; it must be " +
                                 rangeText(range));
        std::optional<double>& slot = name == "hours" ? out_.injectionHours : out_.injectionRate;
        if (slot) throw InputFileError(where(node) + "the injection " + name + " is given twice");
        slot = v;
        if (name == "rate") rateNode_ = &node;
    }

    const Catalogue& catalogue_;
    CaseFile out_;
    std::map<int, std::size_t> lines_;  // the line that set each value
    const toml::node* rateNode_ = nullptr;
    const toml::node* rateFactorNode_ = nullptr;
};

}  // namespace

CaseFile parseCaseText(std::string_view text, const std::string& source, const Catalogue& catalogue,
                       CaseSections sections) {
    const auto [depth, line] = deepestNesting(text);
    if (depth > kCaseNestingLimit)
        throw InputFileError(
            fmt::format("{} line {}: the keys and brackets nest {} levels deep; a case file needs two "
                        "(a section and a name) and may use at most {}",
                        source, line, depth, kCaseNestingLimit));
    toml::table table;
    try {
        table = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        const auto& at = e.source().begin;
        throw InputFileError(source + " line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
                             ": " + std::string(e.description()) + " (a case file holds lines 'name = value')");
    }
    CaseReader reader(source, catalogue);
    reader.readTable(table, sections);
    return reader.take();
}

CaseFile readCaseFile(const std::string& path, const Catalogue& catalogue, CaseSections sections) {
    if (path.empty()) return {};
    return parseCaseText(readInputFile(path, kCaseFileRole), path, catalogue, sections);
}

void applyCaseFile(const CaseFile& caseFile, ModelInputs& inputs) {
    for (const CaseFile::Value& v : caseFile.values) {
        if (v.parameter >= 0)
            inputs.parameters[v.parameter] = v.value;
        else
            inputs.layer[v.layer] = v.value;
    }
    if (caseFile.injectionRate) inputs.layer[kRateFactor] = *caseFile.injectionRate;
}

}  // namespace quenlor
