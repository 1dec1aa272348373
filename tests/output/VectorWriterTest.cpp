/*
 * Draws one EAN-13 label through the vector writer into a memory sink, once each as SVG, PDF and
 * EPS, and checks the result from outside. Another program rasterises the document for a barcode
 * decoder, and for SVG and PDF the shapes are also measured in millimetres. Label supplies both
 * the page and the painter, so page size and drawing rest on the same numbers. The failure tests
 * expect a result that converts to false and carries a reason.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "label/SymbolLayout.h"
#include "fixtures/Decoders.h"
#include "fixtures/VectorFiles.h"
#include "output/VectorWriter.h"
#include "renderer/BarcodeRenderer.h"

namespace barcode::testing {
namespace {

constexpr std::int32_t pixelsPerModule = 3;
constexpr double xDimension = 0.33;  // millimetres
// In millimetres, under a hundredth of a pixel's 0.11 mm (0.33 mm over three pixels).
constexpr double tolerance = 0.001;
constexpr std::int32_t ean13 = 2;
constexpr ColorRef white = 0xFFFFFF;

// An EAN-13 symbol inside a margin of ten modules, drawn on whatever surface it is given.
struct Label {
    std::string text = "400638133393";
    // Default initialisers run in declaration order, so text must stay above drawing, and drawing
    // and margin above page, which reads both.
    DrawingSize drawing = drawingSizeForModule(ean13, text, pixelsPerModule);
    std::int32_t margin = 10 * pixelsPerModule;
    VectorPage page{static_cast<std::int32_t>(drawing.width) + 2 * margin,
                    static_cast<std::int32_t>(drawing.height) + 2 * margin,
                    millimetresPerPixel(xDimension, pixelsPerModule)};

    [[nodiscard]] PagePainter painter() const {
        // The painter keeps a pointer to this Label, not a copy, so the Label must outlive every
        // call of it.
        return [this](DrawSurface& surface) {
            // The renderer is given just the area inside the margin, so the margin gets its white
            // here.
            surface.fillRect(0, 0, page.width, page.height, white);
            BarcodeSettings settings;
            settings.symbology = ean13;
            settings.text = text;
            settings.barColor = 0x000000;
            settings.backColor = white;
            const Rect area{margin, margin, margin + static_cast<std::int32_t>(drawing.width),
                            margin + static_cast<std::int32_t>(drawing.height)};
            BarcodeRenderer renderer;
            renderer.draw(&surface, &area, &settings);
        };
    }
};

std::filesystem::path saved(const ScratchDirectory& folder, FileFormat format, const std::string& bytes) {
    const std::filesystem::path file = folder / ("label." + std::string(recordOf(format).name));
    // The temporary stream closes at the end of this statement, so the file is complete before
    // another program opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// The document as a 300 dpi PNG, by the rasteriser each format has in Debian.
std::filesystem::path rasterised(FileFormat format, const std::filesystem::path& document) {
    const std::filesystem::path png = document.string() + ".png";
    std::vector<std::string> command;
    switch (format) {
        case FileFormat::Svg:
            command = {"rsvg-convert", "--dpi-x", "300", "--dpi-y", "300", "-o", png.string(), document.string()};
            break;
        case FileFormat::Pdf:
            // pdftoppm adds .png to the output root itself and -singlefile leaves out the page
            // number, so the document's own path as root yields the name held in png.
            command = {"pdftoppm", "-r", "300", "-png", "-singlefile", document.string(), document.string()};
            break;
        case FileFormat::Eps:
            command = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-dEPSCrop", "-r300",
                       "-sOutputFile=" + png.string(), document.string()};
            break;
        case FileFormat::Png: break;
    }
    const CommandResult run = runCommand(command);
    // An ASSERT macro needs a function returning void, so a failed tool is recorded here and the
    // path is returned all the same.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return png;
}

class VectorWriterTest : public ::testing::TestWithParam<FileFormat> {};

// Written into memory, read back by a decoder after rasterising, and, where the shapes
// can be read, every module exactly one X dimension on a page of the drawing's size.
TEST_P(VectorWriterTest, TheDocumentReadsBackAtItsXDimension) {
    const FileFormat format = GetParam();
    const Label label;
    MemorySink sink;
    const VectorWriteResult written = writeVectorDocument(format, label.page, label.painter(), sink);
    ASSERT_TRUE(written) << written.reason;
    const ScratchDirectory folder;
    const std::filesystem::path file = saved(folder, format, sink.text());
    const std::optional<DecodedSymbol> decoded = decodeWithZbar(rasterised(format, file));
    ASSERT_TRUE(decoded);
    // The last digit is the check digit, absent from the label's text: 4+0+3+1+3+9 = 20 and 3 ×
    // (0+6+8+3+3+3) = 69 make 89, and 1 more reaches 90.
    EXPECT_EQ(decoded->text, "4006381333931");

    if (format == FileFormat::Eps) {
        // Points rounded out to whole ones.
        const std::string eps = sink.text();
        const double widthPoints = label.page.width * label.page.millimetresPerPixel * 72.0 / 25.4;
        // A page 37.95 mm wide is 107.57 points, so its box would start "0 0 108 ". The closing
        // space keeps 108 from matching 1080.
        const std::string box = "%%BoundingBox: 0 0 " + std::to_string(static_cast<int>(std::ceil(widthPoints))) + " ";
        EXPECT_NE(eps.find(box), std::string::npos) << box;
        return;
    }
    const std::optional<DocumentShapes> shapes =
        format == FileFormat::Svg ? svgShapes(sink.text()) : pdfShapes(sink.text());
    ASSERT_TRUE(shapes);
    EXPECT_NEAR(shapes->pageWidth, label.page.width * label.page.millimetresPerPixel, tolerance);
    EXPECT_NEAR(shapes->pageHeight, label.page.height * label.page.millimetresPerPixel, tolerance);
    const ModuleGrid grid = moduleGrid(shapes->boxes, 0x000000, xDimension);
    // Twelve encoded digits and three guard patterns have two bars each: 24 + 6 = 30.
    EXPECT_EQ(grid.bars, 30);
    EXPECT_NEAR(grid.narrowest, xDimension, tolerance);
    EXPECT_LT(grid.worstDeviation, tolerance);
}

// A sink that fails part way, a painter that throws and a page that cannot be drawn all
// come back as reasons, never as exceptions.
TEST_P(VectorWriterTest, FailuresComeBackAsReasons) {
    const FileFormat format = GetParam();
    const Label label;
    MemorySink small(100);
    const VectorWriteResult full = writeVectorDocument(format, label.page, label.painter(), small);
    EXPECT_FALSE(full);
    EXPECT_NE(full.reason.find(std::strerror(ENOSPC)), std::string::npos) << full.reason;

    MemorySink sink;
    const VectorWriteResult thrown = writeVectorDocument(
        format, label.page, [](DrawSurface&) { throw std::runtime_error("the painter gave up"); }, sink);
    EXPECT_FALSE(thrown);
    EXPECT_NE(thrown.reason.find("the painter gave up"), std::string::npos) << thrown.reason;

    // No width, no scale, and a scale that is not a number. NAN needs its own case because every
    // ordered comparison with it is false, so a test such as "scale <= 0" lets it pass.
    for (const VectorPage& page : {VectorPage{0, 10, 0.1}, VectorPage{10, 10, 0.0}, VectorPage{10, 10, NAN}}) {
        const VectorWriteResult refused = writeVectorDocument(format, page, label.painter(), sink);
        EXPECT_FALSE(refused);
        EXPECT_FALSE(refused.reason.empty());
    }
}

std::string formatName(const ::testing::TestParamInfo<FileFormat>& info) {
    return std::string(recordOf(info.param).name);
}

INSTANTIATE_TEST_SUITE_P(Formats, VectorWriterTest,
                         ::testing::Values(FileFormat::Svg, FileFormat::Pdf, FileFormat::Eps), formatName);

TEST(VectorWriterFormats, APngIsNotAVectorDocument) {
    const Label label;
    MemorySink sink;
    const VectorWriteResult written = writeVectorDocument(FileFormat::Png, label.page, label.painter(), sink);
    EXPECT_FALSE(written);
    EXPECT_EQ(written.reason, "png is not a vector format");
    // The refusal has to come before the first byte reaches the sink.
    EXPECT_TRUE(sink.bytes().empty());
}

}  // namespace
}  // namespace barcode::testing
