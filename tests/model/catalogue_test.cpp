#include "model/catalogue.h"

#include <gtest/gtest.h>

namespace quenlor {
namespace {

TEST(Catalogue, WidenedSinglePrecisionValuesAreHandedOverExactly) {
    EXPECT_EQ(catalogueEntry(1)->minimum, 0.10000000149011612);
    EXPECT_EQ(catalogueEntry(6)->minimum, 0.20000000298023224);
    EXPECT_EQ(catalogueEntry(9)->defaultValue, 0.009999999776482582);
    EXPECT_EQ(catalogueEntry(12)->minimum, 0.009999999776482582);
    EXPECT_EQ(catalogueEntry(12)->maximum, 0.9900000095367432);
}

TEST(Catalogue, DefaultsAreTheEntriesDefaultValuesInOrder) {
    const auto defaults = catalogueDefaults();
    const double expected[kCatalogueSize] = {300.0, 0.0,      200.0, 15.0, 15.0, 1.0, 20.0, 20.0, 0.009999999776482582,
                                             2.0,   130000.0, 0.25};
    for (int i = 0; i < kCatalogueSize; ++i) EXPECT_EQ(defaults[i], expected[i]) << i;
}

TEST(Catalogue, IndicesOutsideOneToTwelveHaveNoEntry) {
    for (int i : {-5, 0, 13, 1000}) EXPECT_EQ(catalogueEntry(i), nullptr) << i;
    for (int i = 1; i <= 12; ++i) EXPECT_NE(catalogueEntry(i), nullptr) << i;
}

}  // namespace
}  // namespace quenlor
