// Size advice: what it suggests works when asked for, counting the quiet zones, and
// nothing larger does.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Symbology.h"
#include "label/LabelPlan.h"
#include "label/SizeAdvice.h"

namespace barcode::testing {
namespace {

constexpr auto code39 = static_cast<std::int32_t>(Symbology::Code39);
constexpr auto itf = static_cast<std::int32_t>(Symbology::Interleaved2of5);

LabelRequest requestFor(std::int32_t symbology, std::string text) {
    LabelRequest request;
    request.symbology = symbology;
    request.text = std::move(text);
    return request;
}

// The whole size request is replaced, so a height, X-dimension or resolution set earlier is
// dropped and cannot conflict with the new size. Margin and quiet zone are outside it and stay,
// which lets the advice be tried under the conditions it was given for.
LabelRequest withSize(LabelRequest request, DrawingSize size) {
    request.size = SizeRequest{};
    request.size.size = size;
    return request;
}

// Only the first blocking problem counts, so a plan stopped earlier for another reason does not
// pass as too large.
bool blockedBySize(const LabelPlan& plan) {
    const LabelProblem* blocking = plan.firstOf(ProblemWeight::Blocking);
    return blocking != nullptr && blocking->kind == LabelProblemKind::ImageTooLarge;
}

// The number that stands in text right after marker, from at; npos past the text when
// there is none.
std::optional<long long> numberAfter(const std::string& text, std::string_view marker, std::size_t& at) {
    at = text.find(marker, at);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    at += marker.size();
    std::size_t digits = 0;
    // The marker must be followed directly by a number, since stoll throws otherwise. It also
    // reports how many characters it read, which moves at past the number for the next search.
    const long long value = std::stoll(text.substr(at), &digits);
    at += digits;
    return value;
}

// Every "--size WxH" the advice gives.
std::vector<DrawingSize> suggestedSizes(const std::string& advice) {
    std::vector<DrawingSize> sizes;
    std::size_t at = 0;
    // Both searches share one position: in "--size 300x100" the first stops just after 300, so the
    // "x" found next is the one between the two numbers. Each round moves the position on, until
    // no marker is left and the loop ends.
    while (const std::optional<long long> width = numberAfter(advice, "--size ", at)) {
        const std::optional<long long> height = numberAfter(advice, "x", at);
        if (!height) {
            break;
        }
        sizes.push_back({*width, *height});
    }
    return sizes;
}

struct AdviceCase {
    const char* name;
    LabelRequest request;
};

LabelRequest tallHello() {
    LabelRequest request = requestFor(code39, "HELLO");
    request.size.height = Length{100'000'000, Length::Unit::Pixels};
    return request;
}

LabelRequest hugeModules() {
    LabelRequest request = requestFor(code39, "HELLO");
    // 100 mm at 100000 dpi is about 393,701 pixels for a single module.
    request.size.xDimension = 100.0;
    request.size.dotsPerInch = 100'000;
    return request;
}

LabelRequest hugeMargin() {
    LabelRequest request = requestFor(code39, "HELLO");
    request.margin = 2'147'483'647;
    return request;
}

// Each of these asked for too large an image; the sizes or the margin suggested draw,
// and a pixel more in the direction kept fails again.
TEST(SizeAdvice, WhatItSuggestsDrawsWithTheQuietZones) {
    // 8000 by 8000 is 64,000,000 pixels, just under the limit of 64 Mi (67,108,864). It is the
    // quiet zones added around the drawing that make the image too large, so advice that ignored
    // them would fail here.
    LabelRequest withZones = withSize(requestFor(code39, "HELLO"), {8000, 8000});
    withZones.quietZoneModules = 30;
    const std::vector<AdviceCase> cases = {
        {"size 8000x8000", withSize(requestFor(code39, "HELLO"), {8000, 8000})},
        {"size 8000x8000, 30-module quiet zones", withZones},
        {"height 100000000", tallHello()},
        {"xdim 100mm at 100000 dpi", hugeModules()},
        {"itf with a margin", [] {
             // 60 * 1,200,000 is 72,000,000 pixels, over the limit before the margin and quiet
             // zones are added.
             LabelRequest request = withSize(requestFor(itf, "12"), {60, 1'200'000});
             request.margin = 10;
             return request;
         }()},
    };
    for (const AdviceCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const LabelPlan plan = planLabel(testCase.request);
        ASSERT_TRUE(blockedBySize(plan));
        const std::string advice = largestSizeThatWorks(plan);
        const std::vector<DrawingSize> sizes = suggestedSizes(advice);
        // Without this check, advice containing no size would skip the loop below and the test
        // would pass without testing anything.
        ASSERT_FALSE(sizes.empty()) << advice;
        for (const DrawingSize size : sizes) {
            SCOPED_TRACE(advice);
            const LabelPlan again = planLabel(withSize(testCase.request, size));
            EXPECT_TRUE(again.paintable());
            // The renderer enlarges sizes that are too small for the symbol, so being paintable is
            // not enough: the advice must name a size that is drawn unchanged.
            EXPECT_EQ(again.drawing.drawing, size) << "drawn as asked";
        }
        // Only advice with this phrase claims the greatest height for its width, so only then must
        // one more pixel of height be too large.
        if (advice.find("at this width") != std::string::npos) {
            const DrawingSize taller{sizes.front().width, sizes.front().height + 1};
            EXPECT_TRUE(blockedBySize(planLabel(withSize(testCase.request, taller))));
        }
    }
}

TEST(SizeAdvice, AMarginTooLargeGetsTheLargestThatWorks) {
    const LabelPlan plan = planLabel(hugeMargin());
    ASSERT_TRUE(blockedBySize(plan));
    const std::string advice = largestSizeThatWorks(plan);
    std::size_t at = 0;
    const std::optional<long long> margin = numberAfter(advice, "largest margin that works is ", at);
    ASSERT_TRUE(margin.has_value()) << advice;
    LabelRequest request = hugeMargin();
    request.margin = static_cast<std::int32_t>(*margin);
    EXPECT_TRUE(planLabel(request).paintable());
    // The advised margin has to be the exact boundary: it paints, and one pixel more is blocked
    // again.
    ++request.margin;
    EXPECT_TRUE(blockedBySize(planLabel(request)));
}

// 300,000 Code 39 characters need 3.9 million modules, 22 pixels high: beyond 64 Mi
// pixels at any size.
TEST(SizeAdvice, NoAdviceWhenNoSizeOfTheSymbolFits) {
    // At one pixel a module the drawing is 13 * 300,000 + 25 = 3,900,025 wide, and times 22 that
    // makes 85,800,550 pixels. No smaller size exists to suggest, so the advice is an empty
    // string.
    const LabelPlan plan = planLabel(requestFor(code39, std::string(300'000, 'A')));
    ASSERT_TRUE(blockedBySize(plan));
    EXPECT_EQ(largestSizeThatWorks(plan), "");
}

}  // namespace
}  // namespace barcode::testing
