// Running the quenlor program as a user does: its exit status and what it
// prints on standard output and standard error.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/scratch.h"

namespace quenlor::cli_testing {

inline const std::string kProgram = QUENLOR_CLI_PATH;
inline const std::string kLibrary = QUENLOR_LIBRARY_PATH;

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool timedOut = false;  // killed after the limits' time
};

// What the program may use: a run that takes longer is killed (a hang is
// a failure, not a stuck test suite); a file size limit makes writing a
// larger file fail (EFBIG), as a full disk does.
struct RunLimits {
    int seconds = 120;
    long fileBytes = -1;  // no limit
};

// The exit status of a program killed for its time.
inline constexpr int kTimedOut = 999;

// Runs the program with args in directory cwd (empty: a scratch one,
// removed afterwards). QUENLOR_LIBRARY is unset, so that the program runs
// its own model object unless a test asks otherwise; env entries are then
// set (an empty value unsets).
inline CommandResult runQuenlor(const std::vector<std::string>& args, std::string cwd = {},
                                const std::vector<std::pair<std::string, std::string>>& env = {},
                                const RunLimits& limits = {}) {
    const ScratchDirectory scratchCwd;
    if (cwd.empty()) cwd = scratchCwd.path();
    const ScratchDirectory capture;
    const std::string outPath = capture + "out.txt";
    const std::string errPath = capture + "err.txt";
    // Everything the child needs is made before the fork: between fork and
    // exec the child only calls async-signal-safe functions.
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> rawArgv;
    rawArgv.reserve(argv.size() + 1);
    for (std::string& a : argv) rawArgv.push_back(a.data());
    rawArgv.push_back(nullptr);
    std::vector<std::string> environment;
    const auto named = [&env](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        if (name == "QUENLOR_LIBRARY") return true;
        for (const auto& e : env)
            if (name == e.first) return true;
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e)
        if (!named(*e)) environment.emplace_back(*e);
    for (const auto& [name, value] : env)
        if (!value.empty()) environment.push_back(name + "=" + value);
    std::vector<char*> rawEnvironment;
    rawEnvironment.reserve(environment.size() + 1);
    for (std::string& e : environment) rawEnvironment.push_back(e.data());
    rawEnvironment.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(125);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) ::_exit(125);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (limits.fileBytes >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // kept across exec: a write past the limit fails with EFBIG
            const rlimit size{static_cast<rlim_t>(limits.fileBytes), static_cast<rlim_t>(limits.fileBytes)};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        ::execve(kProgram.c_str(), rawArgv.data(), rawEnvironment.data());
        ::_exit(127);
    }
    int status = 0;
    CommandResult r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.exitCode = r.timedOut ? kTimedOut : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readText(outPath);
    r.err = readText(errPath);
    return r;
}

}  // namespace quenlor::cli_testing
