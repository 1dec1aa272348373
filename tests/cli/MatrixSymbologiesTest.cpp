// Data Matrix, GS1 DataMatrix, PDF417 and QR Code's options through the tool, as a user
// runs it: the symbols it writes read back in the readers here as what was typed.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// Takes the arguments by value because the tool's path is put in front of them; callers pass only
// what follows the program name.
CommandResult render(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BARCODE_RENDER_TOOL);
    return runCommand(arguments);
}

// What the zxing-cpp reader reports of the first symbol it finds: its bytes as the
// symbol holds them, and the symbology identifier (]d2 for GS1 DataMatrix).
struct ZxingReport {
    std::string format;
    std::string bytes;
    std::string identifier;
};

// The line must begin with label. The padding after it is skipped, so "Format:   PDF417" gives
// "PDF417", and a line with nothing but spaces after the label gives an empty string.
std::string afterLabel(const std::string& line, std::string_view label) {
    const std::size_t start = line.find_first_not_of(' ', label.size());
    return start == std::string::npos ? std::string() : line.substr(start);
}

// Reads hexadecimal numbers separated by white space, one byte each, and stops at the first word
// that is not one: "41 1D" gives 'A' and the GS1 separator 0x1D.
std::string bytesOfHex(const std::string& hex) {
    std::istringstream in(hex);
    std::string bytes;
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Gives nullopt both when the reader fails and when it succeeds without printing a Bytes line.
std::optional<ZxingReport> readWithZxing(const fs::path& png) {
    const CommandResult run = runCommand({"ZXingReader", png.string()});
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    std::optional<ZxingReport> report;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Bytes:")) {
            // The report comes into being at the Bytes line, so Format and Identifier lines are
            // taken only after one has been seen.
            report.emplace().bytes = bytesOfHex(afterLabel(line, "Bytes:"));
        } else if (report && line.starts_with("Format:")) {
            report->format = afterLabel(line, "Format:");
        } else if (report && line.starts_with("Identifier:")) {
            report->identifier = afterLabel(line, "Identifier:");
        }
    }
    return report;
}

// A vector document as pixels at 300 dpi, by the rasteriser each format has on Debian.
std::vector<std::string> rasteriser(const std::string& format, const fs::path& in, const fs::path& out) {
    if (format == "svg") {
        // The white background matters because an SVG without one of its own would be rasterised
        // with transparent light modules.
        return {"rsvg-convert", "--dpi-x", "300", "--dpi-y", "300", "-b", "white", in, "-o", out};
    }
    // pdftoppm takes a name without its extension and adds .png itself, and -singlefile keeps it
    // from adding a page number, so the result lands exactly at out.
    return {"pdftoppm", "-r", "300", "-png", "-singlefile", in, out.parent_path() / out.stem()};
}

// One symbol to draw and what the reader must say of it. An empty identifier means that the
// identifier is not compared.
struct MatrixCase {
    std::string symbology;
    std::string text;
    std::string bytes;  // what the reader reports
    std::string format;
    std::string identifier;
};

// The parentheses only mark the AIs for the person typing; they are not part of the encoded data,
// as gs1Bytes shows.
const std::string gs1Text = "(01)09506000134352(17)261231(10)ABC123(21)XYZ";
// FNC1 after the lot, whose length varies; none after the last element.
const std::string gs1Bytes = std::string("01095060001343521726123110ABC123") + '\x1d' + "21XYZ";

// The list is built on the first call, made from a test body, when gs1Text and gs1Bytes that it
// copies are already initialised.
const std::vector<MatrixCase>& matrixCases() {
    static const std::vector<MatrixCase> cases = {
        {"datamatrix", "Data Matrix 0123456789", "Data Matrix 0123456789", "DataMatrix", "]d1"},
        {"gs1-datamatrix", gs1Text, gs1Bytes, "DataMatrix", "]d2"},
        {"pdf417", "PDF417 shipping label 4711", "PDF417 shipping label 4711", "PDF417", ""},
    };
    return cases;
}

