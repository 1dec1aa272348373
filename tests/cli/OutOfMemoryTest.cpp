// barcode-render under a bound on its address space: an image the bound leaves no room
// for is refused as running out of memory, with nothing written.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BARCODE_TEST_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BARCODE_TEST_SHADOW_MEMORY 1
#endif
#endif

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// Room for the tool itself, far from room for an image of 256 MiB.
constexpr rlim_t addressSpaceBytes = rlim_t{128} << 20;

ChildExit runWithinBound(const std::vector<std::string>& arguments) {
    ChildProcess child(toolCommand(arguments), [] {
        const rlimit limit{addressSpaceBytes, addressSpaceBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    return child.wait();
}

TEST(OutOfMemoryTest, AnImageThatCannotBeAllocatedIsReportedAsOutOfMemory) {
#ifdef BARCODE_TEST_SHADOW_MEMORY
    GTEST_SKIP() << "the sanitizers reserve more address space than the bound";
#endif
    const ScratchDirectory folder;
    const std::string small = (folder / "small.png").string();
    const ChildExit fits = runWithinBound({"-s", "code39", "-t", "HELLO", "-o", small});
    ASSERT_TRUE(fits.exitedWith(0)) << fits.describe() << ": " << fits.err;
    ASSERT_TRUE(readPng(small)) << "the bound leaves room for the tool and a small label";
    fs::remove(small);

    // Within the image bound: 9680 x 6932 pixels of four bytes.
    const std::vector<std::string> large = {"-s", "code39", "-t", "HELLO", "--size", "8000x6932"};
    for (const std::string& check : {std::string(), std::string("--verify")}) {
        SCOPED_TRACE(check);
        std::vector<std::string> arguments = large;
        if (!check.empty()) {
            arguments.push_back(check);
        }
        arguments.insert(arguments.end(), {"-o", (folder / "large.png").string()});
        const ChildExit run = runWithinBound(arguments);
        EXPECT_TRUE(run.exitedWith(1)) << run.describe();
        EXPECT_EQ(run.err,
                  "barcode-render: error: out of memory for the 9680x6932 pixels of 'HELLO'; its file was not "
                  "written\n");
        EXPECT_TRUE(entriesOf(folder.path()).empty());
    }
}

}  // namespace
}  // namespace barcode::testing
