/*
 * Runs the command-line tool over many labels and judges it by exit code, error text and the files
 * it leaves. A typical test writes a batch list into its scratch folder, calls the tool with an
 * output pattern such as {name}.png or {index}.png, and then compares the folder's entries and
 * what the decoders read from them. Unless --keep-going is given, the tests expect a batch to be
 * checked in full first, so that a bad line leaves not a single file. Some tests run the tool
 * twice, as resuming depends on what the first run left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// Runs of many labels: batches from a file or standard input, threads, read-back, and
// resuming, through the tool itself.
class CliRunTest : public ::testing::Test {
protected:
    // Taken by value, since the tool's path is put in front of the caller's list.
    static CommandResult tool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), BARCODE_RENDER_TOOL);
        return runCommand(arguments);
    }

    // The tool with its standard input read from file.
    static CommandResult toolReading(const fs::path& file, std::vector<std::string> arguments) {
        // The shell takes the argument after the script as $0, here the tool, and the rest as
        // "$@". The file's path travels in the environment variable BATCH, so spaces or quotes in
        // it need no escaping, and exec lets the tool take the shell's place, so the exit code is
        // the tool's own.
        arguments.insert(arguments.begin(), {"sh", "-c", "exec \"$0\" \"$@\" <\"$BATCH\"", BARCODE_RENDER_TOOL});
        ::setenv("BATCH", file.c_str(), 1);
        CommandResult result = runCommand(arguments);
        ::unsetenv("BATCH");
        return result;
    }

    // Replaces a file of the same name, which the loops below rely on when they reuse one list
    // name.
    fs::path write(const std::string& name, const std::string& content) const {
        const fs::path path = folder_.path() / name;
        // The temporary stream is closed at the end of the statement, so the content is out before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string at(const std::string& name) const { return (folder_.path() / name).string(); }

    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> filesOf(const fs::path& folder) {
        // The map is ordered by name, so two folders compare equal when names and bytes agree.
        std::map<std::string, std::string> files;
        for (const std::string& name : entriesOf(folder)) {
            files.emplace(name, fileBytes(folder / name));
        }
        return files;
    }

    ScratchDirectory folder_;
};

// What a file's symbol holds, as a reader gives it; empty when none reads.
std::string readsAs(const std::string& symbology, const fs::path& png) {
    // QR codes are read as bytes with zbar, the other symbologies with zxing.
    if (symbology == "qr") {
        return decodeQrBytesWithZbar(png).value_or("");
    }
    return decodeWithZxing(png).value_or(DecodedSymbol{}).text;
}

// 13 digits with the right check digit, then 12 without it.
constexpr std::string_view labels =
    "# shelf labels\r\n"
    "4006381333931,shelf-17\r\n"
    "\r\n"
    "400638133394\tshelf 18, left\n"
    "  \n"
    "400638133395,shelf-19\n";

TEST_F(CliRunTest, BatchFromAFileOrStandardInputNamesFilesByTheirLines) {
    const fs::path list = write("list.txt", std::string(labels));
    const auto fromFile = tool({"-s", "ean13", "--batch", list.string(), "-o", at("file/{name}.png")});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    // The whole error text is compared, so a stray warning would fail the test too.
    EXPECT_EQ(fromFile.err, "barcode-render: 3 files written to " + at("file") + "\n");
    const std::map<std::string, std::string> written = filesOf(at("file"));
    ASSERT_EQ(written.size(), 3u);
    // The 12-digit records gain their check digit: 400638133394 sums to 20 + 3 * 24 = 92, which
    // gives 8.
    const std::map<std::string, std::string> expectedData = {
        {"shelf-17.png", "4006381333931"}, {"shelf 18, left.png", "4006381333948"}, {"shelf-19.png", "4006381333955"}};
    for (const auto& [name, data] : expectedData) {
        SCOPED_TRACE(name);
        ASSERT_EQ(written.count(name), 1u);
        EXPECT_EQ(decodeWithZxing(at("file/" + name)), (DecodedSymbol{"EAN-13", data}));
    }

    const auto fromInput = toolReading(list, {"-s", "ean13", "--batch", "-", "-o", at("input/{name}.png")});
    ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
    EXPECT_EQ(filesOf(at("input")), written) << "the same lines give the same files";

    // Without {name} a line is one text, whole; these lines hold texts only.
    const fs::path texts = write("texts.txt", "# shelf labels\r\n4006381333931\r\n\r\n400638133394\n  \n400638133395\n");
    const auto byLine = tool({"-s", "ean13", "--batch", texts.string(), "-o", at("lines/{line}-{index}-{text}.png")});
    ASSERT_EQ(byLine.exitCode, 0) << byLine.err;
    EXPECT_EQ(entriesOf(at("lines")), (std::set<std::string>{"2-0-400638133393.png", "4-1-400638133394.png",
                                                             "6-2-400638133395.png"}));
}

TEST_F(CliRunTest, ABadLineStopsTheBatchBeforeAnyFileNamingTheLine) {
    struct Case {
        std::string line;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"4006381333932,wrong", "line 3: check digit 2 does not match, expected 1 for 400638133393"},
        {"40063813339X,letter", "line 3: text '40063813339X' is not valid for EAN-13"},
        {"400638133396", "line 3: no name for {name} in the file name"},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.line);
        // The bad line stands between good ones, so the check has to get past two good lines and
        // must not have written them.
        const fs::path list = write("bad.txt", "400638133393,a\n400638133394,b\n" + bad.line + "\n400638133397,d\n");
        const auto run = tool({"-s", "ean13", "--batch", list.string(), "-o", at("bad/{name}.png")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(bad.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
        // Not even the output folder may have been made.
        EXPECT_FALSE(fs::exists(at("bad")));
    }
}

TEST_F(CliRunTest, KeepGoingWritesTheGoodLinesAndListsTheBadOnes) {
    const fs::path list = write("mixed.txt", "400638133393\n12345\n400638133394\n4006381333950\n400638133396\n");
    const auto run = tool({"-s", "ean13", "--batch", list.string(), "--keep-going", "-o", at("kept/{text}.png")});
    // Lines left out still make the run fail, though the rest is written.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(entriesOf(at("kept")),
              (std::set<std::string>{"400638133393.png", "400638133394.png", "400638133396.png"}));
    EXPECT_NE(run.err.find("3 files written"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 lines were not written"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 2: text '12345'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 4: check digit 0 does not match, expected 5"), std::string::npos) << run.err;
}

TEST_F(CliRunTest, CsvRecordsGiveTheirFieldsWhole) {
    struct Case {
        const char* what;
        std::string symbology;
        std::string batch;
        std::vector<std::string> options;
        std::map<std::string, std::string> files;  // name: what it reads as
        int exitCode = 0;
    };
    const std::vector<Case> cases = {
        {"header and quoted fields", "ean13", "text,name\n400638133393,\"Shelf 17, left\"\n\"590123412345\",b\n",
         {"--header", "-o", "{name}.png"},
         {{"Shelf 17, left.png", "4006381333931"}, {"b.png", "5901234123457"}}},
        {"a comma in a text without names", "qr", "hello, world\nhttps://example.org/?a=1,2\n",
         {"-o", "{index}.png"},
         {{"0.png", "hello, world"}, {"1.png", "https://example.org/?a=1,2"}}},
        {"line ends by CR alone", "code39", "ABC,one\rDEF,two\rGHI,three\r", {"-o", "{name}.png"},
         {{"one.png", "ABC"}, {"two.png", "DEF"}, {"three.png", "GHI"}}},
        {"a byte order mark is not drawn", "code39", "\xEF\xBB\xBF" "ABC\n", {"-o", "{line}.png"}, {{"1.png", "ABC"}}},
        {"a bad record is left out under --keep-going", "ean8", ",b\n5512345,c\n", {"--keep-going", "-o", "{name}.png"},
         {{"c.png", "55123457"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The position in cases keeps the folders apart, as code39 occurs more than once. It is
        // taken from the address, so c must be a reference into cases and not a copy.
        const std::string folder = at(c.symbology + "-" + std::to_string(&c - cases.data()));
        std::vector<std::string> arguments = {"-s", c.symbology, "--batch", write("batch.csv", c.batch).string()};
        for (const std::string& option : c.options) {
            // Of the options only the output pattern ends in .png, and it alone needs the folder
            // in front.
            arguments.push_back(option.ends_with(".png") ? folder + "/" + option : option);
        }
        const auto run = tool(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        std::set<std::string> names;
        for (const auto& [name, data] : c.files) {
            names.insert(name);
            EXPECT_EQ(readsAs(c.symbology, folder + "/" + name), data) << name;
        }
        // Compares the whole folder, so an extra file fails as well as a missing one.
        EXPECT_EQ(entriesOf(folder), names);
    }
}

TEST_F(CliRunTest, BadRecordsAreNamedByTheirLine) {
    struct Case {
        std::string batch;
        std::string reason;
    };
    // An unclosed quote swallows the lines after it, yet the message names the line where the
    // record began.
    const std::vector<Case> cases = {
        {"400638133393,a\n\"400638133394,b\n400638133395,c\n",
         "line 2: a quoted field is not closed before the end of the batch; nothing was written"},
        {"400638133393,a\n,b\n", "line 2: a name but no text; nothing was written"},
        {"400638133393,a\n4006\"38133394,b\n", "line 2: a quote inside a field without quotes"},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.batch);
        const auto run = tool({"-s", "ean13", "--batch", write("bad.csv", bad.batch).string(), "-o", at("bad/{name}.png")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(bad.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(at("bad")));
    }
    // The header has a name column but calls the other one code, so no column can supply the text.
    const auto header = tool({"-s", "ean13", "--batch", write("h.csv", "code,name\n1,a\n").string(), "--header", "-o",
                              at("bad/{name}.png")});
    EXPECT_EQ(header.exitCode, 1);
    EXPECT_NE(header.err.find("line 1 (the header) names no column 'text'"), std::string::npos) << header.err;

    // A text too large to draw is told once, with its line.
    const auto wide = tool({"-s", "code39", "--batch", write("wide.txt", std::string(500'000, 'A')).string(), "-o",
                            at("bad/{index}.png")});
    // 500000 characters at 13 modules each make more than 6.5 million modules.
    EXPECT_EQ(wide.exitCode, 1);
    EXPECT_TRUE(wide.err.starts_with("barcode-render: error: line 1: an image of ")) << wide.err;
    EXPECT_TRUE(wide.err.ends_with("pixels is larger than the 256 MiB an image may take; nothing was written\n"))
        << wide.err;

    // Every line's size is judged, not only the first of each length: Code 128 draws
    // "abcd" wider than "1234".
    const auto wider = tool({"-s", "code128", "--xdim", "1in", "--dpi", "100", "--height", "8000px", "--batch",
                             write("wider.txt", "1234\nabcd\n").string(), "-o", at("bad/{index}.png")});
    // Code 128 packs 1234 into two symbols for digit pairs, 77 modules with quiet zones, and abcd
    // into four, 99 modules. At 100 pixels a module and four bytes a pixel the first takes 7700 *
    // 8000 * 4 = 246.4 million bytes, below the 268.4 million of 256 MiB, and the second, 9900
    // pixels wide, 316.8 million.
    EXPECT_EQ(wider.exitCode, 1);
    EXPECT_NE(wider.err.find("line 2: an image of 9900x8000 pixels is larger than the 256 MiB"), std::string::npos)
        << wider.err;
    EXPECT_NE(wider.err.find("nothing was written"), std::string::npos) << wider.err;
    EXPECT_FALSE(fs::exists(at("bad")));
}

// The case of a run resumed once its bad line is mended: every label lands on the name
// it would have had in one good run.
TEST_F(CliRunTest, AResumedBatchWritesEveryLabelToItsOwnIndex) {
    const std::vector<std::string> texts = {"400638133393", "400638133394", "400638133395", "400638133396",
                                            "400638133397"};
    std::string batch;
    for (const std::string& text : texts) {
        batch += (text == texts[2] ? "40063813339X" : text) + "\n";
    }
    const std::vector<std::string> run = {"-s", "ean13", "--batch", write("five.txt", batch).string(), "-o",
                                          at("ix/{index}.png")};
    std::vector<std::string> first = run;
    first.push_back("--keep-going");
    EXPECT_EQ(tool(first).exitCode, 1);
    // Index 2 stays free: a line left out still uses up its number.
    EXPECT_EQ(entriesOf(at("ix")), (std::set<std::string>{"0.png", "1.png", "3.png", "4.png"}));

    batch.clear();
    for (const std::string& text : texts) {
        batch += text + "\n";
    }
    // Same file name as before, so the arguments in run still fit.
    write("five.txt", batch);
    std::vector<std::string> rerun = run;
    rerun.push_back("--skip-existing");
    const auto resumed = tool(rerun);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // The four labels of the first run are found under their names, and only index 2 is drawn.
    EXPECT_NE(resumed.err.find("1 file written to " + at("ix") + ", 4 skipped"), std::string::npos) << resumed.err;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const auto read = decodeWithZxing(at("ix/" + std::to_string(index) + ".png"));
        ASSERT_TRUE(read) << index;
        // The reader returns 13 digits with the check digit, the list holds 12.
        EXPECT_EQ(read->text.substr(0, 12), texts[index]);
    }
}

// Each label is drawn from the plan its own line was checked with, also when a line
// before it was left out for its name.
TEST_F(CliRunTest, ALineLeftOutForItsNameLendsNoOtherLabelItsSymbol) {
    // 300 letters and ".png" make a part of 304 bytes, so the first line is left out for its name
    // although its text is good. If symbols were then matched by position without that gap, b.png
    // would show AAA.
    const fs::path list = write("names.txt", "AAA," + std::string(300, 'n') + "\nBBB,b\nCCC,c\n");
    const auto run = tool({"-s", "code39", "--batch", list.string(), "--keep-going", "-o", at("left/{name}.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("line 1: a part of the file name has 304 bytes"), std::string::npos) << run.err;
    EXPECT_EQ(entriesOf(at("left")), (std::set<std::string>{"b.png", "c.png"}));
    EXPECT_EQ(readsAs("code39", at("left/b.png")), "BBB");
    EXPECT_EQ(readsAs("code39", at("left/c.png")), "CCC");
}

// A warning quotes the text its label was typed as, with the position in that text,
// whether the label is drawn from the plan it was checked with or planned again.
TEST_F(CliRunTest, WarningsQuoteEachLabelAsTyped) {
    // Positions count from 1 in the text as typed, hyphens included: in 400-638-13339X the X is
    // the 14th character, and one more hyphen makes it the 15th.
    const std::string notADigit = " is not valid for EAN-13: character 'X' (0x58) at position 14 is not a digit";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"a batch", {"--batch", write("typed.txt", "400-638-13339X\n400-638-1333-9X\n").string(), "-o",
                     at("typed/b{index}.png")},
         {"text '400-638-13339X'" + notADigit, "text '400-638-1333-9X' is not valid for EAN-13: character 'X' (0x58) at "
                                               "position 15 is not a digit"}},
        {"a series", {"-t", "400-638-13339X", "--count", "2", "-o", at("typed/s{index}.png")},
         {"text '400-638-13339X'" + notADigit}},
        {"one label", {"-t", "400-638-13339X", "-o", at("typed/one.png")}, {"text '400-638-13339X'" + notADigit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // --lenient turns the invalid character into a warning and lets the label be drawn. One
        // job keeps the warnings in the order of the lines, which the search below depends on, as
        // it goes on from the previous match.
        std::vector<std::string> arguments = {"-s", "ean13", "--lenient", "-j1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = tool(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::size_t from = 0;
        for (const std::string& warning : c.warnings) {
            from = run.err.find("warning: " + warning, from);
            ASSERT_NE(from, std::string::npos) << warning << "\n" << run.err;
        }
    }
}

TEST_F(CliRunTest, EveryNameIsJudgedBeforeTheFirstFile) {
    std::string thousand;
    for (int line = 1; line <= 1000; ++line) {
        std::string name(line == 700 ? 300 : 1, 'n');
        if (line != 700) {
            name += std::to_string(line);
        }
        thousand.append("ABC").append(std::to_string(line)).append(",").append(name).append("\n");
    }
    writeFile(at("taken"), "a file where a folder should be");
    struct Case {
        const char* what;
        std::string batch;
        std::string output;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a name too long", thousand, at("long/{name}.png"),
         "line 700: a part of the file name has 304 bytes, more than the 255 a name may have"},
        {"a folder that is a file", "ABC,a\n", at("taken/{name}.png"), "line 1: '" + at("taken") + "' is not a folder"},
        {"standard output", "ABC,a\nDEF,-\n", "{name}", "line 2: '-' would be standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = tool({"-s", "code39", "--batch", write("names.txt", c.batch).string(), "-o", c.output});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(at("long")));
    EXPECT_FALSE(fs::exists("a.png")) << "nothing went to the current folder either";
    // After "--" a lone "-" is a text and not an option. {text} then makes the output name "-",
    // which stands for standard output.
    const auto series = tool({"-s", "code39", "--count", "1", "-o", "{text}", "--", "-"});
    EXPECT_EQ(series.exitCode, 1);
    EXPECT_NE(series.err.find("symbol 1 of the series ('-'): '-' would be standard output"), std::string::npos)
        << series.err;
}

// Only a file can be a label an earlier run wrote.
TEST_F(CliRunTest, SkipExistingSkipsFilesOnly) {
    // Three things that are not label files take the names for indexes 0 to 2: a folder, a named
    // pipe and a link whose target does not exist. Only 3.png is a regular file.
    fs::create_directories(at("skip/0.png"));
    ASSERT_EQ(::mkfifo(at("skip/1.png").c_str(), 0644), 0);
    fs::create_symlink(at("nowhere.png"), at("skip/2.png"));
    writeFile(at("skip/3.png"), "kept");
    const fs::path batch = write("four.txt", "5512345\n5512346\n5512347\n5512348\n");
    const auto run = tool({"-s", "ean8", "--batch", batch.string(), "--skip-existing", "--keep-going", "-o",
                           at("skip/{index}.png")});
    EXPECT_EQ(run.exitCode, 1);
    // The three are neither skipped nor replaced but reported as existing, which makes the run
    // fail.
    EXPECT_NE(run.err.find("0 files written to " + at("skip") + ", 1 skipped"), std::string::npos) << run.err;
    for (const std::string name : {"0.png", "1.png", "2.png"}) {
        EXPECT_NE(run.err.find(at("skip/" + name) + "' already exists"), std::string::npos) << name << run.err;
    }
    EXPECT_EQ(fileBytes(at("skip/3.png")), "kept");
}

TEST_F(CliRunTest, NamesThatCollideAfterCleaningAreRefusedBeforeAnyFile) {
    const fs::path list = write("names.txt", "400638133393,aisle/1\n400638133394,aisle_2\n400638133395,aisle_1\n");
    const auto run = tool({"-s", "ean13", "--batch", list.string(), "-o", at("names/{name}.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("lines 1 and 3 of the batch would both be written to '" + at("names/aisle_1.png")),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(at("names")));
}

TEST_F(CliRunTest, EveryThreadCountWritesTheSameFiles) {
    // Holds the files of the first run, with one thread, as the measure for the others.
    std::map<std::string, std::string> single;
    for (const std::string jobs : {"1", "3", "16"}) {
        SCOPED_TRACE(jobs);
        const std::string folder = at("j" + jobs);
        // The series runs from LOT-0990 to LOT-1029 and so carries from 0999 to 1000 within its
        // four digits.
        const auto run = tool({"-s", "code39", "-t", "LOT-0990", "--count", "40", "-j", jobs, "-o", folder + "/{text}.png"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto written = filesOf(folder);
        EXPECT_EQ(written.size(), 40u);
        if (single.empty()) {
            single = written;
        } else {
            EXPECT_EQ(written, single);
        }
    }
}

TEST_F(CliRunTest, VerifyReadsEveryLabelBackBeforeItsFile) {
    const auto good = tool({"-s", "ean13", "-t", "400638133390", "--count", "100", "--verify", "-o", at("v/{text}.png")});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(entriesOf(at("v")).size(), 100u);

    // Bars too pale to read: not one file.
    const auto pale = tool({"-s", "ean13", "-t", "400638133390", "--count", "20", "--verify", "--bar-color", "EEEEEE",
                            "-o", at("pale/{text}.png")});
    EXPECT_EQ(pale.exitCode, 1);
    // 400638133390 sums to 20 + 3 * 20 = 80, so the check digit is 0.
    EXPECT_NE(pale.err.find("does not read back as 4006381333900"), std::string::npos) << pale.err;
    EXPECT_NE(pale.err.find("0 files written"), std::string::npos) << pale.err;
    // The folder may be there or not, but it must hold nothing.
    EXPECT_TRUE(!fs::exists(at("pale")) || entriesOf(at("pale")).empty());

    // The reader takes no Interleaved 2 of 5 symbol of fewer than six digits.
    const auto unreadable = tool({"-s", "itf", "-t", "1234", "--verify", "-o", at("short.png")});
    // Exit code 2, not 1: the request is refused before anything is drawn, as the reader could not
    // have judged the label.
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_NE(unreadable.err.find("--verify cannot check '1234'"), std::string::npos) << unreadable.err;
    EXPECT_NE(unreadable.err.find("nothing was drawn"), std::string::npos) << unreadable.err;
    EXPECT_FALSE(fs::exists(at("short.png")));
}

TEST_F(CliRunTest, TextPlaceholderIsWhatTheSymbolEncodes) {
    struct Case {
        std::string symbology;
        std::string text;
        std::set<std::string> files;
    };
    // Code 39 draws capitals, and a text without a number at its end gets one appended for the
    // second label. Interleaved 2 of 5 needs an even count of digits, so 12345 becomes 012345. The
    // UPC-A and EAN-13 names leave out the check digit, so the series counts 400638133393,
    // 400638133394 and not the 13-digit number.
    const std::vector<Case> cases = {
        {"code39", "abc", {"ABC.png", "ABC1.png"}},
        {"itf", "12345", {"012345.png", "012346.png"}},
        {"upca", "03600029145", {"03600029145.png", "03600029146.png"}},
        {"ean13", "4006381333931", {"400638133393.png", "400638133394.png"}},
    };
    for (const Case& named : cases) {
        SCOPED_TRACE(named.symbology);
        const std::string folder = at(named.symbology);
        const auto run = tool({"-s", named.symbology, "-t", named.text, "--count", "2", "-o", folder + "/{text}.png"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(entriesOf(folder), named.files);
    }
}

TEST_F(CliRunTest, ExistingFilesAreNamedInTheirFolderOrSkipped) {
    const std::vector<std::string> series = {"-s", "ean8", "-t", "5512345", "--count", "10", "-o", at("ser/{index}.png")};
    ASSERT_EQ(tool(series).exitCode, 0);
    const auto again = tool(series);
    // Without --force or --skip-existing a second run may not touch the first one's files.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already exists (--force replaces it); 0 files written to " + at("ser")),
              std::string::npos)
        << again.err;

    const std::string kept = fileBytes(at("ser/3.png"));
    for (const std::string name : {"0.png", "5.png", "9.png"}) {
        fs::remove(at("ser/" + name));
    }
    std::vector<std::string> resumed = series;
    resumed.push_back("--skip-existing");
    const auto resume = tool(resumed);
    ASSERT_EQ(resume.exitCode, 0) << resume.err;
    EXPECT_NE(resume.err.find("3 files written to " + at("ser") + ", 7 skipped as already there"), std::string::npos)
        << resume.err;
    EXPECT_EQ(entriesOf(at("ser")).size(), 10u);
    // Index 9 is still the tenth number, 5512345 + 9 = 5512354, with check digit 9; numbering by
    // files written would give 5512347.
    EXPECT_EQ(decodeWithZxing(at("ser/9.png")), (DecodedSymbol{"EAN-8", "55123549"}));
    EXPECT_EQ(fileBytes(at("ser/3.png")), kept);
}

TEST_F(CliRunTest, MonochromeTextMakesATwoColourFile) {
    ASSERT_EQ(tool({"-s", "ean13", "-t", "400638133390", "-o", at("grey.png")}).exitCode, 0);
    ASSERT_EQ(tool({"-s", "ean13", "-t", "400638133390", "--mono", "-o", at("mono.png")}).exitCode, 0);
    const std::string grey = fileBytes(at("grey.png"));
    const std::string mono = fileBytes(at("mono.png"));
    // Guards the reads at offsets 24 and 25. In a PNG file 8 bytes of signature, 8 of chunk length
    // and type and 8 of width and height come before the bit depth.
    ASSERT_GT(mono.size(), 26u);
    // IHDR: bit depth, then colour type (3: palette).
    EXPECT_EQ(mono[24], 1) << "one bit a pixel";
    EXPECT_EQ(mono[25], 3);
    EXPECT_EQ(grey[24], 4) << "sixteen grey levels of anti-aliased text";
    EXPECT_LT(mono.size(), grey.size());
    const auto image = readPng(at("mono.png"));
    ASSERT_TRUE(image);
    std::set<std::uint32_t> colours;
    for (std::uint32_t y = 0; y < image->height; ++y) {
        for (std::uint32_t x = 0; x < image->width; ++x) {
            colours.insert(image->pixel(x, y));
        }
    }
    // Colours are red, green, blue, alpha, so these are opaque black and opaque white; one grey
    // pixel would add a third.
    EXPECT_EQ(colours, (std::set<std::uint32_t>{0x000000FF, 0xFFFFFFFF}));
    EXPECT_EQ(decodeWithZxing(at("mono.png")), (DecodedSymbol{"EAN-13", "4006381333900"}));
}

}  // namespace
}  // namespace barcode::testing
