/*
 * These tests follow a print size from the text a user types to the pixels that get drawn. Lengths
 * and resolutions are parsed first, then turned into whole pixels, and a SizeRequest built from
 * them is planned into a PlannedDrawing. The quiet zones and the vector request are both derived
 * from such a plan, so the tests plan first and then pass the result on. The remaining tests check
 * the X-dimension report and the command line options that carry these values. Most expected
 * figures rest on two relations: an inch is 25.4 mm, and an EAN-13 or UPC-A drawing is 109 modules
 * wide.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "label/PrintSize.h"
#include "label/SymbolLayout.h"
#include "catalogue/Symbology.h"

namespace barcode::testing {
namespace {

using Unit = Length::Unit;

// Each text goes through both parsers, because they differ on purpose: parsePhysicalLength yields
// only millimetres and refuses pixels, while parseHeight also takes pixels and reads a bare number
// as pixels. So "120" is 120 mm across but 120 pixels up, and "0.33" fails as a height because
// pixels must be whole.
TEST(PrintSizeTest, LengthsInEveryUnitAndWhatIsRefused) {
    struct Case {
        std::string_view text;
        // An empty optional here or in height means that the parser concerned must refuse the
        // text.
        std::optional<double> xDimension;  // millimetres
        std::optional<Length> height;
    };
    // Mils and inches are converted on parsing: 13 * 0.0254 and 0.013 * 25.4 both give 0.3302 mm.
    // The refused rows sit close to the limits: 1000 mm passes and 1000.1 mm does not, and
    // 2147483648 pixels is one more than a signed 32-bit integer holds. Signs, exponents, inner
    // spaces and upper-case units are refused as well.
    const std::vector<Case> cases = {
        {"0.33mm", 0.33, Length{0.33, Unit::Millimetres}},
        {"0.33", 0.33, std::nullopt},  // bare: millimetres across, whole pixels up
        {"13mil", 0.3302, Length{0.3302, Unit::Millimetres}},
        {"0.013in", 0.3302, Length{0.3302, Unit::Millimetres}},
        {"15mm", 15.0, Length{15.0, Unit::Millimetres}},
        {"120px", std::nullopt, Length{120.0, Unit::Pixels}},
        {"120", 120.0, Length{120.0, Unit::Pixels}},
        {".5mm", 0.5, Length{0.5, Unit::Millimetres}},
        {"1000mm", 1000.0, Length{1000.0, Unit::Millimetres}},
        {"1000.1mm", std::nullopt, std::nullopt},
        {"0.0009mm", std::nullopt, std::nullopt},
        {"0mm", std::nullopt, std::nullopt},
        {"0", std::nullopt, std::nullopt},
        {"2147483648px", std::nullopt, std::nullopt},
        {"1.5px", std::nullopt, std::nullopt},
        {"-1mm", std::nullopt, std::nullopt},
        {"1e3mm", std::nullopt, std::nullopt},
        {"1.2.3mm", std::nullopt, std::nullopt},
        {"mm", std::nullopt, std::nullopt},
        {".mm", std::nullopt, std::nullopt},
        {"0.33 mm", std::nullopt, std::nullopt},
        {"0.33MM", std::nullopt, std::nullopt},
        {"0.33cm", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"\xB3mm", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Length> across = parsePhysicalLength(c.text);
        // This has to be an assertion that ends the test: if the parser accepted a text whose row
        // expects a refusal, the lines below would dereference an empty optional.
        ASSERT_EQ(across.has_value(), c.xDimension.has_value());
        if (across) {
            EXPECT_EQ(across->unit, Unit::Millimetres);
            // A tolerance is needed because converted values such as 13 * 0.0254 have no exact
            // binary form.
            EXPECT_NEAR(across->value, *c.xDimension, 1e-9);
        }
        const std::optional<Length> up = parseHeight(c.text);
        ASSERT_EQ(up.has_value(), c.height.has_value());
        if (up) {
            EXPECT_EQ(up->unit, c.height->unit);
            EXPECT_NEAR(up->value, c.height->value, 1e-9);
        }
    }
}

// Both ends of the range are accepted and fractions are allowed, but the number must stand alone,
// so "300dpi" is refused.
TEST(PrintSizeTest, ResolutionsFromOneToOneHundredThousand) {
    EXPECT_EQ(parseDotsPerInch("300"), 300.0);
    EXPECT_EQ(parseDotsPerInch("1"), 1.0);
    EXPECT_EQ(parseDotsPerInch("100000"), 100000.0);
    EXPECT_EQ(parseDotsPerInch("203.2"), 203.2);
    for (const std::string_view bad : {"0", "0.5", "100001", "300dpi", "", "-300"}) {
        EXPECT_EQ(parseDotsPerInch(bad), std::nullopt) << bad;
    }
}

// Millimetres become pixels as value / 25.4 * dotsPerInch, rounded to the nearest whole number. A
// result that would round to 0 is raised to 1, so that a very thin module still has a width.
TEST(PrintSizeTest, WholePixelsRoundToNearestAndNeverVanish) {
    struct Case {
        Length length;
        double dotsPerInch;
        std::optional<std::int32_t> pixels;
    };
    const std::vector<Case> cases = {
        {{0.33, Unit::Millimetres}, 300, 4},     // 3.898
        {{0.33, Unit::Millimetres}, 600, 8},     // 7.795
        {{0.33, Unit::Millimetres}, 203.2, 3},   // 2.64
        {{0.254, Unit::Millimetres}, 300, 3},    // exactly 3
        {{0.27, Unit::Millimetres}, 300, 3},     // 3.189
        {{0.01, Unit::Millimetres}, 300, 1},     // 0.118, raised to 1
        {{15.0, Unit::Millimetres}, 300, 177},   // 177.17
        {{120.0, Unit::Pixels}, 300, 120},       // pixels stay pixels
        {{1000.0, Unit::Millimetres}, 100000, std::nullopt},  // 3.9e6 fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length.value);
        // A row without a pixel count is not compared here; the large conversions are checked
        // after the loop.
        if (c.pixels) {
            EXPECT_EQ(pixelsFor(c.length, c.dotsPerInch), c.pixels);
        }
    }
    // 1000 / 25.4 * 100000 is 3937007.87, which rounds up.
    EXPECT_EQ(pixelsFor({1000.0, Unit::Millimetres}, 100000), 3937008);
    // About 3.9e12 pixels do not fit the 32-bit result, so the conversion reports no value instead
    // of a wrapped one.
    EXPECT_EQ(pixelsFor({1e9, Unit::Millimetres}, 100000), std::nullopt);
}

// The pixels expected are the zone a symbology needs minus the background its drawing already has
// on that side. For EAN-13 that is (11 - 7) * 3 = 12 on the left and (7 - 7) * 3 = 0 on the right.
// For Codabar the 15 spare pixels split into 7 and 8, which leaves 30 - 7 = 23 and 30 - 8 = 22.
TEST(SymbolLayoutTest, QuietZonesCompleteWhatTheDrawingLeaves) {
    struct Case {
        Symbology symbology;
        std::string_view text;
        std::int64_t left;  // pixels beyond the drawing, at 3 pixels a module
        std::int64_t right;
    };
    // EAN/UPC drawings leave 7 modules each side already. The drawings of Code 11 and
    // Codabar are as wide as their minimum, wider than these texts' symbols, which
    // they centre: 2 modules left over for Code 11, 5 for Codabar (7 pixels left, 8
    // right).
    const std::vector<Case> cases = {
        {Symbology::UpcA, "03600029145", 6, 6},   {Symbology::UpcE, "0425261", 6, 0},
        {Symbology::Ean13, "400638133393", 12, 0}, {Symbology::Ean8, "9638507", 0, 0},
        {Symbology::Interleaved2of5, "1234567890", 30, 30}, {Symbology::Code39, "CODE 39", 30, 30},
        {Symbology::PrefixedEan13, "201234567890", 12, 0},  {Symbology::Symbology8, "0123-4567", 27, 27},
        {Symbology::Symbology9, "A40156B", 23, 22},         {Symbology::Symbology10, "80523", 36, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.symbology));
        const auto symbology = static_cast<std::int32_t>(c.symbology);
        const PlannedDrawing plan = planDrawing(symbology, c.text, {});
        // The pixel counts in the table hold only at 3 pixels a module, which is what an empty
        // size request plans.
        ASSERT_EQ(plan.moduleWidth, 3);
        EXPECT_EQ(quietZonePixels(symbology, plan), (QuietZonePixels{c.left, c.right}));
    }
    // Given modules count from the bars too, and never take from the drawing; pixels
    // the drawing leaves over count as drawn background.
    const PlannedDrawing ean13 = planDrawing(2, "400638133393", {});
    // 20 modules asked for, less the 7 already in the drawing, leave 13 * 3 = 39 pixels a side.
    EXPECT_EQ(quietZonePixels(2, ean13, 20), (QuietZonePixels{39, 39}));
    // 3 modules are fewer than the 7 already drawn, so the result stops at 0 and does not go
    // negative.
    EXPECT_EQ(quietZonePixels(2, ean13, 3), (QuietZonePixels{0, 0}));
    SizeRequest wider;
    // Five pixels more than 109 modules of 3 do not make the modules wider. They are split 2 left
    // and 3 right, so the left zone shrinks from 12 to 10, and the right one, already 0, stays
    // there.
    wider.size = DrawingSize{109 * 3 + 5, 228};
    EXPECT_EQ(quietZonePixels(2, planDrawing(2, "400638133393", wider)), (QuietZonePixels{10, 0}));
    // A number that stands for no symbology gives a value-initialised result.
    EXPECT_EQ(quietZonePixels(-1, ean13), (QuietZonePixels{}));
}

// The same request object is changed step by step, so each plan also depends on the values set
// before it: the X-dimension of 0.33 mm stays in force up to the last two checks.
TEST(SymbolLayoutTest, XDimensionAndHeightSetTheDrawing) {
    SizeRequest request;
    request.xDimension = 0.33;
    PlannedDrawing plan = planDrawing(2, "400638133393", request);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan.moduleWidth, 4);  // at the default 300 dpi
    // With no height given, the drawing is 76 modules high, so the height grows with the module
    // width just as the width does.
    EXPECT_EQ(plan.drawing, (DrawingSize{109 * 4, 76 * 4}));

    request.dotsPerInch = 600;
    request.height = Length{15.0, Unit::Millimetres};
    plan = planDrawing(2, "400638133393", request);
    EXPECT_EQ(plan.moduleWidth, 8);
    EXPECT_EQ(plan.drawing, (DrawingSize{109 * 8, 354}));  // 15 mm = 354.3 dots

    // Too low for the digits under the bars: raised to the renderer's minimum.
    request.height = Length{10.0, Unit::Pixels};
    plan = planDrawing(2, "400638133393", request);
    // The plan keeps both sizes: requested holds the 10 pixels asked for, and drawing holds the
    // enlarged height of 18 * 8 = 144.
    EXPECT_EQ(plan.requested, (DrawingSize{109 * 8, 10}));
    EXPECT_EQ(plan.drawing, (DrawingSize{109 * 8, 18 * 8}));

    // --size: the module width is what the renderer makes of the width.
    SizeRequest sized;
    sized.size = DrawingSize{250, 60};
    plan = planDrawing(0, "03600029145", sized);
    // 250 pixels over 109 modules is 2.29, and only whole pixels count, so the module is 2 wide.
    EXPECT_EQ(plan.moduleWidth, 2);
    // A size in pixels alone involves no physical length, so there is no resolution to report. A
    // height in millimetres does need one and falls back to the default.
    EXPECT_EQ(sized.resolution(), std::nullopt);

    SizeRequest inMillimetres;
    inMillimetres.height = Length{15.0, Unit::Millimetres};
    EXPECT_EQ(inMillimetres.resolution(), defaultDotsPerInch);

    EXPECT_FALSE(planDrawing(7, "", request).ok());  // QR Code draws no empty text
    EXPECT_FALSE(planDrawing(11, "123", request).ok());  // nothing to draw
}

// A raster module must be a whole number of pixels, so 0.33 mm at 300 dpi is really drawn 4 pixels
// or 0.339 mm wide. The vector request avoids that by using modules of a fixed pixel count and
// letting the pixel itself measure 0.33 mm / vectorModuleWidth.
TEST(SymbolLayoutTest, VectorDrawingKeepsTheXDimensionExactly) {
    SizeRequest raster;
    raster.xDimension = 0.33;
    raster.height = Length{15.0, Unit::Millimetres};
    const PlannedDrawing pixels = planDrawing(2, "400638133393", raster);
    // The raster plan is passed along with the request because, without an X-dimension, the module
    // width in the plan decides the physical size, as the second half of this test shows.
    const SizeRequest vector = vectorRequest(raster, pixels);
    const PlannedDrawing drawn = planDrawing(2, "400638133393", vector);
    EXPECT_EQ(drawn.moduleWidth, vectorModuleWidth);
    EXPECT_DOUBLE_EQ(*vector.xDimension / vectorModuleWidth * drawn.moduleWidth, 0.33);
    // 15 mm of 0.033 mm pixels.
    EXPECT_EQ(drawn.drawing.height, 455);
    // Lengths given in raster dots, such as a margin, keep their physical size: 25.4 mm / 0.033 mm
    // is 769.7, rounded to 770.
    EXPECT_EQ(vectorPixels(300, raster, vector), 770);  // 300 dots at 300 dpi: 25.4 mm

    // Without --xdim a pixel measures 1/96 in: 3 pixels per module are 0.79375 mm.
    const SizeRequest plain;
    const SizeRequest plainVector = vectorRequest(plain, planDrawing(2, "400638133393", plain));
    EXPECT_DOUBLE_EQ(*plainVector.xDimension, 3 * 25.4 / 96);
    // The default 109 by 76 modules are now 10 pixels each, where the raster plan has 3.
    EXPECT_EQ(planDrawing(2, "400638133393", plainVector).drawing, (DrawingSize{1090, 760}));
}

TEST(SymbolLayoutTest, XDimensionReportWithMagnificationForEanUpcOnly) {
    // Four pixels at 300 dpi are 0.33867 mm, and divided by the nominal 0.33 mm that is 1.026,
    // shown as 103 %.
    XDimensionReport report = describeXDimension(2, 4 * 25.4 / 300, 4, 300);
    EXPECT_EQ(report.line, "X-dimension 0.339 mm (4 px at 300 dpi), magnification 103 % of the nominal 0.33 mm");
    EXPECT_EQ(report.warning, "");
    // Symbology 5 is Code 39, which gets no magnification, and without a pixel count and
    // resolution the part in parentheses is left out.
    report = describeXDimension(5, 0.33);
    EXPECT_EQ(report.line, "X-dimension 0.330 mm");
    // The bounds themselves are inside; the rounded percentage shown decides.
    for (const double ratio : {0.80, 0.7951, 2.0, 2.0049}) {
        EXPECT_EQ(describeXDimension(0, 0.33 * ratio).warning, "") << ratio;
    }
    // 79.49 % is shown as 79 % and 200.51 % as 201 %, so both fall outside, while 79.51 % above is
    // shown as 80 % and passes.
    for (const double ratio : {0.7949, 2.0051}) {
        EXPECT_NE(describeXDimension(1, 0.33 * ratio).warning, "") << ratio;
    }
    EXPECT_EQ(describeXDimension(3, 0.33 * 0.5, 2, 254.5).warning,
              "magnification 50 % is outside the 80 % to 200 % EAN/UPC readers are built for");
    EXPECT_NE(describeXDimension(3, 0.1, 1, 254.5).line.find("(1 px at 254.5 dpi)"), std::string::npos);
}

// A format given explicitly wins over the name. Otherwise the last suffix of the last path
// component decides, in either case of letters, so "a.png.tmp" is refused although it contains
// ".png". A dot in a directory name or at the start of a file name makes no suffix, and a name
// without one means PNG.
TEST(CommandLineTest, OutputFormatFromTheNameUnlessGiven) {
    struct Case {
        std::string_view output;
        std::optional<OutputFormat> given;
        // For a special file the name says nothing about the format, so the ".3" of "/dev/fd.3" is
        // not taken for an unknown suffix.
        bool specialFile;
        std::optional<OutputFormat> format;  // nullopt: an error
    };
    const std::vector<Case> cases = {
        {"a.png", std::nullopt, false, OutputFormat::Png},
        {"a.svg", std::nullopt, false, OutputFormat::Svg},
        {"A.PDF", std::nullopt, false, OutputFormat::Pdf},
        {"dir.v2/a.Eps", std::nullopt, false, OutputFormat::Eps},
        {"labels/{text}.svg", std::nullopt, false, OutputFormat::Svg},
        {"a", std::nullopt, false, OutputFormat::Png},
        {"dir.v2/a", std::nullopt, false, OutputFormat::Png},
        {".hidden", std::nullopt, false, OutputFormat::Png},
        {"-", std::nullopt, false, OutputFormat::Png},
        {"a.jpg", std::nullopt, false, std::nullopt},
        {"a.png.tmp", std::nullopt, false, std::nullopt},
        {"/dev/fd.3", std::nullopt, true, OutputFormat::Png},
        {"-", OutputFormat::Svg, false, OutputFormat::Svg},
        {"a.jpg", OutputFormat::Pdf, false, OutputFormat::Pdf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const OutputFormatChoice choice = outputFormatFor(c.output, c.given, c.specialFile);
        ASSERT_EQ(choice.ok(), c.format.has_value()) << choice.error;
        if (c.format) {
            EXPECT_EQ(choice.format, *c.format);
        } else {
            // The message must quote the output name, so that the user can see which one was
            // refused.
            EXPECT_NE(choice.error.find(c.output), std::string::npos);
        }
    }
}

// The first command line uses every print option at once to show that they work together; the
// table then holds lines that must be refused, each with the part of the message that identifies
// the reason.
TEST(CommandLineTest, PrintOptionsAndWhatTheyCannotBeCombinedWith) {
    const std::vector<std::string_view> full = {"-s",    "ean13",   "-t",           "400638133393", "--xdim",
                                                "13mil", "--dpi",   "600",          "--height",     "15mm",
                                                "--quiet-zone", "12", "--format", "SVG", "-o", "x"};
    const ParsedCommandLine parsed = parseCommandLine(full);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_NEAR(*parsed.options.xDimension, 0.3302, 1e-9);
    EXPECT_EQ(parsed.options.dotsPerInch, 600.0);
    EXPECT_EQ(parsed.options.height, (Length{15.0, Unit::Millimetres}));
    EXPECT_EQ(parsed.options.quietZone, 12);
    EXPECT_EQ(parsed.options.format, OutputFormat::Svg);

    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view error;  // a part of the message
    };
    // The rows cover three kinds of refusal: options that exclude each other, values outside their
    // range or syntax, and text given wrongly around "--". After "--" exactly one argument is
    // taken as the text, even if it starts with a dash, so "-1" is accepted and "-2" is the one
    // reported.
    const std::vector<Case> refused = {
        {{"-s", "2", "-t", "1", "--size", "300x100", "--xdim", "0.33mm", "-o", "a.png"}, "--size and --xdim"},
        {{"-s", "2", "-t", "1", "--size", "300x100", "--height", "15mm", "-o", "a.png"}, "--size and --height"},
        {{"-s", "2", "-t", "1", "--xdim", "0.33cm", "-o", "a.png"}, "malformed X dimension '0.33cm'"},
        {{"-s", "2", "-t", "1", "--dpi", "0", "-o", "a.png"}, "malformed resolution"},
        {{"-s", "2", "-t", "1", "--height", "1.5px", "-o", "a.png"}, "malformed height"},
        {{"-s", "2", "-t", "1", "--quiet-zone", "1001", "-o", "a.png"}, "malformed quiet zone"},
        {{"-s", "2", "-t", "1", "--format", "gif", "-o", "a.png"}, "unknown format 'gif'"},
        {{"-s", "2", "-o", "a.png", "--"}, "'--' must be followed by the text"},
        {{"-s", "2", "-o", "a.png", "--", "-1", "-2"}, "unexpected argument '-2'"},
        {{"-s", "2", "-t", "1", "-o", "a.png", "--", "-1"}, "--text is given twice"},
        {{"--check", "-s", "2", "-t", "1", "--xdim", "1"}, "--check takes only"},
    };
    for (const Case& c : refused) {
        const ParsedCommandLine result = parseCommandLine(c.arguments);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.error << " / " << result.error;
    }
}

// Without the "--", the argument "--help" would be an option; after it, the argument is the text
// to encode and the action stays Draw.
TEST(CommandLineTest, DoubleDashEndsTheOptions) {
    const std::vector<std::string_view> arguments = {"-s", "code39", "-o", "a.png", "--", "--help"};
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.action, CliAction::Draw);
    EXPECT_EQ(parsed.options.text, "--help");

    const std::vector<std::string_view> check = {"--check", "--strict", "-s", "code39", "--", "-A"};
    EXPECT_TRUE(parseCommandLine(check).ok());
    const std::vector<std::string_view> version = {"-s", "2", "--version"};
    // Asking for the version needs neither text nor output, even when a symbology is given.
    EXPECT_EQ(parseCommandLine(version).options.action, CliAction::Version);
    EXPECT_EQ(versionText().substr(0, 15), "barcode-render ");
}

}  // namespace
}  // namespace barcode::testing
