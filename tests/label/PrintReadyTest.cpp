// The tool's print-ready output, judged from the files it writes: quiet zones measured
// in pixels, module widths in every format, what two decoders read, complete GTINs and
// the warnings of texts readers refuse.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Symbology.h"
#include "catalogue/SymbologyRecord.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"
#include "fixtures/VectorFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// Runs the command line tool as a separate process and judges it by its exit code, its messages
// and the files it leaves. The fixture's render puts the tool's path before the arguments; the PNG
// helpers then turn a file into grey pixels, dark runs and a stated resolution, while two decoders
// read the symbol back. The table from samples() feeds the tests that go through the symbologies,
// and vector documents are rasterised first so that the same decoders can read them. A run has to
// be checked before its file is read, as the later checks rely on that file.
const std::string tool = BARCODE_RENDER_TOOL;

// Grey levels, one byte a pixel, as libpng's simplified reader composes them on white.
struct GreyImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Row after row without padding, so pixel (x, y) is at y * width + x.
    std::vector<std::uint8_t> pixels;

    // Does no range check: x must be below width and y below height.
    [[nodiscard]] bool dark(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x] < 128; }

    // The dark runs of row y as [begin, end) columns.
    [[nodiscard]] std::vector<std::pair<std::uint32_t, std::uint32_t>> darkRuns(std::uint32_t y) const {
        // Runs come out from left to right, so front() is the first bar and back() the last. Dark
        // columns 2, 3, 4 and 7 give [2, 5) and [7, 8); a row without dark pixels gives an empty
        // list.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
        for (std::uint32_t x = 0; x < width; ++x) {
            // A run begins at a dark pixel with a light one on its left. Testing x == 0 first
            // keeps the unsigned x - 1 from wrapping at the left border.
            if (dark(x, y) && (x == 0 || !dark(x - 1, y))) {
                runs.emplace_back(x, x + 1);
            } else if (dark(x, y)) {
                runs.back().second = x + 1;
            }
        }
        return runs;
    }
};

