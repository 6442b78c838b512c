// Writes a synthetic test (synthetic_dfit.h) as a gauge export, for the
// examples and for looking at the plots:
//   make_synthetic_dfit linear|radial|compliance OUT.csv [--no-rate] [--every S] [--hours H]
// --every: seconds between samples (default 1); --hours: hours of record
// after shut-in (default 30; 4 closure times for compliance).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "synthetic_dfit.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s linear|radial|compliance OUT.csv [--no-rate] [--every S] [--hours H]\n",
                     argv[0]);
        return 2;
    }
    quenlor::gauge::testing::SyntheticDfit s;
    if (std::strcmp(argv[1], "radial") == 0) s.after = quenlor::gauge::testing::SyntheticDfit::After::radial;
    if (std::strcmp(argv[1], "compliance") == 0) {
        s.compliance = true;
        s.duration = 4.0 * s.closureDt;
    }
    bool rate = true;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-rate") == 0)
            rate = false;
        else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc)
            s.every = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--hours") == 0 && i + 1 < argc)
            s.duration = 3600.0 * std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    if (s.every < 1 || !(s.duration > 0.0)) {
        std::fprintf(stderr, "%s: --every needs a whole number of seconds, --hours a positive number\n", argv[0]);
        return 2;
    }
    std::ofstream(argv[2], std::ios::binary) << s.csv(rate);
    std::printf("ISIP %.2f psi, closure %.1f s after shut-in at %.2f psi, pore pressure %.2f psi, volume %.3f bbl\n",
                s.isip, s.closureDt, s.closurePressure(), s.porePressure(), s.volume());
    return 0;
}
