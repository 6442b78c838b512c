// A case file, read once: TOML-style text of "name = value" lines, '#'
// comments, optional [parameters] and [layer] sections, and for the fit an
// [injection] section.
//
// Outside the sections a name may be a parameter or a layer value; in
// [parameters] only a parameter, in [layer] only a layer value. A value
// named twice (two spellings of one name) is refused, as are unknown
// names, values that are not finite numbers and unknown sections, each
// with the file and line.
//
// [injection] holds `hours`, the injection's duration, and `rate`, bbl/day
// (rate times formation volume factor: it sets the layer's qB, which the
// file must then not set as well). Other names, non-numbers and values
// that are not positive are refused.
//
// The file must be a regular file of at most 1 MB (inputs/input_file.h).
// Its nesting (dotted keys, table headers, brackets) is limited to
// kCaseNestingLimit levels before the TOML parser sees it: the parser
// descends once per level, and a key nested tens of thousands deep would
// exhaust the stack. A case file needs two levels, a section and a name.
// Every value is checked against its physical range
// (inputs/model_inputs.h) with its line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/model_inputs.h"

namespace quenlor {

enum class CaseSections {
    inputs,              // [parameters] and [layer]
    inputsAndInjection,  // and [injection]
};

struct CaseFile {
    struct Value {
        int parameter = -1;  // catalogue index, or -1
        int layer = -1;      // host layer index, or -1
        double value = 0.0;
    };
    std::string path;           // empty: no case file
    std::vector<Value> values;  // the parameters and layer values it sets
    std::optional<double> injectionHours;
    std::optional<double> injectionRate;  // bbl/day, the layer's qB
};

inline constexpr int kCaseNestingLimit = 8;

// Reads and checks the file; an empty path gives an empty CaseFile.
// Throws InputFileError.
CaseFile readCaseFile(const std::string& path, const Catalogue& catalogue, CaseSections sections);

// The same for text already read; source names it in messages.
CaseFile parseCaseText(std::string_view text, const std::string& source, const Catalogue& catalogue,
                       CaseSections sections);

// Sets the values the file names (the injection rate as qB); others keep theirs.
void applyCaseFile(const CaseFile& caseFile, ModelInputs& inputs);

}  // namespace quenlor
