#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "renderer/BarcodeRenderer.h"
#include "fixtures/HostileInputs.h"
#include "surface/DrawSurface.h"

#if defined(__SANITIZE_ADDRESS__)
#define BARCODE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BARCODE_TEST_ASAN 1
#endif
#endif
#ifdef BARCODE_TEST_ASAN
#include <cstddef>
// The sanitizer runtime's own count; not every compiler ships the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace barcode::testing {
namespace {

#ifdef BARCODE_TEST_ASAN
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif

constexpr std::int64_t mebibyte = std::int64_t{1} << 20;

// Bytes the program holds from the heap now, by the allocator's own accounting.
std::int64_t liveHeapBytes() {
#ifdef BARCODE_TEST_ASAN
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

// A field of /proc/self/status such as "VmHWM:", in bytes; -1 when it cannot be read.
std::int64_t statusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::stoll(line.substr(field.size())) * 1024;
        }
    }
    return -1;
}

// Runs the draw in a child process, where the peak resident size starts from the size
// the child was forked with, and returns how far the peak rose above the size just
// before the draw; -1 when the child failed.
std::int64_t peakGrowthOfDraw(const HostileDraw& draw, const BarcodeSettings& settings) {
    std::array<int, 2> channel{};
    if (pipe(channel.data()) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        MarkedTarget target;
        BarcodeRenderer renderer;
        const std::int64_t before = statusBytes("VmRSS:");
        renderer.draw(&target.surface(), &draw.rect, &settings);
        const std::int64_t peak = statusBytes("VmHWM:");
        const std::int64_t growth = before < 0 || peak < 0 ? -1 : peak - before;
        const bool sent = write(channel[1], &growth, sizeof growth) == sizeof growth;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    std::int64_t growth = -1;
    if (child < 0 || read(channel[0], &growth, sizeof growth) != sizeof growth) {
        growth = -1;
    }
    close(channel[0]);
    int status = 0;
    if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        growth = -1;
    }
    return growth;
}

// What one draw may take beyond its image: its copies of the text (the renderer's own,
// and the encoder's working copy, which may grow by a few characters) and a little for
// fonts, glyphs and the encoder's strings.
std::int64_t textAndWorkingAllowance(const std::string& text) {
    return 3 * static_cast<std::int64_t>(text.size()) + 16 * mebibyte;
}

class DrawMemoryTest : public ::testing::TestWithParam<HostileDraw> {
protected:
    // Face lookup and glyph caches are set up once per process, not per draw: do it
    // here, so that no child counts it.
    static void SetUpTestSuite() {
        MarkedTarget target;
        BarcodeRenderer renderer;
        BarcodeSettings settings;
        settings.text = "12345678901";
        const Rect rect{0, 0, 250, 60};
        renderer.draw(&target.surface(), &rect, &settings);
    }

    static void TearDownTestSuite() {
        if (largestGrowth > 0) {
            std::cout << "largest peak growth of one draw: " << largestGrowth / mebibyte << " MiB ("
                      << largestGrowth << " bytes) in " << largestCase << "\n";
        }
    }

    static inline std::int64_t largestGrowth = 0;
    static inline std::string largestCase;
};

TEST_P(DrawMemoryTest, PeakStaysWithinTheImageBound) {
    if (underAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine inflate the resident size";
    }
    const HostileDraw& hostile = GetParam();
    const BarcodeSettings settings = settingsFor(hostile);

    const std::int64_t growth = peakGrowthOfDraw(hostile, settings);
    ASSERT_GE(growth, 0) << "the draw's child process failed";
    const std::int64_t image = hostile.outcome == Outcome::Composed ? kMaxImageBytes : 0;
    EXPECT_LE(growth, image + textAndWorkingAllowance(settings.text));
    if (growth > largestGrowth) {
        largestGrowth = growth;
        largestCase = hostile.name;
    }
}

INSTANTIATE_TEST_SUITE_P(HostileInputs, DrawMemoryTest, ::testing::ValuesIn(hostileDraws()),
                         [](const ::testing::TestParamInfo<HostileDraw>& info) { return info.param.name; });

// Every symbology with text, a background and neither, drawn again and again on one
// renderer and fresh ones: after the caches have filled, the heap in use stays where it
// was. (LeakSanitizer checks for unreachable blocks when the sanitizer build exits; it
// cannot be asked in between, since fontconfig keeps blocks it reaches only through
// offsets, which look unreachable while the process runs.)
TEST(DrawMemory, HundredThousandDrawsLeakNothing) {
    constexpr int warmUpDraws = 2'000;
    constexpr int draws = 100'000;
    MarkedTarget target;
    BarcodeRenderer renderer;
    const auto drawNumber = [&](int i) {
        BarcodeSettings settings;
        settings.symbology = i % 13 - 1;  // -1 to 11
        settings.skipBackground = i % 5 == 0 ? 1 : 0;
        settings.text = i % 3 == 0 ? "12345678901" : "ab-" + std::to_string(i % 1000);
        const Rect rect{i % 7, i % 5, 60 + i % 97, 20 + i % 31};
        if (i % 100 == 0) {
            BarcodeRenderer fresh;
            fresh.draw(&target.surface(), &rect, &settings);
        } else {
            renderer.draw(&target.surface(), &rect, &settings);
        }
    };
    for (int i = 0; i < warmUpDraws; ++i) {
        drawNumber(i);
    }
    const std::int64_t before = liveHeapBytes();
    for (int i = 0; i < draws; ++i) {
        drawNumber(i);
    }
    const std::int64_t after = liveHeapBytes();
    EXPECT_EQ(renderer.surface, nullptr);
    // One byte a draw would come to 100 kB.
    EXPECT_LT(after - before, 64 * 1024) << "heap in use grew from " << before << " to " << after << " bytes";
}

}  // namespace
}  // namespace barcode::testing
