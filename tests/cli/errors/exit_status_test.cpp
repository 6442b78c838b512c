// The one table of exit statuses (docs/cli.md), kind by kind, and what
// the command's entry point prints for each way a body can end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "errors.h"

namespace quenlor {
namespace {

// The documented statuses, written out.
constexpr int kDone = 0, kNotGood = 1, kRefused = 2, kMachineFailed = 3;

TEST(ExitStatus, EachKindHasTheDocumentedStatus) {
    const struct {
        ErrorKind kind;
        int status;
    } table[] = {
        {ErrorKind::usage, kRefused},          {ErrorKind::inputFile, kRefused},
        {ErrorKind::dataDirectory, kRefused},  {ErrorKind::library, kRefused},
        {ErrorKind::dataRejected, kRefused},   {ErrorKind::outputFolder, kRefused},
        {ErrorKind::problemsFound, kNotGood},  {ErrorKind::runFailed, kNotGood},
        {ErrorKind::output, kMachineFailed},   {ErrorKind::system, kMachineFailed},
        {ErrorKind::internal, kMachineFailed},
    };
    for (const auto& row : table) EXPECT_EQ(exitStatus(row.kind), row.status) << static_cast<int>(row.kind);
}

// One line on standard error for each way out, and its status.
TEST(ExitStatus, TheEntryPointPrintsOneLineAndReturnsTheStatus) {
    const struct {
        const char* what;
        std::function<void()> body;
        int status;
        const char* line;
    } cases[] = {
        {"done", [] {}, kDone, ""},
        {"refused", [] { throw InputError("--smoothing: 'nan' is not a number"); }, kRefused,
         "quenlor: --smoothing: 'nan' is not a number\n"},
        {"not converged", [] { throw RunFailed("the fit did not converge"); }, kNotGood,
         "quenlor: the fit did not converge\n"},
        {"check's verdict", [] { throw ProblemsFound("data/: 1 problem", "quenlor check"); }, kNotGood,
         "quenlor check: data/: 1 problem\n"},
        {"out of memory", [] { throw std::bad_alloc(); }, kMachineFailed, "quenlor: out of memory\n"},
        {"the file system",
         [] { throw std::filesystem::filesystem_error("cannot stat", std::make_error_code(std::errc::io_error)); },
         kMachineFailed, "quenlor: "},
        {"unforeseen", [] { throw std::logic_error("index past the end"); }, kMachineFailed,
         "quenlor: internal error: index past the end\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const int status = runCommand(c.body);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1);
    }
}

}  // namespace
}  // namespace quenlor
