// The built library loaded at run time, as a host loads it, and pointer
// types for its functions written from the interface's argument table.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/test_files.h"

namespace quenlor::testing_support {

namespace host {
using IntOut = void (*)(std::int32_t*);
using IndexIntOut = void (*)(std::int32_t, std::int32_t*);
using MainInfo = void (*)(std::int32_t, char*, char*, std::int32_t*);
using TextOut = void (*)(char*);
using RealInfo = void (*)(std::int32_t, double*, double*, double*, std::int32_t*, char*, std::int32_t*);
using Solution = void (*)(double, double*);
using NoArgs = void (*)();
using SetLayer = void (*)(std::int32_t, const double*, double, double, double, double, double, double, double, double,
                          double);
using SetPath = void (*)(const char*, std::int32_t);
}  // namespace host

class LoadedLibrary {
public:
    // Loads the library at path. Loading the same path again in the same
    // process gives the same library, with its process-wide model state.
    explicit LoadedLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) error_ = dlerror();
    }

    // Loads a private copy of the library, which the dynamic loader treats
    // as another library: its model state is fresh whatever other tests
    // did with the library in this process. The copy goes with the object.
    static std::unique_ptr<LoadedLibrary> freshCopy(const std::string& path) {
        auto folder = std::make_unique<ScratchDirectory>();
        const std::string copy = folder->path() + "libquenlor-copy.so";
        writeText(copy, readText(path));
        auto library = std::make_unique<LoadedLibrary>(copy);
        library->copyFolder_ = std::move(folder);
        return library;
    }

    ~LoadedLibrary() {
        if (handle_) dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // The function of that name, null when the library has none.
    template <class F>
    F find(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }

private:
    void* handle_;
    std::string error_;
    std::unique_ptr<ScratchDirectory> copyFolder_;
};

}  // namespace quenlor::testing_support
