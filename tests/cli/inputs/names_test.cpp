// Names and numbers as the user writes them: parameters by their catalogue
// names, layer values by word or symbol, plain decimal numbers, and the
// checks on the gathered inputs.
#include <gtest/gtest.h>

#include "errors.h"
#include "inputs/model_inputs.h"
#include "support/library.h"

namespace quenlor {
namespace {

using namespace cli_testing;

TEST(ParameterNames, MatchShortAndLongNamesWhateverTheCaseAndPunctuation) {
    const auto catalogue = publishedCatalogue();
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"Xf", 2},
        {"xf", 2},
        {"Fracture Half Length", 2},
        {"fracture-half-length", 2},
        {"S(Fracture)", 1},
        {"sfracture", 1},
        {"t(close)", 8},
        {"TCLOSE", 8},
        {"Young's modulus", 10},
        {"youngs_modulus", 10},
        {"Young modulus", 10},
        {"Poisson's ratio", 11},
        {"2st Frac part-Height", 4},
        {"hf2", 4},
        {"Shrinkage delay", 9},
        {"S2", 7},
        {"Vw", 0},
        {"FcD", 5},
        {"Dimensionless Fracture Conductivity", 5},
        {"Xq", -1},
        {"", -1},
        {"()", -1},
        {"k", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(findParameter(catalogue, c.name), c.index) << c.name;
}

TEST(ParameterNames, TheModelsOwnCatalogueIsThePublishedOne) {
    const auto published = publishedCatalogue();
    const auto builtIn = builtInCatalogue();
    ASSERT_EQ(builtIn.size(), published.size());
    for (std::size_t i = 0; i < published.size(); ++i) {
        SCOPED_TRACE(published[i].shortName);
        EXPECT_EQ(builtIn[i].longName, published[i].longName);
        EXPECT_EQ(builtIn[i].shortName, published[i].shortName);
        EXPECT_EQ(builtIn[i].minimum, published[i].minimum);
        EXPECT_EQ(builtIn[i].maximum, published[i].maximum);
        EXPECT_EQ(builtIn[i].defaultValue, published[i].defaultValue);
        EXPECT_EQ(builtIn[i].unitCode, published[i].unitCode);
    }
}

TEST(ParameterNames, AnUnknownNameIsRefusedWithTheKnownOnes) {
    try {
        requireParameter(publishedCatalogue(), "Xq", "--fit: ");
        ADD_FAILURE() << "Xq was accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("--fit: unknown parameter 'Xq' (parameters: Vw, S(Fracture), Xf,", 0), 0u)
            << e.what();
        EXPECT_EQ(exitStatus(e.kind()), 2);
    }
}

TEST(LayerNames, MatchWordsAndSymbols) {
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"k", kPermeability},
        {"permeability", kPermeability},
        {"h", kThickness},
        {"rw", kWellRadius},
        {"well-radius", kWellRadius},
        {"wellRadius", kWellRadius},
        {"mu", kViscosity},
        {"ct", kTotalCompressibility},
        {"total_compressibility", kTotalCompressibility},
        {"phi", kPorosity},
        {"qB", kRateFactor},
        {"rate-factor", kRateFactor},
        {"Xf", -1},
        {"radius", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(findLayerValue(c.name), c.index) << c.name;
}

TEST(Numbers, OnlyWholeFiniteDecimalTextsAreNumbers) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"300", true, 300},  {"2e6", true, 2e6}, {"-1.5E-3", true, -1.5e-3}, {"+0.25", true, 0.25},
        {" 12 ", true, 12},  {".5", true, 0.5},  {"300ft", false, 0},        {"", false, 0},
        {"1,5", false, 0},   {"inf", false, 0},  {"nan", false, 0},          {"1e999", false, 0},
        {"1.5-3", false, 0}, {"--2", false, 0},  {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99.0;
        EXPECT_EQ(parseNumber(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Assignments, SetParametersAndLayerValuesAndRejectBadOnes) {
    const auto catalogue = publishedCatalogue();
    ModelInputs in = defaultInputs(catalogue);
    EXPECT_EQ(in.parameters[2], kDefaultCaseParameters[2]);  // the default case's, not the catalogue's
    EXPECT_EQ(in.layer[kThickness], kDefaultLayerValues[kThickness]);
    applyAssignment(catalogue, in, "Xf=350");
    applyAssignment(catalogue, in, "Young's modulus=2e6");
    applyAssignment(catalogue, in, "k=0.5");
    EXPECT_EQ(in.parameters[2], 350.0);
    EXPECT_EQ(in.parameters[10], 2e6);
    EXPECT_EQ(in.layer[kPermeability], 0.5);
    for (const char* bad : {"Xq=1", "Xf=abc", "Xf", "=3", "Xf=1e400"}) {
        ModelInputs copy = in;
        EXPECT_THROW(applyAssignment(catalogue, copy, bad), InputError) << bad;
        EXPECT_EQ(copy.parameters, in.parameters) << bad;
    }
    try {
        applyAssignment(catalogue, in, "Xq=1");
        ADD_FAILURE() << "Xq=1 was accepted";
    } catch (const InputError& e) {
        EXPECT_TRUE(contains(e.what(), "'Xq'")) << e.what();
        EXPECT_TRUE(contains(e.what(), "Xf")) << "lists the known names: " << e.what();
    }
}

TEST(Ranges, OnlyValuesOutsideTheCatalogueAreWarnedAbout) {
    const auto catalogue = publishedCatalogue();
    ModelInputs in = defaultInputs(catalogue);
    EXPECT_TRUE(rangeWarnings(catalogue, in).empty());
    in.parameters[2] = 0.25;    // Xf below 0.5
    in.parameters[11] = 0.995;  // nu above 0.99
    in.parameters[1] = 10000;   // skin at its maximum: inside
    const auto w = rangeWarnings(catalogue, in);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_TRUE(contains(w[0], "Xf = 0.25")) << w[0];
    EXPECT_TRUE(contains(w[1], "Poisson's ratio")) << w[1];
}

TEST(Ranges, ValuesThatLeaveTheGroupsUndefinedAreErrors) {
    const auto catalogue = publishedCatalogue();
    const ModelInputs base = defaultInputs(catalogue);
    EXPECT_NO_THROW(requireUsable(catalogue, base));
    for (int layer :
         {kPermeability, kThickness, kWellRadius, kViscosity, kTotalCompressibility, kPorosity, kRateFactor}) {
        ModelInputs in = base;
        in.layer[layer] = 0.0;
        EXPECT_THROW(requireUsable(catalogue, in), InputError) << "layer value " << layer;
    }
    ModelInputs in = base;
    in.parameters[2] = 0.0;
    EXPECT_THROW(requireUsable(catalogue, in), InputError);
    // nu = 0.9 with E = 1e4, phi = 0.08: ct + 3(1 - 1.8)/(800) < 0.
    in = base;
    in.parameters[10] = 1e4;
    in.parameters[11] = 0.9;
    EXPECT_THROW(requireUsable(catalogue, in), InputError);
}

}  // namespace
}  // namespace quenlor
