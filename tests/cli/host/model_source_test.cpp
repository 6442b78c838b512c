// The two ways the command runs the model: the model object in the
// program, and the built library through its exported functions. Built
// from the same code, they must give the same answers to the bit, and the
// published catalogue.
#include <gtest/gtest.h>

#include <cmath>

#include "errors.h"
#include "host/model_source.h"
#include "inputs/model_inputs.h"
#include "support/data.h"
#include "support/library.h"

namespace quenlor {
namespace {

using namespace cli_testing;

ModelInputs inputsOf(const std::array<double, 12>& p, const std::array<double, 9>& l) {
    ModelInputs in;
    in.parameters = p;
    in.layer = l;
    return in;
}

TEST(ModelSource, TheModelObjectAndTheLibraryAnswerAHostAlike) {
    const ScratchDirectory data = smallDataDirectory();
    auto p = defaultParameters();
    const auto l = defaultLayer();
    const std::unique_ptr<ModelSource> builtIn = openModelSource("");
    const std::unique_ptr<ModelSource> library = openModelSource(kLibrary);
    for (double xf : {200.0, 350.0}) {
        p[2] = xf;
        builtIn->run(data, inputsOf(p, l));
        library->run(data, inputsOf(p, l));
        // Host times across the small file's span: 1e-7 to 1e-3 in tD(Xf).
        const double perModel = hostPerModelTime(p, l);
        int answered = 0;
        for (int k = 0; k < 18; ++k) {  // 1e-7 * 1.7^17 = 8.3e-4
            const double t = 1e-7 * std::pow(1.7, k);
            SCOPED_TRACE(t);
            const double fromLibrary = library->solution(t * perModel);
            EXPECT_EQ(builtIn->solution(t * perModel), fromLibrary);
            answered += fromLibrary != 0.0;
        }
        EXPECT_GT(answered, 10) << "the runs made a response";
    }
}

TEST(ModelSource, BothGiveThePublishedCatalogueAndTheirOrigin) {
    const auto published = publishedCatalogue();
    for (const std::string& path : {std::string(), kLibrary}) {
        SCOPED_TRACE(path.empty() ? "built in" : path);
        const std::unique_ptr<ModelSource> source = openModelSource(path);
        EXPECT_EQ(source->modelName(), "Quenlor");
        EXPECT_EQ(source->libraryPath(), path);
        EXPECT_EQ(source->origin(), path.empty() ? "built in" : path);
        const Catalogue catalogue = source->catalogue();
        ASSERT_EQ(catalogue.size(), published.size());
        for (std::size_t i = 0; i < published.size(); ++i) {
            EXPECT_EQ(catalogue[i].longName, published[i].longName);
            EXPECT_EQ(catalogue[i].shortName, published[i].shortName);
            EXPECT_EQ(catalogue[i].minimum, published[i].minimum);
            EXPECT_EQ(catalogue[i].defaultValue, published[i].defaultValue);
        }
    }
}

TEST(ModelSource, AFileThatIsNotAModelLibraryIsRefused) {
    const ScratchDirectory dir;
    EXPECT_THROW(openModelSource(dir + "libnothing.so"), LibraryError);
    try {
        openModelSource("libc.so.6");
        ADD_FAILURE() << "the C library was taken for a model library";
    } catch (const LibraryError& e) {
        EXPECT_TRUE(contains(e.what(), "is not a model library: it does not export EL_")) << e.what();
        EXPECT_EQ(exitStatus(e.kind()), 2);
    }
}

}  // namespace
}  // namespace quenlor
