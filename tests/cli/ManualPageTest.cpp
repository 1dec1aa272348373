/*
 * Compares the manual page in the source tree with the option and symbology tables compiled into
 * the test and with what the tool prints for --help and --list. An option or symbology added to a
 * table but left out of one of these texts fails here. Names are looked up as whole words, so that
 * a longer name cannot stand in for a shorter one, and the last test checks that lookup itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "catalogue/SymbologyRecord.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// The manual page as a reader sees its words: roff's escaped hyphens are hyphens.
std::string manualWords() {
    std::string page = fileBytes(fs::path(BARCODE_SOURCE_DIR) / "tools/barcode-render.1");
    // Only the backslash is erased, and the search goes on from the hyphen that moved into its
    // place, so "\-\-step" becomes "--step".
    for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) {
        page.erase(at, 1);
    }
    return page;
}

std::string toolOutput(std::string_view option) {
    const CommandResult run = runCommand({BARCODE_RENDER_TOOL, std::string(option)});
    // A failed run is reported but does not end the test; the checks that follow then search
    // whatever was printed.
    EXPECT_EQ(run.exitCode, 0) << option << ": " << run.err;
    return run.out;
}

// name stands in text as a word of its own: "ean13" is not found in "ean13-prefixed"
// alone, nor "--step" in "--stepping".
bool holdsWord(std::string_view text, std::string_view name) {
    const auto partOfName = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    };
    // A match inside a longer name does not end the search: in "ean13-prefixed ean13" the one at 0
    // is rejected and the one at 15 accepted.
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const bool startsWord = at == 0 || !partOfName(text[at - 1]);
        const std::size_t end = at + name.size();
        if (startsWord && (end == text.size() || !partOfName(text[end]))) {
            return true;
        }
    }
    return false;
}

// The manual page describes an option on the line after a ".TP".
bool describesOption(const std::string& manual, std::string_view name) {
    for (std::size_t at = manual.find(".TP\n"); at != std::string::npos; at = manual.find(".TP\n", at + 1)) {
        const std::size_t start = at + 4;
        // When no newline follows, npos less start is still a huge count, which substr cuts to the
        // end of the text.
        const std::string_view heading =
            std::string_view(manual).substr(start, manual.find('\n', start) - start);
        // The prefix also admits macros such as .BI and .BR, used when an option is followed by
        // its argument.
        if (heading.starts_with(".B") && holdsWord(heading, name)) {
            return true;
        }
    }
    return false;
}

TEST(ManualPageTest, DescribesEveryOptionTheParserTakesAsTheUsageTextDoes) {
    const std::string manual = manualWords();
    const std::string usage = toolOutput("--help");
    ASSERT_FALSE(manual.empty());
    for (const OptionName& option : optionNames()) {
        SCOPED_TRACE(option.longName);
        EXPECT_TRUE(describesOption(manual, option.longName));
        EXPECT_TRUE(holdsWord(usage, option.longName));
        if (!option.shortName.empty()) {
            EXPECT_TRUE(describesOption(manual, option.shortName));
            // The short name must come directly before its own long name, so a short name listed
            // beside the wrong option fails.
            EXPECT_NE(usage.find(std::string(option.shortName) + ", " + std::string(option.longName)),
                      std::string::npos);
        }
    }
}

TEST(ManualPageTest, NamesEverySymbologyOfTheCatalogueAsListAndHelpDo) {
    const std::string manual = manualWords();
    const std::string list = toolOutput("--list");
    const std::string usage = toolOutput("--help");
    for (const SymbologyRecord& record : symbologyRecords) {
        // A record without a short name has nothing to look up on the command line's side, so it
        // is passed over.
        if (record.shortName.empty()) {
            continue;
        }
        SCOPED_TRACE(record.shortName);
        EXPECT_TRUE(holdsWord(manual, record.shortName));
        EXPECT_NE(manual.find(record.displayName), std::string::npos) << record.displayName;
        EXPECT_TRUE(holdsWord(list, record.shortName));
        EXPECT_TRUE(holdsWord(usage, record.shortName));
    }
}

TEST(ManualPageTest, TheWordCheckSeesWholeNamesOnly) {
    EXPECT_TRUE(holdsWord("or ean13, qr", "ean13"));
    EXPECT_FALSE(holdsWord("or ean13-prefixed", "ean13"));
    EXPECT_FALSE(holdsWord(".B --stepping", "--step"));
    EXPECT_TRUE(describesOption(".TP\n.BI --step \" S\"\ntext\n", "--step"));
    // The name is there as a whole word, but no .TP comes before it, so a mere mention does not
    // count as a description.
    EXPECT_FALSE(describesOption("text --step\n", "--step"));
}

}  // namespace
}  // namespace barcode::testing
