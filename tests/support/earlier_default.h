// The earlier default data (tests/data/earlier-default): the control file
// shipped before the default case became a DFIT-scale test, and the layer
// it was tuned for, with the catalogue's default parameters. Tests of the
// host's path written for that data use it, whatever data/ holds now.
#pragma once

#include <string>

#include "state/host_values.h"

namespace quenlor::testing_support {

// The earlier default layer: k 0.1 md, h 20 ft, rw 0.3 ft, (two unused),
// mu 1 cp, ct 1e-5 1/psi, phi 0.08, qB 240 bbl/day.
inline constexpr double kEarlierDefaultLayer[kLayerValueCount] = {0.1, 20.0, 0.3, 0.0, 0.0, 1.0, 1e-5, 0.08, 240.0};

// The directory of its control file (the grid comes from data/).
inline std::string earlierDefaultDirectory() {
    return std::string(QUENLOR_SOURCE_DIR) + "/tests/data/earlier-default/";
}

}  // namespace quenlor::testing_support
