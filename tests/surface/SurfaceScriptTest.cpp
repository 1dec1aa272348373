#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "fixtures/SurfaceScript.h"

namespace barcode::testing {
namespace {

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fuzzer's seeds, each a script written to reach one part of the surface: a symbol
// as the renderer draws it, one without background, more bars than the queue holds,
// copies over shared pixels, images wider than a band, extreme rectangles.
TEST(SurfaceScript, SeedScriptsDrawAsTheReference) {
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BARCODE_SURFACE_CORPUS)) {
        const std::vector<std::uint8_t> script = bytesOf(entry.path());
        ASSERT_FALSE(script.empty()) << entry.path();
        EXPECT_EQ(firstDifferenceInScript(script), "") << entry.path().filename();
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

// A fixed set of random scripts, so that every test run covers some of what the fuzzer
// explores.
TEST(SurfaceScript, RandomScriptsDrawAsTheReference) {
    std::mt19937 random(77);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(1, 1500);
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> script(length(random));
        for (std::uint8_t& value : script) {
            value = static_cast<std::uint8_t>(byte(random));
        }
        ASSERT_EQ(firstDifferenceInScript(script), "") << "script " << i;
    }
}

}  // namespace
}  // namespace barcode::testing