void expectReads(const fs::path& png, const MatrixCase& expected) {
    const std::optional<ZxingReport> report = readWithZxing(png);
    // ASSERT leaves only this helper, so after a symbol that cannot be read the calling test goes
    // on with its next format or sample.
    ASSERT_TRUE(report) << "zxing-cpp finds no symbol in " << png;
    EXPECT_EQ(report->format, expected.format);
    EXPECT_EQ(report->bytes, expected.bytes);
    if (!expected.identifier.empty()) {
        EXPECT_EQ(report->identifier, expected.identifier);
    }
}

TEST(MatrixSymbologies, PngSvgAndPdfReadBackAsTyped) {
    const ScratchDirectory folder;
    for (const MatrixCase& sample : matrixCases()) {
        SCOPED_TRACE(sample.symbology);
        const fs::path png = folder / (sample.symbology + ".png");
        CommandResult run = render({"-s", sample.symbology, "-t", sample.text, "--verify", "-o", png});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectReads(png, sample);
        for (const std::string format : {"svg", "pdf"}) {
            SCOPED_TRACE(format);
            const fs::path document = folder / (sample.symbology + "." + format);
            // At the rasteriser's 300 dpi, 0.33 mm is about 3.9 pixels, so module edges do not
            // fall on whole pixels and the reader has to cope with that.
            run = render({"-s", sample.symbology, "-t", sample.text, "--xdim", "0.33mm", "-o", document});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // The format goes into the name so that the rasterised image does not replace the PNG
            // the tool drew directly.
            const fs::path rasterised = folder / (sample.symbology + "-" + format + ".png");
            const CommandResult converted = runCommand(rasteriser(format, document, rasterised));
            ASSERT_EQ(converted.exitCode, 0) << converted.err;
            expectReads(rasterised, sample);
        }
    }
}

