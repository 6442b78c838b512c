#include "host/model_source.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "errors.h"
#include "host/model_library.h"
#include "model/catalogue.h"
#include "model/model.h"
#include "plan/run_plan.h"

namespace quenlor {

namespace {

class BuiltInModel final : public ModelSource {
public:
    std::string origin() const override { return "built in"; }
    std::string libraryPath() const override { return {}; }
    std::string modelName() const override { return kModelName; }
    Catalogue catalogue() const override { return builtInCatalogue(); }
    void run(const std::string& dataDirectory, const ModelInputs& inputs, const ControlRecord* held) override {
        if (held)
            model_.holdControls(*held);
        else
            model_.releaseControls();
        model_.setDataDirectory(dataDirectory);
        model_.setActiveLayer(inputs.parameters.data(), inputs.layer.data());
    }
    double solution(double hostTime) override { return model_.solve(hostTime); }

private:
    Model model_;
};

class LoadedLibrary final : public ModelSource {
public:
    explicit LoadedLibrary(const std::string& path) : library_(path) {}
    std::string origin() const override { return library_.path(); }
    std::string libraryPath() const override { return library_.path(); }
    std::string modelName() const override { return library_.modelName(); }
    Catalogue catalogue() const override {
        const int n = library_.parameterCount();
        if (n != kHostParameterCount)
            throw LibraryError(library_.path() + " reports " + std::to_string(n) + " parameters, not " +
                               std::to_string(kHostParameterCount));
        Catalogue catalogue;
        for (int i = 1; i <= n; ++i) catalogue.push_back(library_.catalogueEntry(i));
        return catalogue;
    }
    ~LoadedLibrary() override {
        std::error_code ignored;
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ignored);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void run(const std::string& dataDirectory, const ModelInputs& inputs, const ControlRecord* held) override {
        library_.setDataDirectory(held ? heldDirectory(dataDirectory, *held) : dataDirectory);
        library_.setActiveLayer(inputs.parameters, inputs.layer);
    }
    double solution(double hostTime) override { return library_.solution(hostTime); }

private:
    // A short scratch directory (the library reads 80 characters of its
    // directory) holding the held controls' file and a copy of the grid.
    std::string heldDirectory(const std::string& dataDirectory, const ControlRecord& held) {
        namespace fs = std::filesystem;
        if (scratch_.empty()) {
            char pattern[] = "/tmp/quenlor-run-XXXXXX";
            if (!::mkdtemp(pattern)) throw RunFailed("cannot make a scratch data directory for the library's run");
            scratch_ = pattern;
            std::error_code e;
            fs::copy_file(fs::path(dataDirectory) / kGridFileName, fs::path(scratch_) / kGridFileName, e);
            if (e) throw RunFailed("cannot copy the grid into " + scratch_ + ": " + e.message());
        }
        try {
            plan::writeControlFile(held, fs::path(scratch_) / kControlFileName);
        } catch (const std::runtime_error& e) {
            throw RunFailed(std::string("cannot write the planned control file for the library: ") + e.what());
        }
        return scratch_ + "/";
    }

    ModelLibrary library_;
    std::string scratch_;
};

}  // namespace

std::unique_ptr<ModelSource> openModelSource(const std::string& libraryPath) {
    if (libraryPath.empty()) return std::make_unique<BuiltInModel>();
    return std::make_unique<LoadedLibrary>(libraryPath);
}

double timedRun(ModelSource& source, const std::string& dataDirectory, const ModelInputs& inputs,
                const ControlRecord* held) {
    const auto start = std::chrono::steady_clock::now();
    source.run(dataDirectory, inputs, held);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace quenlor
