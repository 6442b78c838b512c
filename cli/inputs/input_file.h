// Files the user names as inputs (a case file, a gauge file, the model's
// data files), opened so that no kind of file can hang or flood the
// command: each must be a regular file of at most a stated size.
//
// A FIFO, a terminal, a socket or a device (/dev/zero, /dev/stdin) is
// refused before a byte is read: opening is non-blocking, so a FIFO with
// no writer cannot stall the open, and the kind is taken from the open
// descriptor (fstat), so a file swapped between a check and the open
// cannot slip through. The size is checked before reading and again while
// reading, for a file that grows meanwhile. Every refusal is an
// InputFileError naming the file, what it was wanted for, what it is and
// how to mend it.
#pragma once

#include <cstddef>
#include <string>

namespace quenlor {

// What a file is for ("case file"), and the most it may hold.
struct InputFileRole {
    const char* what;
    std::size_t limit;        // bytes
    const char* limitReason;  // why no sensible file of the kind is larger
};

inline constexpr InputFileRole kCaseFileRole{"case file", std::size_t{1} << 20, "a case file sets a few dozen values"};
inline constexpr InputFileRole kGaugeFileRole{
    "gauge file", std::size_t{512} << 20,
    "that is some 15 million rows, a month of 1-second samples with a date, a pressure and a rate"};
inline constexpr InputFileRole kControlFileRole{"control file", std::size_t{1} << 20,
                                                "the model reads its first 40 lines"};
inline constexpr InputFileRole kGridFileRole{"grid file", std::size_t{64} << 20,
                                             "the model reads 201 x 201 values, some 200 kB as shipped"};

// The whole file, after the checks above.
std::string readInputFile(const std::string& path, const InputFileRole& role);

// The checks alone, for a file another reader (the model's) will open.
void requireInputFile(const std::string& path, const InputFileRole& role);

// "34.2 MB", "812 bytes": a size as people write it.
std::string sizeText(std::size_t bytes);

}  // namespace quenlor
