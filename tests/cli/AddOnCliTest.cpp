// The tool's add-ons and book numbers, judged by what two independent readers make of
// the files it writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built tool as a separate process and gives each test its own scratch folder. Exit code,
// output and error text come back in a CommandResult, so a test can first check the run and then
// hand the written file to the readers.
class AddOnCliTest : public ::testing::Test {
protected:
    // The arguments, then "-o" and output when one is given.
    static CommandResult tool(const std::vector<std::string>& arguments, const std::string& output = {}) {
        std::vector<std::string> command{BARCODE_RENDER_TOOL};
        command.reserve(arguments.size() + 3);
        for (const std::string& argument : arguments) {
            command.push_back(argument);
        }
        if (!output.empty()) {
            command.push_back("-o");
            command.push_back(output);
        }
        return runCommand(command);
    }
    std::string at(std::string_view name) const { return (folder_ / name).string(); }
    ScratchDirectory folder_;
};

// Splits at line feeds and sorts, because the order in which a reader reports the symbols of an
// image is not what the tests compare.
std::vector<std::string> linesOf(const std::string& out) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : out) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// zbar's lines for the file, main symbol and add-on each on its own, sorted.
std::vector<std::string> zbarLines(const std::string& file) {
    // The expected lists name UPC-A, UPC-E, EAN-2 and EAN-5, so these types are switched on
    // explicitly. Only the output is used, so a file in which nothing reads gives an empty list
    // and fails the comparison.
    return linesOf(runCommand({"zbarimg", "--nodbus", "-q", "-Supca.enable", "-Supce.enable", "-Sean2.enable",
                               "-Sean5.enable", file})
                       .out);
}

// The texts zxing-cpp reports, one a line, each the main data, a space and the add-on
// where it found one; it may report the main symbol alone as well, from the rows that
// do not cross the add-on.
std::vector<std::string> zxingTexts(const std::string& file) {
    std::vector<std::string> texts;
    for (const std::string& line : linesOf(runCommand({"ZXingReader", "-1", file}).out)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        // Takes what lies between the first and the last quote, so quotes inside the text stay. A
        // line with no quote, or with just one, where open equals close, is skipped.
        if (open != std::string::npos && close > open) {
            texts.push_back(line.substr(open + 1, close - open - 1));
        }
    }
    return texts;
}

