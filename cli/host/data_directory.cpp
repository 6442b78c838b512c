#include "host/data_directory.h"

#include <fmt/format.h>
#include <cstdlib>
#include <filesystem>

#include "errors.h"
#include "inputs/input_file.h"

#ifndef QUENLOR_BUILT_IN_DATA_DIR
#define QUENLOR_BUILT_IN_DATA_DIR "data/"
#endif

namespace quenlor {

namespace fs = std::filesystem;

namespace {

bool hasDataFiles(const fs::path& dir) {
    std::error_code e;
    return fs::is_regular_file(dir / kControlFileName, e) && fs::is_regular_file(dir / kGridFileName, e);
}

// The default described in the header.
std::string defaultDataDirectory(const std::string& libraryPath, const std::string& builtInDirectory) {
    if (const char* env = std::getenv("QUENLOR_DATA"); env && *env) return env;
    std::string chosen = builtInDirectory;
    const fs::path libraryDir = fs::path(libraryPath).parent_path();
    if (!libraryDir.empty() && hasDataFiles(libraryDir)) chosen = libraryDir.string();
    if (withSeparator(chosen).size() > kModelDirectoryLimit) {
        std::error_code e;
        const fs::path relative = fs::relative(chosen, fs::current_path(e), e);
        if (!e && !relative.empty() && withSeparator(relative.string()).size() <= kModelDirectoryLimit)
            chosen = relative.string();
    }
    return chosen;
}

}  // namespace

std::string withSeparator(const std::string& directory) {
    if (directory.empty()) return "./";
    return directory.back() == '/' ? directory : directory + '/';
}

std::string modelDirectoryText(const std::string& directory) {
    std::error_code e;
    if (!fs::exists(directory, e)) throw DirectoryError("the data directory " + directory + " does not exist");
    if (!fs::is_directory(directory, e)) throw DirectoryError(directory + " is not a directory");
    std::string text = withSeparator(directory);
    if (text.size() > kModelDirectoryLimit) {
        throw DirectoryError("the data directory " + text + " is " + std::to_string(text.size()) +
                             " characters long; the model keeps only " + std::to_string(kModelDirectoryLimit) +
                             " and would not find its files (give a shorter or relative path, or copy the two "
                             "data files to a shorter one)");
    }
    return text;
}

std::string modelDataDirectory(const std::string& directory) {
    std::string text = modelDirectoryText(directory);
    for (const auto& [name, role] :
         {std::pair{kControlFileName, kControlFileRole}, std::pair{kGridFileName, kGridFileRole}}) {
        std::error_code e;
        const fs::path path = fs::path(text) / name;
        if (!fs::exists(path, e))
            throw DirectoryError(
                fmt::format("the data directory {} has no '{}'; the model needs it to run (see: "
                            "quenlor check {})",
                            text, name, text));
        // A FIFO or a device under the name would block or flood the model's reader.
        try {
            requireInputFile(path.string(), role);
        } catch (const InputFileError& error) {
            throw DirectoryError(error.what());
        }
    }
    return text;
}

std::string dataDirectoryFor(const std::string& given, const std::string& libraryPath) {
    return modelDataDirectory(given.empty() ? defaultDataDirectory(libraryPath, QUENLOR_BUILT_IN_DATA_DIR) : given);
}

}  // namespace quenlor