// Gives nullopt when libpng rejects the bytes, at the header or later in the pixel data, so a test
// can assert that the file is a readable PNG.
std::optional<GreyImage> readGrey(const fs::path& path) {
    // libpng reads from this buffer without copying it, so the string has to live until
    // png_image_finish_read is done.
    const std::string bytes = fileBytes(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    // Has to be set between the two libpng calls: the first fills in the file's own format, and
    // PNG_IMAGE_SIZE works out the buffer from whatever format stands here.
    image.format = PNG_FORMAT_GRAY;
    GreyImage grey{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    png_color background{255, 255, 255};
    // A row stride of 0 asks for rows packed without gaps, which is what the index in dark()
    // counts on.
    if (png_image_finish_read(&image, &background, grey.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return grey;
}

// Reads the four bytes from at onwards, highest first, as PNG stores its integers: 00 00 2E 23
// gives 11811. The caller makes sure that at + 4 lies within the string.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the cast a byte of 0x80 or more would be negative where char is signed, and its
        // sign bits would overwrite the bytes already gathered.
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

// Pixels per unit along each axis, as the pHYs chunk stores them.
struct PhysicalSize {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    int unit = 0;  // 1: metres

    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

// The pHYs chunk, read from the chunk list itself.
std::optional<PhysicalSize> physicalSize(const fs::path& png) {
    const std::string bytes = fileBytes(png);
    // The chunks start after the 8-byte signature. The condition guarantees that a chunk's length
    // and type, 8 bytes together, can be read.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = bigEndian(bytes, at);
        // The data is 9 bytes: two 4-byte densities and the unit. It starts 8 bytes into the
        // chunk, hence the end at 17.
        if (bytes.compare(at + 4, 4, "pHYs") == 0 && length == 9 && at + 17 <= bytes.size()) {
            return PhysicalSize{bigEndian(bytes, at + 8), bigEndian(bytes, at + 12),
                                static_cast<std::uint8_t>(bytes[at + 16])};
        }
        // Length, type and checksum take 4 bytes each on top of the data: a pHYs chunk is 21 bytes
        // long. The length is widened first, so that with a 64-bit size_t a huge value cannot wrap
        // and send the loop backwards.
        at += 12 + std::size_t{length};
    }
    return std::nullopt;
}

// One text for one symbology. The name serves both as the argument of -s and as the stem of the
// files written.
struct Sample {
    Symbology symbology;
    std::string name;
    std::string text;
    std::vector<std::string> reads;  // what a decoder may report; empty: no decoder reads it
};

// Symbology 7 draws nothing; neither decoder reads Code 11 or MSI.
const std::vector<Sample>& samples() {
    // Several readings are listed where decoders differ in form. A UPC-A number may come back as
    // an EAN-13 with a leading 0. UPC-E may be expanded: in 0425261 the last digit 1 stands for
    // manufacturer 42100 and product 00526, giving 042100005264 with its check digit 4. Codabar
    // may lose its start and stop letters.
    static const std::vector<Sample> all = {
        {Symbology::UpcA, "upca", "03600029145", {"036000291452", "0036000291452"}},
        {Symbology::UpcE, "upce", "0425261", {"04252614", "042100005264"}},
        {Symbology::Ean13, "ean13", "400638133393", {"4006381333931"}},
        {Symbology::Ean8, "ean8", "9638507", {"96385074"}},
        {Symbology::Interleaved2of5, "itf", "1234567890", {"1234567890"}},
        {Symbology::Code39, "code39", "CODE 39", {"CODE 39"}},
        {Symbology::PrefixedEan13, "ean13-prefixed", "201234567890", {"2012345678903"}},
        {Symbology::Symbology8, "code11", "0123-4567", {}},
        {Symbology::Symbology9, "codabar", "A40156B", {"A40156B", "40156"}},
        {Symbology::Symbology10, "msi", "80523", {}},
    };
    return all;
}

// Passes when the decoded text is one of the sample's readings; the format is shown on failure but
// not compared. The fatal assertion leaves only this function, so the calling test carries on with
// its next check.
void expectReads(const std::optional<DecodedSymbol>& decoded, const Sample& sample, std::string_view decoder) {
    if (sample.reads.empty()) {
        return;
    }
    ASSERT_TRUE(decoded.has_value()) << decoder << " read nothing";
    EXPECT_NE(std::find(sample.reads.begin(), sample.reads.end(), decoded->text), sample.reads.end())
        << decoder << " read " << decoded->format << " '" << decoded->text << "'";
}

// GoogleTest builds a new fixture for each test, so folder_ is not shared between tests. Within a
// test, files of the same name are overwritten or have to be removed.
class PrintReadyTest : public ::testing::Test {
protected:
    // Takes the list by value because the tool's path is inserted at its front. Paths can stand
    // among the arguments since std::filesystem::path converts to its native string, which is
    // std::string on POSIX systems.
    CommandResult render(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), tool);
        return runCommand(arguments);
    }

    ScratchDirectory folder_;
};

// The bars' row: below the top tenth the bars start, above the digits.
std::uint32_t barRow(const GreyImage& image) { return image.height / 4; }

TEST_F(PrintReadyTest, QuietZonesMeasuredInPixelsAreTheRecordsInModules) {
    constexpr std::uint32_t moduleWidth = 3;  // the default size
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const fs::path png = folder_ / (sample.name + ".png");
        const CommandResult run = render({"-s", sample.name, "-t", sample.text, "-o", png});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto image = readGrey(png);
        ASSERT_TRUE(image);
        const auto runs = image->darkRuns(barRow(*image));
        ASSERT_FALSE(runs.empty());
        const QuietZones zones = symbologyRecord(sample.symbology).quietZones;
        // Columns count from 0, so the column of the first bar is the number of light pixels
        // before it.
        EXPECT_EQ(runs.front().first, zones.left * moduleWidth);
        // The end of a run is exclusive, so the difference is exactly the number of light columns
        // after the last bar.
        EXPECT_EQ(image->width - runs.back().second, zones.right * moduleWidth);
    }
}

TEST_F(PrintReadyTest, QuietZoneOptionAndMarginAddUp) {
    const fs::path png = folder_ / "e.png";
    const CommandResult run =
        render({"-s", "ean13", "-t", "400638133393", "--quiet-zone", "15", "--margin", "5", "-o", png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto image = readGrey(png);
    ASSERT_TRUE(image);
    const auto runs = image->darkRuns(barRow(*image));
    ASSERT_FALSE(runs.empty());
    // The margin is in pixels and the quiet zone in modules of 3 pixels: 5 + 45 = 50 on either
    // side.
    EXPECT_EQ(runs.front().first, 5u + 15u * 3u);
    EXPECT_EQ(image->width - runs.back().second, 5u + 15u * 3u);
    // The margin counts above and below, 10 pixels together; the quiet zone adds nothing to the
    // height.
    EXPECT_EQ(image->height, 76u * 3u + 10u);
}

TEST_F(PrintReadyTest, PngAtAnXDimensionHasWholeModulesAndStatesItsResolution) {
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const fs::path png = folder_ / (sample.name + ".png");
        const CommandResult run =
            render({"-s", sample.name, "-t", sample.text, "--xdim", "0.33mm", "--dpi", "300", "-o", png});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // 0.33 mm at 300 dpi is 3.9 pixels. A PNG takes whole pixels, so the module becomes 4 and
        // the message states the width drawn, 4 / 300 in or 0.339 mm, not the one asked for.
        EXPECT_NE(run.err.find("X-dimension 0.339 mm (4 px at 300 dpi)"), std::string::npos) << run.err;
        // 300 dpi is 300 / 0.0254 = 11811 pixels per metre, rounded.
        EXPECT_EQ(physicalSize(png), (PhysicalSize{11811, 11811, 1}));
        const auto image = readGrey(png);
        ASSERT_TRUE(image);
        const auto runs = image->darkRuns(barRow(*image));
        ASSERT_FALSE(runs.empty());
        std::uint32_t narrowest = image->width;
        for (const auto& [begin, end] : runs) {
            narrowest = std::min(narrowest, end - begin);
            // Offsets are taken from the first bar, so the check does not depend on the width of
            // the quiet zone.
            EXPECT_EQ((begin - runs.front().first) % 4, 0u) << "a bar off the module grid at " << begin;
        }
        // The grid check alone would also pass with bars of 8 pixels throughout; this one makes
        // the module itself 4.
        EXPECT_EQ(narrowest, 4u);
        expectReads(decodeWithZbar(png), sample, "zbar");
        expectReads(decodeWithZxing(png), sample, "zxing-cpp");
    }
}

// A vector document as pixels, by the rasteriser each format has on Debian.
std::vector<std::string> rasteriser(const std::string& format, const fs::path& in, const fs::path& out) {
    if (format == "svg") {
        return {"rsvg-convert", "--dpi-x", "300", "--dpi-y", "300", "-b", "white", in, "-o", out};
    }
    if (format == "pdf") {
        // pdftoppm adds ".png" to the name it is given, so it gets the output path without its
        // ending. With -singlefile it adds no page number either, and the file ends up at out.
        return {"pdftoppm", "-r", "300", "-png", "-singlefile", in, out.parent_path() / out.stem()};
    }
    // Any format other than svg and pdf comes here. -dEPSCrop cuts the page to the document's
    // bounding box; otherwise the image would be a whole page of the default size.
    return {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r300", "-dEPSCrop",
            "-sOutputFile=" + out.string(), in};
}

// Vector output keeps the X dimension asked for, 0.330 mm, where a PNG at the same 300 dpi rounds
// to 0.339 mm.
TEST_F(PrintReadyTest, VectorDocumentsDecodeAndDrawOneModuleOneXDimension) {
    for (const std::string format : {"svg", "pdf", "eps"}) {
        for (const Sample& sample : samples()) {
            SCOPED_TRACE(format + " " + sample.name);
            const fs::path document = folder_ / (sample.name + "." + format);
            const CommandResult run =
                render({"-s", sample.name, "-t", sample.text, "--xdim", "0.33mm", "--dpi", "300", "-o", document});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.err.find("X-dimension 0.330 mm"), std::string::npos) << run.err;
            // The format is part of the name, so the three rasterised images of a sample do not
            // overwrite one another.
            const fs::path png = folder_ / (sample.name + "-" + format + ".png");
            const CommandResult rasterised = runCommand(rasteriser(format, document, png));
            ASSERT_EQ(rasterised.exitCode, 0) << rasterised.err;
            expectReads(decodeWithZbar(png), sample, "zbar");
            expectReads(decodeWithZxing(png), sample, "zxing-cpp");
            // EPS is judged by its message and the decoders alone; the shapes are measured in SVG
            // and PDF.
            if (format == "eps") {
                continue;
            }
            const std::string bytes = readWholeFile(document);
            const auto shapes = format == "svg" ? svgShapes(bytes) : pdfShapes(bytes);
            ASSERT_TRUE(shapes);
            const ModuleGrid grid = moduleGrid(shapes->boxes, 0x000000, 0.33);
            // Makes sure enough bars were found for the two measurements below to mean something.
            EXPECT_GT(grid.bars, 10);
            // The tolerance of 0.001 mm is well below the 0.009 mm by which a module rounded to 4
            // pixels would be off.
            EXPECT_NEAR(grid.narrowest, 0.33, 0.001);
            EXPECT_LT(grid.worstDeviation, 0.001);
        }
    }
}

TEST_F(PrintReadyTest, VectorSeriesAndVectorsOnStandardOutput) {
    // The number grows by one for each file and keeps its leading zeros. The ending in capitals
    // still selects PDF, and the test does not create the folder "s" itself.
    CommandResult run = render({"-s", "itf", "-t", "000123", "--count", "3", "-o",
                                (folder_ / "s" / "{text}.PDF").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string text : {"000123", "000124", "000125"}) {
        EXPECT_EQ(readWholeFile(folder_ / "s" / (text + ".PDF")).substr(0, 5), "%PDF-") << text;
    }
    // A "-" sends the document to standard output. It has no ending to tell the format by, so
    // --format names it.
    run = render({"-s", "code39", "-t", "A1", "--format", "svg", "-o", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The document has to begin at the very first byte; the tool's messages are looked for on
    // standard error instead.
    EXPECT_TRUE(run.out.starts_with("<?xml")) << run.out.substr(0, 40);
    // Without --xdim a pixel is 1/96 in: three pixels a module are 0.794 mm.
    EXPECT_NE(run.err.find("X-dimension 0.794 mm"), std::string::npos) << run.err;
    const auto shapes = svgShapes(run.out);
    ASSERT_TRUE(shapes);
    EXPECT_NEAR(moduleGrid(shapes->boxes, 0x000000, 3 * 25.4 / 96).narrowest, 3 * 25.4 / 96, 0.001);
}

// The percentage is the width drawn over the nominal 0.33 mm: 4 pixels at 300 dpi are 0.339 mm, or
// 103 %, though exactly 0.33 mm was asked for. The cases lie on both sides of the 80 to 200 % that
// GS1 allows. A warning leaves the exit code at 0.
TEST_F(PrintReadyTest, MagnificationOfEanUpcAgainstTheNominalXDimension) {
    struct Case {
        std::string symbology;
        std::string xDimension;
        std::string reported;  // a part of standard error
        bool warned;
    };
    const std::vector<Case> cases = {
        {"ean13", "0.33mm", "magnification 103 %", false},  // 4 px at 300 dpi: 0.339 mm
        {"ean13", "0.25mm", "magnification 77 %", true},    // 3 px: 0.254 mm
        {"upca", "0.6mm", "magnification 180 %", false},    // 7 px: 0.593 mm
        {"upca", "0.8mm", "magnification 231 %", true},     // 9 px: 0.762 mm
        {"code39", "0.25mm", "X-dimension 0.254 mm (3 px at 300 dpi)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbology + " " + c.xDimension);
        const CommandResult run = render({"-s", c.symbology, "-t", c.symbology == "upca" ? "03600029145" : "400638133393",
                                          "--xdim", c.xDimension, "-o", folder_ / "m.png"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(c.reported), std::string::npos) << run.err;
        // Compares presence with expectation, so a warning that appears where none is due fails as
        // well.
        EXPECT_EQ(run.err.find("warning: magnification") != std::string::npos, c.warned) << run.err;
        // Magnification is a notion of EAN and UPC; for Code 39 the word must not appear at all.
        if (c.symbology == "code39") {
            EXPECT_EQ(run.err.find("magnification"), std::string::npos);
        }
    }
}

// The narrowest dark run of any row: one module, in a symbol with modules on their own.
std::uint32_t narrowestDarkRun(const GreyImage& image) {
    // Starts from the full width, which is also the result for an image without dark pixels. Runs
    // are measured along rows only.
    std::uint32_t narrowest = image.width;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (const auto& [begin, end] : image.darkRuns(y)) {
            narrowest = std::min(narrowest, end - begin);
        }
    }
    return narrowest;
}

// A square symbol takes its modules from the shorter side: a height below the width
// the X dimension asks for draws smaller modules, which is warned of but not refused,
// --strict or not, since the symbol reads as it is.
TEST_F(PrintReadyTest, AnXDimensionTheHeightCannotHoldIsWarnedOf) {
    const fs::path png = folder_ / "q.png";
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "--strict" : "");
        std::vector<std::string> arguments = {"-s", "qr", "-t", "hello", "--xdim", "1mm", "--height", "5mm", "-o", png};
        if (strict) {
            arguments.push_back("--strict");
        }
        const CommandResult run = render(arguments);
        // --strict turns some warnings into refusals, but not this one: both rounds must succeed
        // with the same messages.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // 5 mm at 300 dpi are 59 px: 2 px for each of version 1's 21 modules and 8 of quiet zone.
        EXPECT_EQ(run.err,
                  "barcode-render: X-dimension 0.169 mm (2 px at 300 dpi)\n"
                  "barcode-render: warning: X dimension 1.000 mm asked for, drawn at 0.169 mm: the height of 59 px "
                  "holds this square symbol's 29 modules, quiet zone included, at no more than 2 px each\n");
        const auto image = readGrey(png);
        ASSERT_TRUE(image);
        // The image keeps the 59 pixels asked for although the 29 modules fill only 58 of them.
        EXPECT_EQ(image->height, 59u);
        EXPECT_EQ(narrowestDarkRun(*image), 2u);
        EXPECT_EQ(decodeWithZxing(png), (DecodedSymbol{"QRCode", "hello"}));
    }
    // 40 mm are 472 pixels, and 29 modules of 12 pixels need 348. The X dimension now decides the
    // module: 1 mm is 11.8 pixels, drawn as 12. Comparing the whole of standard error shows that
    // no warning is left.
    const CommandResult kept = render({"-s", "qr", "-t", "hello", "--xdim", "1mm", "--height", "40mm", "-o", png});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(kept.err, "barcode-render: X-dimension 1.016 mm (12 px at 300 dpi)\n");
    const auto image = readGrey(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(narrowestDarkRun(*image), 12u);
}

TEST_F(PrintReadyTest, HeightInMillimetresAndTheSizeItCannotBeCombinedWith) {
    const fs::path png = folder_ / "h.png";
    CommandResult run = render({"-s", "ean13", "-t", "400638133393", "--xdim", "0.33mm", "--dpi", "600", "--height",
                                "15mm", "-o", png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto image = readGrey(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->height, 354u);  // 15 mm at 600 dpi
    // 113 modules of 8 pixels, as 0.33 mm at 600 dpi is 7.8 pixels. The 95 modules of an EAN-13
    // with the standard quiet zones of 11 and 7 make the same 113.
    EXPECT_EQ(image->width, (109u + 4u) * 8u);
    EXPECT_EQ(physicalSize(png), (PhysicalSize{23622, 23622, 1}));

    // --size and --xdim both settle the width, so the pair is refused with exit code 2 and nothing
    // is written.
    run = render({"-s", "ean13", "-t", "400638133393", "--size", "300x100", "--xdim", "0.33mm", "-o", folder_ / "x.png"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(fs::exists(folder_ / "x.png"));
    // Without any length in millimetres the PNG states no resolution.
    run = render({"-s", "ean13", "-t", "400638133393", "-o", png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The run has overwritten h.png, so the 23622 of the first run must be gone from it.
    EXPECT_EQ(physicalSize(png), std::nullopt);
}

TEST_F(PrintReadyTest, CompleteGtinsAreTakenWhenTheirCheckDigitIsRight) {
    const fs::path png = folder_ / "g.png";
    // Thirteen digits are the complete number: the twelve data digits used elsewhere, followed by
    // their check digit 1.
    CommandResult run = render({"-s", "ean13", "-t", "4006381333931", "-o", png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(decodeWithZxing(png), (DecodedSymbol{"EAN-13", "4006381333931"}));

    const fs::path wrong = folder_ / "wrong.png";
    run = render({"-s", "ean13", "-t", "4006381333932", "-o", wrong});
    // Exit code 1 stands for a text that is refused, as against 2 for arguments that cannot be
    // used.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("check digit 2 does not match, expected 1"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(wrong));

    // --check only judges the text, so no output file is named.
    run = render({"--check", "-s", "upca", "-t", "036000291452"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = render({"--check", "-s", "upca", "-t", "036000291453"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("check digit 3 does not match, expected 2"), std::string::npos) << run.err;

    // A series starts from the complete number; its files are named by the data.
    run = render({"-s", "ean8", "-t", "96385074", "--count", "2", "-o", (folder_ / "s/{text}.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The check digit 4 is dropped before counting, so the names hold the seven data digits and
    // the next number is 9638508, not 96385075.
    EXPECT_TRUE(fs::exists(folder_ / "s/9638507.png"));
    EXPECT_TRUE(fs::exists(folder_ / "s/9638508.png"));
}

// Each text goes through drawing, checking and a series. Without --strict the warning is printed
// and the exit code stays 0; with it the same text ends in exit code 1.
TEST_F(PrintReadyTest, TextsReadersRefuseAreWarnedOfAndRefusedUnderStrict) {
    struct Case {
        std::string symbology;
        std::string text;
        std::string warning;
    };
    // Code 39 frames its data with '*', so a reader would take one inside as the end; its position
    // counts from 1. UPC-E exists only for number systems 0 and 1.
    const std::vector<Case> cases = {
        {"code39", "AB*CD", "'*' at position 3 is the start/stop character"},
        {"upce", "2425261", "number system 2 has no UPC-E form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path png = folder_ / "w.png";
        CommandResult run = render({"-s", c.symbology, "-t", c.text, "-o", png});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("warning: " + std::string()), std::string::npos);
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        EXPECT_TRUE(fs::exists(png));
        // The file has to go before the strict run below, or its absence afterwards could not be
        // tested.
        fs::remove(png);

        run = render({"-s", c.symbology, "-t", c.text, "--strict", "-o", png});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(png));

        run = render({"--check", "-s", c.symbology, "-t", c.text});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        run = render({"--check", "--strict", "-s", c.symbology, "-t", c.text});
        EXPECT_EQ(run.exitCode, 1);

        // A series has to pass the warning on as well. Its files go into a folder named after the
        // symbology, which keeps the two cases apart.
        run = render({"-s", c.symbology, "-t", c.text, "--count", "2", "-o",
                      (folder_ / c.symbology / "{index}.png").string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
}

TEST_F(PrintReadyTest, VersionHelpAndTheEndOfOptions) {
    CommandResult run = render({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // BARCODE_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time. The whole output is compared, line end included.
    EXPECT_EQ(run.out, "barcode-render " BARCODE_VERSION "\n");

    run = render({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Examples:"), std::string::npos);
    EXPECT_NE(run.out.find("Exit codes:"), std::string::npos);

    const fs::path png = folder_ / "dash.png";
    // After "--" an argument is data even if it starts with a dash. The text is given without -t
    // here, and -A1 must not be taken for an option.
    run = render({"-s", "code39", "-o", png, "--", "-A1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(decodeWithZxing(png), (DecodedSymbol{"Code39", "-A1"}));
}

TEST_F(PrintReadyTest, AnUnknownEndingIsAnErrorNotAPngUnderThatName) {
    CommandResult run = render({"-s", "ean13", "-t", "400638133393", "-o", folder_ / "a.jpg"});
    // The ending does not tell a known format, so the run stops with exit code 2, names the file
    // and writes nothing.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("a.jpg"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder_ / "a.jpg"));

    // An explicit --format settles the question before the ending does: the same name is now
    // accepted, and readGrey shows that the content is a PNG.
    run = render({"-s", "ean13", "-t", "400638133393", "--format", "png", "-o", folder_ / "a.jpg"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(readGrey(folder_ / "a.jpg"));

    // A device takes PNG whatever its name.
    run = render({"-s", "ean13", "-t", "400638133393", "-o", "/dev/null"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// The README's gallery images are the files the tool writes now with the arguments in
// docs/gallery.txt, the ones scripts/render-samples.sh draws them with.
TEST_F(PrintReadyTest, GalleryImagesMatchWhatTheToolDraws) {
    const fs::path docs = fs::path(BARCODE_SOURCE_DIR) / "docs";
    std::ifstream list(docs / "gallery.txt");
    ASSERT_TRUE(list);
    int symbologySamples = 0;  // the samples named after their symbology; add-ons and input forms beside them
    // Each line is a file stem followed by the tool's arguments, separated by tabs so that an
    // argument may contain spaces. Empty lines and lines starting with '#' are skipped.
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // For the last field tab is npos, and substr cuts the overlong count to the rest of
            // the line. Two tabs in a row give an empty argument, which is kept.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        SCOPED_TRACE(fields.front());
        const fs::path drawn = folder_ / (fields.front() + ".png");
        std::vector<std::string> arguments(fields.begin() + 1, fields.end());
        // The list holds no output path; it is added here so that the image lands in the scratch
        // folder and not in docs.
        arguments.insert(arguments.end(), {"-o", drawn.string()});
        const CommandResult run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Bytes, not pixels: the script redraws these files in a checkout, and an image
        // that decodes alike but encodes otherwise would leave it changed.
        const std::string committed = fileBytes(docs / (fields.front() + ".png"));
        // Tells a missing image apart from one that differs, with a message of its own.
        ASSERT_FALSE(committed.empty()) << "docs/" << fields.front() << ".png is missing";
        EXPECT_TRUE(committed == fileBytes(drawn))
            << "docs/" << fields.front() << ".png differs from what the tool writes; run scripts/render-samples.sh";
        symbologySamples += symbologyNamed(fields.front()) ? 1 : 0;
    }
    // Compares the samples drawn with the records that have a short name, so a newly added
    // symbology fails here until gallery.txt has a line named after it. Lines with other names are
    // drawn and compared but not counted.
    EXPECT_EQ(symbologySamples, static_cast<int>(std::count_if(symbologyRecords.begin(), symbologyRecords.end(),
                                                     [](const SymbologyRecord& r) { return !r.shortName.empty(); })))
        << "one sample per symbology with a symbol";
}

}  // namespace
}  // namespace barcode::testing
