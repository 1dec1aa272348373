// Size advice: what it suggests works, and nothing larger does.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "label/SizeAdvice.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "catalogue/Symbology.h"

namespace barcode::testing {
namespace {

TEST(SizeAdviceTest, SuggestedSizesFitAndNothingLargerDoes) {
    const auto itf = static_cast<std::int32_t>(Symbology::Interleaved2of5);
    const std::string advice = largestSizeThatWorks(itf, "12", {60, 1'200'000}, 0);
    EXPECT_NE(advice.find("--size 60x1118481 at this width, or --size 55x1200000 at this height"), std::string::npos)
        << advice;
    EXPECT_TRUE(imageSizeProblem({60, 1'118'481}, 0).empty());
    EXPECT_FALSE(imageSizeProblem({60, 1'118'482}, 0).empty());
    EXPECT_TRUE(imageSizeProblem({55, 1'200'000}, 0).empty());
    EXPECT_FALSE(imageSizeProblem({56, 1'200'000}, 0).empty());

    // With a margin every side of the image grows by two margins.
    const std::string withMargin = largestSizeThatWorks(itf, "12", {60, 1'200'000}, 10);
    EXPECT_NE(withMargin.find("--size 60x838840 at this width"), std::string::npos) << withMargin;
    EXPECT_TRUE(imageSizeProblem({60, 838'840}, 10).empty());
    EXPECT_FALSE(imageSizeProblem({60, 838'841}, 10).empty());

    const auto upcA = static_cast<std::int32_t>(Symbology::UpcA);
    const DrawingSize smallest = enlargedToMinimum(upcA, 11, {1, 1});
    const std::string margin = largestSizeThatWorks(upcA, "12345678901", smallest, 10'000);
    EXPECT_NE(margin.find("the largest margin that works is 4064 pixels"), std::string::npos) << margin;
    EXPECT_TRUE(imageSizeProblem(smallest, 4064).empty());
    EXPECT_FALSE(imageSizeProblem(smallest, 4065).empty());

    // A text whose smallest symbol is too large: no size helps. 300,000 Code 39
    // characters need 3.9 million modules, 22 pixels high: beyond 64 Mi pixels.
    const auto code39 = static_cast<std::int32_t>(Symbology::Code39);
    const std::string longCode39(300'000, 'A');
    EXPECT_EQ(largestSizeThatWorks(code39, longCode39, enlargedToMinimum(code39, longCode39.size(), {1, 1}), 0), "");
}

}  // namespace
}  // namespace barcode::testing
