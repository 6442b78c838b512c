// Control records compared field by field, by their bits: a whole-record
// byte comparison would also compare the padding between the fields.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "datafiles/control_layout.h"
#include "state/control_record.h"

namespace quenlor::testing_support {

// The name of the first record whose value differs in its bits between a
// and b (record order), or empty when every record is the same.
inline std::string firstDifferentControl(const ControlRecord& a, const ControlRecord& b) {
    for (int n = 1; n <= kControlRecordCount; ++n) {
        const ControlFieldInfo& f = controlField(n);
        const bool same = f.real != nullptr
                              ? std::bit_cast<std::uint64_t>(a.*f.real) == std::bit_cast<std::uint64_t>(b.*f.real)
                              : a.*f.integer == b.*f.integer;
        if (!same) return f.name;
    }
    return {};
}

}  // namespace quenlor::testing_support