TEST(MatrixSymbologies, DataMatrixReadsInDmtxread) {
    const ScratchDirectory folder;
    const fs::path png = folder / "dm.png";
    ASSERT_EQ(render({"-s", "datamatrix", "-t", "Data Matrix 0123456789", "-o", png}).exitCode, 0);
    // -N1 ends the scan after the first symbol. The output is compared whole, so a second message
    // or a trailing newline would fail.
    const CommandResult read = runCommand({"dmtxread", "-N1", png.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "Data Matrix 0123456789");
}

// Modules are whole square pixels inside the symbology's own quiet zone: Data Matrix
// 1 module, PDF417 2, its rows 3 modules tall.
TEST(MatrixSymbologies, PrintSizeGivesWholePixelModulesAndTheQuietZone) {
    struct SizeCase {
        std::vector<std::string> arguments;
        PngHeader size;
    };
    // Expected sizes are width first, while --dm-size gives rows first: 8x18 with one quiet module
    // on each side is (18 + 2) * 4 = 80 pixels wide and (8 + 2) * 4 = 40 high. Cases without
    // --xdim expect 4 pixels a module.
    const std::vector<SizeCase> cases = {
        // 10 x 10 symbol, 6 px a module at 0.5 mm and 300 dpi.
        {{"-s", "datamatrix", "-t", "123", "--xdim", "0.5mm", "--dpi", "300"}, {(10 + 2) * 6, (10 + 2) * 6}},
        {{"-s", "datamatrix", "-t", "123", "--dm-size", "8x18"}, {(18 + 2) * 4, (8 + 2) * 4}},
        {{"-s", "datamatrix", "-t", "Hello", "--dm-shape", "rectangle"}, {(18 + 2) * 4, (8 + 2) * 4}},
        {{"-s", "datamatrix", "-t", "Hello", "--dm-size", "16x16"}, {(16 + 2) * 4, (16 + 2) * 4}},
    };
    const ScratchDirectory folder;
    for (const SizeCase& sample : cases) {
        std::vector<std::string> arguments = sample.arguments;
        const fs::path png = folder / "size.png";
        arguments.insert(arguments.end(), {"--force", "-o", png.string()});
        const CommandResult run = render(arguments);
        // All cases draw to the same file, so a failed run must end the test here; otherwise the
        // header read next could be the previous case's.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Elements 3 and 4 are the text and the first size option, which tell the cases apart;
        // every case must have at least five arguments.
        EXPECT_EQ(readPngHeader(png), sample.size) << arguments[3] << " " << arguments[4];
    }
    const fs::path pdf417 = folder / "pdf417.png";
    ASSERT_EQ(render({"-s", "pdf417", "-t", "PDF417", "--xdim", "0.5mm", "--dpi", "300", "-o", pdf417}).exitCode, 0);
    const std::optional<Png> image = readPng(pdf417);
    ASSERT_TRUE(image);
    // 2 quiet modules of 6 px, then the start pattern's 8 dark modules, on every row.
    EXPECT_EQ(image->width % 6, 0u);
    EXPECT_EQ(image->height % 6, 0u);
    // The mask drops the lowest byte of the pixel, so only the upper three are compared: all FF is
    // white, all 0 is black. Column 11 is the last of the 2 * 6 = 12 quiet pixels, and row 12 is
    // the first row of the symbol.
    EXPECT_EQ(image->pixel(11, 12) & 0xFFFFFF00u, 0xFFFFFF00u);
    EXPECT_EQ(image->pixel(12, 12) & 0xFFFFFF00u, 0u);
    // The start pattern's dark run covers columns 12 to 12 + 48 - 1 = 59, and column 60 must be
    // light again. With 12 quiet pixel rows at the bottom, height - 13 is the last row of the
    // symbol, so the two ends of the pattern are checked on different rows.
    EXPECT_EQ(image->pixel(12 + 8 * 6 - 1, image->height - 13) & 0xFFFFFF00u, 0u);
    EXPECT_EQ(image->pixel(12 + 8 * 6, image->height - 13) & 0xFFFFFF00u, 0xFFFFFF00u);
}

// GS1 element strings are checked as GS1-128 checks them, the problem named with its AI,
// position and rule, and nothing is written; a matrix symbol has no 48-character limit.
TEST(MatrixSymbologies, Gs1DataMatrixRefusesBadElementStrings) {
    struct Gs1Case {
        std::string text;
        std::string sentence;
    };
    // Each sentence is only part of the message. Positions count the typed characters from 1,
    // parentheses included: in the third text "(01)" takes 4 and the digits 13, so the 'A' is at
    // 18.
    const std::vector<Gs1Case> cases = {
        {"(23)12", "(23) is not a known AI"},
        {"(01)0950600013435", "(01) 13 characters, expected 14 (N14)"},
        {"(01)0950600013435A", "(01) 'A' at position 18 is not a digit"},
        {"(01)09506000134353", "(01) check digit 3 does not match, expected 2"},
        {"(01)09506000134352(17)261232", "(17) 261232: day 32 of December"},
        {"(02)09506000134352", "(02) needs (37) in the same data"},
        {"01095060001343521", "expected ( at position 1, found 0"},
    };
    const ScratchDirectory folder;
    const fs::path png = folder / "gs1.png";
    for (const Gs1Case& sample : cases) {
        SCOPED_TRACE(sample.text);
        // The same text goes through --check first and then through drawing, and both must refuse
        // it with the same sentence.
        const CommandResult checked = render({"--check", "-s", "gs1-datamatrix", "-t", sample.text});
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_NE(checked.err.find(sample.sentence), std::string::npos) << checked.err;
        const CommandResult drawn = render({"-s", "gs1-datamatrix", "-t", sample.text, "-o", png});
        EXPECT_EQ(drawn.exitCode, 1);
        EXPECT_NE(drawn.err.find(sample.sentence), std::string::npos) << drawn.err;
        // No case may create the file, so one path serves them all: if it exists, a refused text
        // was drawn.
        EXPECT_FALSE(fs::exists(png));
    }
    // Without parentheses this is 16 + 22 + 22 + 8 = 68 characters, well past 48. The two
    // 20-character values are of variable length and neither comes last, so each needs a separator
    // after it.
    const std::string longText = "(01)09506000134352(21)ABCDEFGHIJKLMNOPQRST(10)ABCDEFGHIJKLMNOPQRST(17)261231";
    ASSERT_EQ(render({"-s", "gs1-datamatrix", "-t", longText, "-o", png}).exitCode, 0);
    const std::optional<ZxingReport> report = readWithZxing(png);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->identifier, "]d2");
    // No separator follows the (01) element, whose length is fixed, nor the closing (17) element.
    EXPECT_EQ(report->bytes, std::string("010950600013435221ABCDEFGHIJKLMNOPQRST") + '\x1d' +
                                 "10ABCDEFGHIJKLMNOPQRST" + '\x1d' + "17261231");
}

