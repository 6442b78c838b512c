#include "output/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "errors.h"
#include "inputs/input_file.h"
#include "output/gnuplot.h"

namespace quenlor {

namespace fs = std::filesystem;

namespace {

// The permissions a new file gets (0666 less the process's umask), read
// once: umask can only be read by setting it.
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string osReason(int error) {
    if (error == EACCES || error == EPERM) return "permission denied";
    if (error == ENOSPC) return "no space left on the device";
    if (error == EDQUOT) return "the disk quota is exhausted";
    if (error == EROFS) return "the file system is read-only";
    return std::strerror(error);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Writes all of text to fd; false with errno set on failure.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::uint64_t contentHash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void writeOutputFile(const std::string& path, std::string_view text) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw OutputError(ErrorKind::outputFolder,
                          path +
                              " is a symbolic link; quenlor does not write through links (remove it, or give "
                              "another output folder)");
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string hidden(1, '.');
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temporary = (folder / hidden).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw OutputError(ErrorKind::output, "cannot write " + path + ": " + osReason(errno));
    ::fchmod(fd, newFileMode());
    const bool written = writeAll(fd, text);
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw OutputError(ErrorKind::output, "cannot write " + path + ": " + osReason(error));
    }
}

OutputFolder::OutputFolder(const OutputRequest& request)
    : inputs_(request.inputs), plotsWanted_(request.plots), force_(request.force) {
    open(request.directory);
    std::vector<std::string> refused;
    for (const std::string& name : request.files) {
        const std::string problem = problemWith(name);
        if (!problem.empty())
            refused.push_back(problem);
        else
            checked_.push_back(name);
    }
    if (!refused.empty()) {
        std::string message = refused.front();
        if (refused.size() > 1)
            message += fmt::format(" ({} more file{} of the folder likewise)", refused.size() - 1,
                                   refused.size() == 2 ? "" : "s");
        throw OutputError(ErrorKind::outputFolder, message);
    }
    if (request.plots) gnuplot_ = findGnuplot();
}

OutputFolder::OutputFolder(const std::string& directory, bool plots) : plotsWanted_(plots) {
    open(directory);
    if (plots) gnuplot_ = findGnuplot();
}

void OutputFolder::open(const std::string& directory) {
    if (directory.empty())
        throw OutputError(ErrorKind::outputFolder,
                          "the output folder is named by an empty text; give a folder with -o");
    std::error_code e;
    directory_ = fs::absolute(directory).lexically_normal().string();
    if (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
    const fs::file_status status = fs::status(directory, e);
    if (fs::exists(status) && !fs::is_directory(status))
        throw OutputError(ErrorKind::outputFolder,
                          "the output folder " + directory + " is a file, not a folder; name a folder with -o");
    // A missing folder is made when the first file is written, so that a
    // run refused later leaves nothing behind; the nearest folder above it
    // must be one the command can write in.
    fs::path existing = directory_;
    if (!fs::exists(status)) {
        create_ = true;
        while (existing.has_parent_path() && existing != existing.parent_path() && !fs::exists(existing, e))
            existing = existing.parent_path();
        if (!fs::is_directory(existing, e))
            throw OutputError(ErrorKind::outputFolder, "cannot create the output folder " + directory + ": " +
                                                           existing.string() + " is not a folder");
    }
    if (::access(existing.c_str(), W_OK | X_OK) != 0)
        throw OutputError(ErrorKind::outputFolder,
                          (create_ ? "cannot create the output folder " + directory + " in " + existing.string()
                                   : "cannot write in the output folder " + directory) +
                              ": " + osReason(errno) + "; name another with -o");
    if (!create_) readManifest();
}

void OutputFolder::createIfMissing() {
    if (!create_) return;
    std::error_code e;
    fs::create_directories(directory_, e);
    if (e || !fs::is_directory(directory_, e))
        throw OutputError(ErrorKind::output, "cannot create the output folder " + directory_ + ": " +
                                                 (e ? osReason(e.value()) : std::string("not a folder")));
    create_ = false;
}

std::string OutputFolder::path(const std::string& name) const { return (fs::path(directory_) / name).string(); }

void OutputFolder::readManifest() {
    const std::string file = path(kManifestName);
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    std::string text;
    try {
        text = readInputFile(file, {"output folder's manifest", std::size_t{1} << 20, "it lists a few dozen files"});
    } catch (const CommandError&) {
        return;  // unreadable: nothing in the folder counts as quenlor's
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        unsigned long long hash = 0, size = 0;
        int used = 0;
        if (line.empty() || line[0] == '#') continue;
        if (std::sscanf(line.c_str(), "%16llx %llu %n", &hash, &size, &used) == 2 && used > 0 &&
            static_cast<std::size_t>(used) < line.size())
            manifest_[line.substr(static_cast<std::size_t>(used))] = {size, hash};
    }
}

void OutputFolder::writeManifest() const {
    std::string text =
        "# The files quenlor wrote in this folder (hash, size, name), to tell them from yours: a file\n"
        "# listed here and unchanged since may be replaced by a later run; any other needs --force.\n";
    for (const auto& [name, entry] : manifest_) text += fmt::format("{:016x} {} {}\n", entry.hash, entry.size, name);
    writeOutputFile(path(kManifestName), text);
}

std::string OutputFolder::problemWith(const std::string& name) const {
    const std::string file = path(name);
    struct stat out {};
    if (::lstat(file.c_str(), &out) != 0) return {};  // a new file
    struct stat followed {};
    const bool exists = ::stat(file.c_str(), &followed) == 0;
    for (const std::string& input : inputs_) {
        struct stat in {};
        if (exists && !input.empty() && ::stat(input.c_str(), &in) == 0 && sameFile(in, followed))
            return file + " is one of this command's inputs (" + input +
                   "); it would be overwritten: give another output folder with -o";
    }
    if (S_ISLNK(out.st_mode)) {
        if (force_) return {};
        return file +
               " is a symbolic link; quenlor does not write through links: remove it, give --force to "
               "replace the link itself, or give another output folder with -o";
    }
    if (!S_ISREG(out.st_mode))
        return file + " is " + (S_ISDIR(out.st_mode) ? "a folder" : "not a regular file") +
               ", where the command writes a file: move it, or give another output folder with -o";
    if (force_) return {};
    const auto entry = manifest_.find(name);
    if (entry != manifest_.end() && entry->second.size == static_cast<std::uint64_t>(out.st_size)) {
        try {
            const std::string text = readInputFile(file, {"output file", std::size_t{4} << 30, "checked by its hash"});
            if (contentHash(text) == entry->second.hash) return {};
        } catch (const CommandError&) {
        }
    }
    return file +
           (entry == manifest_.end() ? " exists and was not written by quenlor"
                                     : " was changed since quenlor wrote it") +
           "; it is not replaced without --force (or give another output folder with -o)";
}

void OutputFolder::requireWritable(const std::string& name) const {
    if (std::find(checked_.begin(), checked_.end(), name) != checked_.end()) {
        // Checked when the folder was opened; a link planted since is still refused.
        struct stat st {};
        if (force_ || ::lstat(path(name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    }
    if (const std::string problem = problemWith(name); !problem.empty())
        throw OutputError(ErrorKind::outputFolder, problem);
}

void OutputFolder::record(const std::string& name, std::string_view text) {
    manifest_[name] = {text.size(), contentHash(text)};
    writeManifest();
    if (std::find(checked_.begin(), checked_.end(), name) == checked_.end()) checked_.push_back(name);
    written_.push_back(name);
}

void OutputFolder::write(const std::string& name, std::string_view text) {
    createIfMissing();
    requireWritable(name);
    const std::string file = path(name);
    // With --force a link is replaced, not followed: remove it first.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(file.c_str());
    writeOutputFile(file, text);
    record(name, text);
}

void OutputFolder::plot(const std::string& scriptName, const std::string& script, const std::string& png) {
    write(scriptName, script);
    if (!plotsWanted_) return;
    if (gnuplot_.empty()) {
        if (!missingToldOnce_)
            warning(std::string("gnuplot was not found, so no plots were drawn; install it (Debian: apt-get install ") +
                    kGnuplotPackage + ") and run: cd " + directory_ + " && gnuplot " + scriptName);
        missingToldOnce_ = true;
        return;
    }
    requireWritable(png);
    const std::string image = path(png);
    ::unlink(image.c_str());  // gnuplot then creates a new file, never following a link
    std::string message;
    if (!runGnuplot(gnuplot_, directory_, scriptName, message)) {
        warning(message);
        return;
    }
    try {
        record(png, readInputFile(image, {"image", std::size_t{1} << 30, "a plot"}));
    } catch (const CommandError&) {
        warning("gnuplot ran on " + scriptName + " but left no image " + image);
    }
}

void OutputFolder::printWritten() const {
    std::string files;
    for (const std::string& f : written_) files += " " + f;
    std::printf("  output         %s:%s\n", directory_.c_str(), files.c_str());
}

}  // namespace quenlor