// Membership and not equality, since the main symbol may be listed alone beside the combined text.
bool holds(const std::vector<std::string>& texts, const std::string& wanted) {
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

struct DrawnCase {
    std::vector<std::string> arguments;
    std::vector<std::string> zbar;  // sorted
    std::string zxing;
};

// Drawn with --verify, so that the tool's own read-back of the add-on passes first.
TEST_F(AddOnCliTest, DrawsWhatBothReadersReadWithTheAddOn) {
    // The book cases gain a prefix and a new check digit. ISBN 1-56581-231-X drops its X, becomes
    // 978156581231, and the sum 31 + 3 * 25 = 106 gives 4. ISSN 0317-8471 becomes 977, 0317847 and
    // the variant, 00 by default, then the check digit 1; variant 13 happens to give 1 as well.
    const std::vector<DrawnCase> cases = {
        {{"-s", "ean13", "-t", "9781565812314+52495"}, {"EAN-13:9781565812314", "EAN-5:52495"}, "9781565812314 52495"},
        {{"-s", "upca", "-t", "03600029145+12"}, {"EAN-2:12", "UPC-A:036000291452"}, "036000291452 12"},
        {{"-s", "upce", "-t", "0425261+52495", "--addon-gap", "10"}, {"EAN-5:52495", "UPC-E:04252614"},
         "04252614 52495"},
        {{"-s", "isbn", "-t", "1-56581-231-X"}, {"EAN-13:9781565812314"}, "9781565812314"},
        {{"-s", "isbn", "-t", "978-1-56581-231-4+52495", "--isbn-line"}, {"EAN-13:9781565812314", "EAN-5:52495"},
         "9781565812314 52495"},
        {{"-s", "issn", "-t", "0317-8471+05"}, {"EAN-13:9770317847001", "EAN-2:05"}, "9770317847001 05"},
        {{"-s", "issn", "-t", "0317-8471+05", "--issn-variant", "13"}, {"EAN-13:9770317847131", "EAN-2:05"},
         "9770317847131 05"},
        {{"-s", "ismn", "-t", "M-2306-7118-7"}, {"EAN-13:9790230671187"}, "9790230671187"},
    };
    for (const DrawnCase& c : cases) {
        // Needs each case to start with -s, a symbology, -t and a text, in this order.
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[3]);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--verify");
        // The cases share one file name, so both readers must look at it before the next case
        // draws.
        const CommandResult run = tool(arguments, at("label.png"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(zbarLines(at("label.png")), c.zbar);
        EXPECT_TRUE(holds(zxingTexts(at("label.png")), c.zxing));
    }
}

struct RefusedCase {
    std::vector<std::string> arguments;
    // 1 where the text itself is at fault, 2 where the options are.
    int exitCode;
    std::string message;
};

TEST_F(AddOnCliTest, RefusesWrongNumbersAndGapsNamingTheFault) {
    // For 1-56581-231 the ISBN weights 10 down to 2 sum to 210, which leaves 1 modulo 11, so the
    // check value is 10, written X. EAN-8 takes no add-on here: the plus sign is counted with the
    // digits, 7 + 1 + 2 = 10. A gap of 11 passes as a gap but is too wide for --verify, while 13
    // is refused outright.
    const std::vector<RefusedCase> cases = {
        {{"-s", "isbn", "-t", "1-56581-231-5"}, 1, "check character 5 does not match, expected X"},
        {{"-s", "issn", "-t", "0317-8472+05"}, 1, "expected 1"},
        {{"-s", "ean13", "-t", "978156581231+5249"}, 1, "add-on +5249 has 4 digits, expected 2 or 5"},
        {{"-s", "ean8", "-t", "9638507+12"}, 1, "expected 7 digits, got 10"},
        {{"-s", "ean13", "-t", "978156581231+52495", "--addon-gap", "13"}, 2, "malformed add-on gap '13'"},
        {{"-s", "ean13", "-t", "978156581231+52495", "--addon-gap", "11", "--verify"}, 2,
         "--verify reads an add-on at most 10 modules"},
        {{"-s", "ean13", "-t", "978156581231", "--isbn-line"}, 2, "--isbn-line and --issn-variant need -s isbn"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.message);
        const CommandResult run = tool(c.arguments, at("refused.png"));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(at("refused.png")));
    }
    // --check gets no output file; the typed "ISBN " in front must not hide the wrong check
    // character.
    const CommandResult check = tool({"--check", "-s", "isbn", "-t", "ISBN 1-56581-231-5"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.err.find("expected X"), std::string::npos) << check.err;
}

// The vector documents rasterised by the tools each format has on Debian.
TEST_F(AddOnCliTest, VectorDocumentsReadBackWithTheAddOn) {
    struct Format {
        std::string ending;
        std::vector<std::string> rasterise;
    };
    // Both commands must leave their picture at the ending plus ".png". pdftoppm adds ".png"
    // itself, so it gets the bare name "pdf".
    const std::vector<Format> formats = {
        {"svg", {"rsvg-convert", "--dpi-x", "300", "--dpi-y", "300", "-b", "white", at("label.svg"), "-o",
                 at("svg.png")}},
        {"pdf", {"pdftoppm", "-r", "300", "-png", "-singlefile", at("label.pdf"), at("pdf")}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.ending);
        // At 300 dots per inch a module of 0.33 mm is about 3.9 pixels, so the edges of the bars
        // need not fall on whole pixels.
        const CommandResult run =
            tool({"-s", "ean13", "-t", "9781565812314+52495", "--xdim", "0.33mm"}, at("label." + format.ending));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const CommandResult rasterised = runCommand(format.rasterise);
        ASSERT_EQ(rasterised.exitCode, 0) << rasterised.err;
        const std::string png = at(format.ending + ".png");
        EXPECT_EQ(zbarLines(png), (std::vector<std::string>{"EAN-13:9781565812314", "EAN-5:52495"}));
        EXPECT_TRUE(holds(zxingTexts(png), "9781565812314 52495"));
    }
}

// The main number counts; every label keeps the add-on.
TEST_F(AddOnCliTest, SeriesCountTheMainNumberAndKeepTheAddOn) {
    // File names carry the 12 digits without check digit or add-on. The check digit is worked out
    // anew for each label: 977031784700 gets 1 and 977031784710 gets 0.
    const CommandResult run =
        tool({"-s", "ean13", "-t", "977031784700+05", "--count", "2", "--step", "10"}, at("{text}.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(zbarLines(at("977031784700.png")), (std::vector<std::string>{"EAN-13:9770317847001", "EAN-2:05"}));
    EXPECT_EQ(zbarLines(at("977031784710.png")), (std::vector<std::string>{"EAN-13:9770317847100", "EAN-2:05"}));
}

// A batch's lines keep their add-ons, and book numbers are entered line by line; {text}
// names each label by its main number.
TEST_F(AddOnCliTest, BatchesKeepAddOnsAndTakeBookNumbers) {
    struct Batch {
        std::string symbology;
        std::string lines;
        std::vector<std::pair<std::string, std::vector<std::string>>> files;  // name, zbar's lines
    };
    const std::vector<Batch> batches = {
        {"ean13",
         "9781565812314+52495\n977031784700+05\n",
         {{"978156581231.png", {"EAN-13:9781565812314", "EAN-5:52495"}},
          {"977031784700.png", {"EAN-13:9770317847001", "EAN-2:05"}}}},
        {"isbn",
         "1-56581-231-X+52495\n0-306-40615-2\n",
         {{"978156581231.png", {"EAN-13:9781565812314", "EAN-5:52495"}},
          {"978030640615.png", {"EAN-13:9780306406157"}}}},
    };
    for (const Batch& batch : batches) {
        SCOPED_TRACE(batch.symbology);
        // Both batches produce 978156581231.png, so each gets its own folder, which the tool has
        // to create.
        const fs::path folder = folder_ / batch.symbology;
        const std::string list = at(batch.symbology + ".txt");
        std::FILE* file = std::fopen(list.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(batch.lines.c_str(), file);
        // Closing flushes the list, which must be complete before the tool opens it.
        std::fclose(file);
        const CommandResult run =
            tool({"-s", batch.symbology, "--batch", list, "--verify"}, (folder / "{text}.png").string());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const auto& [name, lines] : batch.files) {
            EXPECT_EQ(zbarLines((folder / name).string()), lines) << name;
        }
    }
}

}  // namespace
}  // namespace barcode::testing