// A GS1 element string is judged by one checker whatever symbol carries it: the tool
// words each refusal exactly as for GS1-128, its position included.
TEST(MatrixSymbologies, Gs1DataMatrixRefusesInGs1_128sWords) {
    const std::vector<std::string> texts = {
        "(01)09506000134352(17)261232",
        "(01)09506000134355",
        "(02)09506000134352",
        "(89)123",
    };
    const ScratchDirectory folder;
    const fs::path png = folder / "refused.png";
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const bool check : {true, false}) {
            // Both symbologies go through the same lambda, so that they differ in nothing but the
            // name after -s.
            const auto run = [&](const std::string& symbology) {
                return check ? render({"--check", "-s", symbology, "-t", text})
                             : render({"-s", symbology, "-t", text, "-o", png});
            };
            const CommandResult linear = run("gs1-128");
            const CommandResult matrix = run("gs1-datamatrix");
            EXPECT_EQ(linear.exitCode, 1);
            EXPECT_EQ(matrix.exitCode, 1);
            EXPECT_NE(linear.err.find("position"), std::string::npos) << linear.err;
            // The whole error output is compared, so even a mention of the symbology's own name
            // would make the two differ.
            EXPECT_EQ(matrix.err, linear.err);
            EXPECT_FALSE(fs::exists(png));
        }
    }
}

// A text no symbol of the asked-for kind holds is refused by --check as by drawing.
TEST(MatrixSymbologies, CheckRefusesWhatNoSymbolHolds) {
    // Data Matrix holds 1302 bytes of any value (132 x 132; the 144 x 144 size is not drawn).
    struct CapacityCase {
        // The symbology must be the second argument and the text the last, because the trace
        // message below picks them out by position.
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Pairs on either side of a limit. A 10 x 10 Data Matrix has 3 data codewords and a codeword
    // holds two digits, so "123456" fits and a seventh digit does not. For PDF417, level 8 spends
    // 512 of the 928 codewords on error correction; 500 bytes, at 5 codewords for every 6 bytes,
    // need 83 * 5 + 2 = 417 more, which already makes 929.
    const std::vector<CapacityCase> cases = {
        {{"-s", "datamatrix", "-t", std::string(1303, '\xA7')}, 1},
        {{"-s", "datamatrix", "-t", std::string(1302, '\xA7')}, 0},
        {{"-s", "datamatrix", "--dm-size", "10x10", "-t", "123456"}, 0},
        {{"-s", "datamatrix", "--dm-size", "10x10", "-t", "1234567"}, 1},
        {{"-s", "datamatrix", "--dm-shape", "rectangle", "-t", std::string(100, 'a')}, 1},
        {{"-s", "qr", "-t", std::string(2331, 'x')}, 0},
        {{"-s", "qr", "--ec-level", "H", "-t", std::string(2331, 'x')}, 1},
        {{"-s", "pdf417", "-t", std::string(1000, '\xA7')}, 0},
        {{"-s", "pdf417", "--ec-level", "8", "-t", std::string(500, '\xA7')}, 1},
    };
    const ScratchDirectory folder;
    const fs::path png = folder / "capacity.png";
    for (const CapacityCase& sample : cases) {
        // With only four arguments, element 3 is the text itself, up to 2331 bytes here, so it is
        // left out and only its length is shown.
        SCOPED_TRACE(sample.arguments[1] + " " + sample.arguments[2] + " " +
                     (sample.arguments.size() > 4 ? sample.arguments[3] : std::string()) + ", " +
                     std::to_string(sample.arguments.back().size()) + " bytes");
        std::vector<std::string> check = sample.arguments;
        check.insert(check.begin(), "--check");
        const CommandResult checked = render(check);
        EXPECT_EQ(checked.exitCode, sample.exitCode) << checked.err;
        if (sample.exitCode != 0) {
            // The wording is checked as well as the status, because exit code 1 alone would also
            // fit a refusal for some other reason.
            EXPECT_NE(checked.err.find("symbol holds the text of"), std::string::npos) << checked.err;
        }
        std::vector<std::string> draw = sample.arguments;
        draw.insert(draw.end(), {"--force", "-o", png.string()});
        // Drawing must come to the same verdict as --check, for the texts that fit as well as for
        // those that do not.
        EXPECT_EQ(render(draw).exitCode, sample.exitCode);
    }
}

TEST(MatrixSymbologies, EncodingOptionsBelongToTheirSymbology) {
    struct OptionCase {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Three kinds of mistake: a value no symbology knows, a value that belongs to another
    // symbology, and two options that exclude each other. Level 3 is well formed but PDF417's, so
    // for QR Code it gets a different message from 9, which is nobody's.
    const std::vector<OptionCase> cases = {
        {{"-s", "qr", "--ec-level", "X"}, "malformed error-correction level 'X'"},
        {{"-s", "qr", "--ec-level", "9"}, "malformed error-correction level '9'"},
        {{"-s", "qr", "--ec-level", "3"}, "--ec-level 0 to 8 is PDF417's"},
        {{"-s", "pdf417", "--ec-level", "H"}, "--ec-level L, M, Q or H is QR Code's"},
        {{"-s", "ean13", "--ec-level", "H"}, "--ec-level L, M, Q or H is QR Code's"},
        {{"-s", "qr", "--dm-shape", "square"}, "--dm-shape and --dm-size are for Data Matrix"},
        {{"-s", "datamatrix", "--dm-shape", "round"}, "malformed Data Matrix shape 'round'"},
        {{"-s", "datamatrix", "--dm-size", "16"}, "malformed Data Matrix size '16'"},
        {{"-s", "datamatrix", "--dm-size", "16x16", "--dm-shape", "square"}, "cannot be combined"},
    };
    for (const OptionCase& sample : cases) {
        std::vector<std::string> arguments = sample.arguments;
        // The text and output complete the command line, leaving the option as the thing to object
        // to. For ean13 the text 123 is too short as well, yet the complaint about the option is
        // the one expected.
        arguments.insert(arguments.end(), {"-t", "123", "-o", "unused.png"});
        const CommandResult run = render(arguments);
        // A wrong command line exits with 2, unlike the 1 expected elsewhere here for a text that
        // cannot be encoded.
        EXPECT_EQ(run.exitCode, 2) << arguments[2] << " " << arguments[3];
        EXPECT_NE(run.err.find(sample.message), std::string::npos) << run.err;
    }
}

// Readers show UTF-8 as typed; level H is a larger symbol than level L of the same text.
TEST(MatrixSymbologies, QrCodeUtf8ReadsAsTypedAtEveryLevel) {
    // The umlauts take two bytes each in UTF-8 and the Japanese characters three, so a reader that
    // took the bytes for a single-byte character set would show something else.
    const std::string typed = "Grüße 日本";
    const ScratchDirectory folder;
    // Filled in the order of the loop below: element 0 is level L, element 1 level H.
    std::optional<PngHeader> sizes[2];
    int index = 0;
    for (const std::string level : {"L", "H"}) {
        SCOPED_TRACE(level);
        const fs::path png = folder / (level + ".png");
        const CommandResult run = render({"-s", "qr", "--ec-level", level, "-t", typed, "--verify", "-o", png});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The order of the -S options matters: the first turns every symbology off and the second
        // turns QR Code back on. With --raw the data comes without a type prefix, followed by one
        // newline.
        const CommandResult zbar =
            runCommand({"zbarimg", "--nodbus", "-q", "--raw", "-Sdisable", "-Sqrcode.enable", png.string()});
        EXPECT_EQ(zbar.out, typed + "\n");
        const CommandResult zxing = runCommand({"ZXingReader", "-format", "QRCode", png.string()});
        // The closing quote is part of the search, so a text with anything added at its end would
        // not match.
        EXPECT_NE(zxing.out.find("Text:       \"" + typed + "\""), std::string::npos) << zxing.out;
        sizes[index++] = readPngHeader(png);
    }
    // Both headers must have been read before the comparison dereferences them.
    ASSERT_TRUE(sizes[0] && sizes[1]);
    // Neither run sets a module size, so the wider image is the one with more modules: level H
    // adds more error correction to the same data.
    EXPECT_LT(sizes[0]->width, sizes[1]->width);
}

// A series counts on in the text's trailing digits, each label its own symbol.
TEST(MatrixSymbologies, SeriesOfDataMatrixLabels) {
    const ScratchDirectory folder;
    // {text} in the output name becomes each label's own text, so the three files can be found by
    // name. Starting at 0998 makes the count carry into the fourth digit, with the leading zero
    // kept until then.
    const CommandResult run =
        render({"-s", "datamatrix", "-t", "LOT-0998", "--count", "3", "--verify", "-o", (folder / "{text}.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string text : {"LOT-0998", "LOT-0999", "LOT-1000"}) {
        const std::optional<ZxingReport> report = readWithZxing(folder / (text + ".png"));
        ASSERT_TRUE(report) << text;
        EXPECT_EQ(report->bytes, text);
    }
}

// A batch of GS1 element strings: every line is checked before the first file is
// written, and each good one reads back with its own data.
TEST(MatrixSymbologies, BatchOfGs1DataMatrixLabels) {
    const ScratchDirectory folder;
    const fs::path lines = folder / "batch.txt";
    // Each line holds the element string, a comma and the name that replaces {name} in the output
    // path.
    writeFile(lines, "(01)09506000134352(21)A1,first\n(01)09506000134352(21)A2,second\n");
    CommandResult run =
        render({"-s", "gs1-datamatrix", "--batch", lines.string(), "-o", (folder / "{name}.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string name : {"first", "second"}) {
        const std::optional<ZxingReport> report = readWithZxing(folder / (name + ".png"));
        ASSERT_TRUE(report) << name;
        EXPECT_EQ(report->identifier, "]d2");
        // No separator is expected: (01) has a fixed length and (21) comes last.
        EXPECT_EQ(report->bytes, std::string("0109506000134352") + "21A" + (name == "first" ? "1" : "2"));
    }
    // The bad line stands after the good one on purpose. A tool that checked and drew line by line
    // would have written third.png before it met the wrong check digit.
    writeFile(lines, "(01)09506000134352(21)A3,third\n(01)09506000134353,bad\n");
    run = render({"-s", "gs1-datamatrix", "--batch", lines.string(), "-o", (folder / "{name}.png").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("(01) check digit 3 does not match, expected 2"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "third.png"));
}

}  // namespace
}  // namespace barcode::testing
