/*
 * Checks the vector surface at three levels: as pixels, as text and as finished documents. Copy
 * tests paint a surface's recording onto a cairo image and compare its pixels with values computed
 * independently. Text tests draw one request on both the raster and the vector surface and compare
 * the bounds of the ink. Document tests write sample symbols through the vector module into a
 * scratch folder, measure the shapes in SVG and PDF files, then rasterise each file and read it
 * back with two decoders. The last tests cover refused drawings, failing descriptors and where the
 * module is loaded from.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "label/SymbolLayout.h"
#include "VectorOutput.h"
#include "renderer/BarcodeRenderer.h"
#include "fixtures/Decoders.h"
#include "fixtures/VectorFiles.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"
#include "surface/vector/CairoHandles.h"
#include "surface/vector/VectorSurface.h"

namespace barcode::testing {
namespace {

// A ColorRef keeps red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// order, so 0x0000FF is red and 0xFF0000 is blue.
constexpr ColorRef red = 0x0000FF;
constexpr ColorRef green = 0x00FF00;
constexpr ColorRef blue = 0xFF0000;
constexpr ColorRef white = 0xFFFFFF;

// A surface's recording painted onto transparent pixels, one pixel per surface pixel.
class PaintedImage {
public:
    // The caller passes the size because it decides how much of the recording becomes visible; the
    // tests give the surface's own size. Pixels the recording never touches stay 0.
    PaintedImage(const VectorSurface& surface, std::int32_t width, std::int32_t height)
        : image_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
        const CairoCanvas canvas(cairo_create(image_.get()));
        surface.paint(canvas.get());
        // The pixels are read straight from memory later, which cairo allows only after a flush,
        // since drawing may still be pending before it.
        cairo_surface_flush(image_.get());
    }

    [[nodiscard]] std::int32_t width() const { return cairo_image_surface_get_width(image_.get()); }
    [[nodiscard]] std::int32_t height() const { return cairo_image_surface_get_height(image_.get()); }

    // As a ColorRef with the alpha byte on top (0xAABBGGRR), so that opaque pixels read
    // as the colour drawn | 0xFF000000.
    [[nodiscard]] std::uint32_t at(std::int32_t x, std::int32_t y) const {
        // The stride counts bytes and may include padding after the last pixel, so the row is
        // found in bytes before the pointer is read as 32-bit pixels. Nothing checks x and y,
        // which must lie inside the image.
        const auto* row = cairo_image_surface_get_data(image_.get()) + y * cairo_image_surface_get_stride(image_.get());
        const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
        // Cairo stores 0xAARRGGBB, so green and alpha stay in place while red and blue change
        // sides. Opaque red is 0xFFFF0000 in cairo and comes out as 0xFF0000FF, which equals
        // opaque(red).
        return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
    }

private:
    CairoSurface image_;
};

// The top byte of the colours used here is 0, so setting the alpha bits is enough to compare them
// with PaintedImage::at().
constexpr std::uint32_t opaque(ColorRef color) { return color | 0xFF000000u; }

// --- Copies ------------------------------------------------------------------------

struct CopyCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Target corner, size, then source corner, in the order copyTo takes them. Sizes may be zero
    // or negative and offsets may lie outside the source.
    std::int32_t x, y, width, height, srcX, srcY;

    // GoogleTest finds this by argument lookup when it describes a parameter; otherwise it would
    // print the raw bytes of the struct.
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
};

// The source is smaller than the target in both directions, so even a copy of the whole source
// leaves green around it that must stay untouched.
constexpr std::int32_t sourceWidth = 20, sourceHeight = 10;
constexpr std::int32_t targetWidth = 40, targetHeight = 30;

// The source of every copy: red with a blue block, so that an offset shows, and a blue
// fill in its bottom-right corner that runs far past its bounds, where it is cut.
ColorRef sourceColor(std::int32_t x, std::int32_t y) {
    // Half-open ranges that match the fills in drawSource(): 5 + 4 = 9 and 2 + 3 = 5 are the first
    // column and row past the block. The two functions must be changed together.
    const bool block = x >= 5 && x < 9 && y >= 2 && y < 5;
    const bool corner = x >= 15 && y >= 8;
    return block || corner ? blue : red;
}

// Order matters, as the blue fills must land on top of the red one. Of the last fill only 5 by 2
// pixels lie inside the source, columns 15 to 19 and rows 8 and 9.
void drawSource(DrawSurface& surface) {
    surface.fillRect(0, 0, sourceWidth, sourceHeight, red);
    surface.fillRect(5, 2, 4, 3, blue);
    surface.fillRect(15, 8, 100, 100, blue);
}

// What a copy leaves at (x, y) of a green target: the source pixel it lands there from
// when both lie inside the copy and the source, green otherwise.
std::uint32_t expectedAfterCopy(const CopyCase& c, std::int32_t x, std::int32_t y) {
    // The right and bottom edges are summed in 64 bits because a case uses a width of int32Max at
    // x = 2, which would overflow 32 bits.
    const bool inCopy = c.width > 0 && c.height > 0 && x >= c.x && x < std::int64_t{c.x} + c.width && y >= c.y &&
                        y < std::int64_t{c.y} + c.height;
    // Also in 64 bits: an offset of int32Max plus a few columns would wrap round to a negative
    // number. For x = 13, c.x = 10 and c.srcX = -3 the result is 0, the first source column.
    const std::int64_t sx = std::int64_t{x} - c.x + c.srcX;
    const std::int64_t sy = std::int64_t{y} - c.y + c.srcY;
    if (inCopy && sx >= 0 && sx < sourceWidth && sy >= 0 && sy < sourceHeight) {
        // The casts lose nothing, since the range check above has already confined both values to
        // the source's size.
        return opaque(sourceColor(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)));
    }
    return opaque(green);
}

class VectorCopy : public ::testing::TestWithParam<CopyCase> {};

// Compares every target pixel, so it catches a copy that spills over as well as one that falls
// short.
TEST_P(VectorCopy, PaintsExactlyThePartInsideTheCopyAndTheSource) {
    const CopyCase& c = GetParam();
    VectorSurface target(targetWidth, targetHeight);
    target.fillRect(0, 0, targetWidth, targetHeight, green);
    std::unique_ptr<DrawSurface> source = target.createCompatibleSurface(sourceWidth, sourceHeight);
    drawSource(*source);
    source->copyTo(target, c.x, c.y, c.width, c.height, c.srcX, c.srcY);
    // The source is given up before the target is painted, so the recorded copy has to hold
    // without it.
    releaseSurface(std::move(source));

    const PaintedImage image(target, targetWidth, targetHeight);
    int wrong = 0;
    for (std::int32_t y = 0; y < targetHeight; ++y) {
        for (std::int32_t x = 0; x < targetWidth; ++x) {
            // The counter moves only on a mismatch, because && skips it otherwise. The first five
            // wrong pixels are reported in detail and the rest only counted, which keeps a wholly
            // wrong image from flooding the log.
            if (image.at(x, y) != expectedAfterCopy(c, x, y) && wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << image.at(x, y) << ", expected "
                              << expectedAfterCopy(c, x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// For partFromAnOffset, source columns 4 to 9 land on target columns 0 to 5, so the blue block
// shows at columns 1 to 4 and rows 1 to 3. For sourceRunsOutRightAndBelow only 5 by 5 of the 10 by
// 10 pixels exist. For extremeSizeAndOffset the last source column asked for is int32Min +
// int32Max - 1 = -2, still left of the source, so the target stays green.
INSTANTIATE_TEST_SUITE_P(
    Cases, VectorCopy,
    ::testing::Values(CopyCase{"whole", 10, 5, sourceWidth, sourceHeight, 0, 0},
                      CopyCase{"partFromAnOffset", 0, 0, 6, 4, 4, 1},
                      CopyCase{"negativeWidth", 10, 5, -5, 10, 0, 0},
                      CopyCase{"zeroHeight", 10, 5, 10, 0, 0, 0},
                      CopyCase{"sourceRunsOutRightAndBelow", 0, 0, 10, 10, 15, 5},
                      CopyCase{"sourceStartsLeftOfItsImage", 10, 10, 10, 5, -3, 0},
                      CopyCase{"pastTheTargetsCorner", 35, 25, sourceWidth, sourceHeight, 0, 0},
                      CopyCase{"extremeSizeAndOffset", 2, 3, int32Max, int32Max, int32Min, int32Min},
                      CopyCase{"extremeSourceOffsetBack", 2, 3, 10, 10, int32Max, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorCopy, OntoItselfPaintsWhatItHeldBefore) {
    VectorSurface surface(targetWidth, targetHeight);
    surface.fillRect(0, 0, targetWidth, targetHeight, green);
    surface.fillRect(0, 0, 5, 5, blue);
    // The area read is columns 0 to 9, half blue and half green. It lands on columns 3 to 12, so
    // blue ends at column 7 and green follows from 8, while column 2 lies outside the copy.
    surface.copyTo(surface, 3, 20, 10, 5, 0, 0);

    const PaintedImage image(surface, targetWidth, targetHeight);
    EXPECT_EQ(image.at(3, 20), opaque(blue));
    EXPECT_EQ(image.at(7, 24), opaque(blue));
    EXPECT_EQ(image.at(8, 20), opaque(green));
    EXPECT_EQ(image.at(2, 20), opaque(green));
    EXPECT_EQ(image.at(0, 0), opaque(blue));
}

// Only 2 by 2 pixels of the source are ever filled. The copy covers (10, 5) too, but with nothing
// drawn there the green below must show through.
TEST(VectorCopy, TransparentPartsOfTheSourceLeaveTheTarget) {
    VectorSurface target(targetWidth, targetHeight);
    target.fillRect(0, 0, targetWidth, targetHeight, green);
    VectorSurface source(sourceWidth, sourceHeight);
    source.fillRect(0, 0, 2, 2, blue);
    source.copyTo(target, 0, 0, sourceWidth, sourceHeight, 0, 0);

    const PaintedImage image(target, targetWidth, targetHeight);
    EXPECT_EQ(image.at(1, 1), opaque(blue));
    EXPECT_EQ(image.at(10, 5), opaque(green));
}

TEST(VectorCompatibleSurface, RefusedSizesAndReleasedImagesDrawNothing) {
    VectorSurface target(targetWidth, targetHeight);
    // A size with a zero or negative side still has to yield an object, since the calls below go
    // through the pointer without a null test.
    for (const auto& [width, height] : {std::pair{0, 10}, std::pair{10, -1}}) {
        std::unique_ptr<DrawSurface> source = target.createCompatibleSurface(width, height);
        source->fillRect(0, 0, 10, 10, red);
        source->copyTo(target, 0, 0, 10, 10, 0, 0);
    }
    VectorSurface released(sourceWidth, sourceHeight);
    released.releaseImage();
    released.fillRect(0, 0, 10, 10, red);
    released.copyTo(target, 0, 0, 10, 10, 0, 0);
    // The target gives up its image last, because the copies above must have a live target to be
    // refused for their source alone.
    target.releaseImage();
    target.fillRect(0, 0, 10, 10, red);

    const PaintedImage image(target, targetWidth, targetHeight);
    // Zero means transparent black: not even the final red fill reached the recording.
    EXPECT_EQ(image.at(5, 5), 0u);
    EXPECT_TRUE(target.pixels().empty());
}

// --- Text --------------------------------------------------------------------------

struct InkBox {
    // The limits start reversed, so the first add() replaces all four and no separate flag is
    // needed. A single pixel at (3, 4) gives left 3, top 4, right 4, bottom 5.
    std::int32_t left = std::numeric_limits<std::int32_t>::max();
    std::int32_t top = std::numeric_limits<std::int32_t>::max();
    std::int32_t right = std::numeric_limits<std::int32_t>::min();  // exclusive
    std::int32_t bottom = std::numeric_limits<std::int32_t>::min();

    // True only while nothing was added, since add() leaves right at least one greater than left.
    [[nodiscard]] bool empty() const { return right < left; }
    void add(std::int32_t x, std::int32_t y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    friend std::ostream& operator<<(std::ostream& os, const InkBox& box) {
        return os << "[" << box.left << ", " << box.top << ") - (" << box.right << ", " << box.bottom << ")";
    }
};

// Black text on white counts as ink where a pixel's red channel is under half.
template <typename PixelAt>
InkBox inkOf(std::int32_t width, std::int32_t height, PixelAt pixelAt) {
    InkBox box;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // The low byte is red in the pixels from PaintedImage::at(). A value of 0x7F counts as
            // ink and 0x80 does not, which cuts antialiased edges at the same level for both
            // surfaces.
            if ((pixelAt(x, y) & 0xFFu) < 0x80u) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// Height comes before width, the order createFont() takes them. Both may be zero or negative, and
// the text is Latin-1, one byte per character.
struct TextCase {
    std::int32_t height;
    std::int32_t width;
    const char* face;
    const char* text;

    friend void PrintTo(const TextCase& c, std::ostream* os) {
        *os << c.height << "x" << c.width << " " << c.face << " \"" << c.text << '"';
    }
};

constexpr std::int32_t canvasWidth = 1100, canvasHeight = 260;
constexpr std::int32_t textX = 20, textY = 30;

template <typename Surface>
void drawSample(Surface& surface, const TextCase& c) {
    // The background must come first: an unpainted vector pixel reads as 0, which inkOf() would
    // count as ink.
    surface.fillRect(0, 0, canvasWidth, canvasHeight, white);
    Font font = surface.createFont(c.height, c.width, c.face);
    Font* previous = surface.selectFont(&font);
    surface.setTextColor(0x000000);
    surface.setTransparentText();
    surface.drawText(textX, textY, c.text);
    // The surface was given the address of a local font, so the earlier selection goes back before
    // the font is released and goes out of scope.
    surface.selectFont(previous);
    surface.releaseFont(font);
}

InkBox rasterInk(const TextCase& c) {
    RasterImage image(canvasWidth, canvasHeight);
    RasterSurface surface(image);
    drawSample(surface, c);
    const PixelView pixels = surface.pixels();
    return inkOf(canvasWidth, canvasHeight, [&](std::int32_t x, std::int32_t y) { return pixels.row(y)[x]; });
}

InkBox vectorInk(const TextCase& c) {
    VectorSurface surface(canvasWidth, canvasHeight);
    drawSample(surface, c);
    // Painting happens after drawSample() has released its font, so the recorded text must not
    // need it any more.
    const PaintedImage image(surface, canvasWidth, canvasHeight);
    return inkOf(canvasWidth, canvasHeight, [&](std::int32_t x, std::int32_t y) { return image.at(x, y); });
}

class VectorText : public ::testing::TestWithParam<TextCase> {};

// The raster surface rounds the baseline and each advance to whole pixels and hints its
// outlines lightly; the outlines here are exact. Their ink may differ by a pixel at the
// top and bottom, and by half a pixel per character along the line.
TEST_P(VectorText, InkLiesWhereTheRasterSurfaceDrawsTheSameRequest) {
    const TextCase& c = GetParam();
    const InkBox raster = rasterInk(c);
    const InkBox vector = vectorInk(c);
    // Both surfaces must agree on whether there is any ink. When neither has any, the boxes still
    // hold their starting limits and there are no positions to compare.
    ASSERT_EQ(raster.empty(), vector.empty()) << "raster " << raster << ", vector " << vector;
    if (raster.empty()) {
        return;
    }
    // Rounded advances add up along the line, so only the right edge gets the wider tolerance. Ten
    // digits allow 1 + 10 / 2 = 6 pixels, seven allow 4 by integer division, and a single
    // character allows 1.
    const std::int32_t along = 1 + static_cast<std::int32_t>(std::string_view(c.text).size()) / 2;
    EXPECT_NEAR(vector.left, raster.left, 1) << "raster " << raster << ", vector " << vector;
    EXPECT_NEAR(vector.right, raster.right, along) << "raster " << raster << ", vector " << vector;
    EXPECT_NEAR(vector.top, raster.top, 1) << "raster " << raster << ", vector " << vector;
    EXPECT_NEAR(vector.bottom, raster.bottom, 1) << "raster " << raster << ", vector " << vector;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, VectorText,
    ::testing::Values(TextCase{90, 45, "OCR B", "0123456789"},  // EAN/UPC digits at 10 pixels a module
                      TextCase{110, 70, "OCR B", "*CODE 39*"},  // Code 39 at 10 pixels a module
                      TextCase{33, 0, "OCR B", "4006381"},      // the face's own proportions
                      TextCase{48, -30, "OCR B", "98765"},      // a negative width counts by its magnitude
                      TextCase{60, 30, "No Such Face At All", "12345"},  // the monospace fallback
                      TextCase{200, 20, "OCR B", "\xC9\xD6"},   // Latin-1 beyond ASCII
                      TextCase{0, 40, "OCR B", "123"},          // no height: nothing
                      TextCase{-50, 40, "OCR B", "123"},
                      TextCase{40, 40000, "OCR B", "1"}));      // wider than any cell: nothing

// --- Documents ---------------------------------------------------------------------

constexpr double xDimension = 0.33;  // millimetres
// At 0.33 mm for 10 pixels, one pixel is 0.033 mm, and the quiet zone of 10 modules is 100 pixels
// or 3.3 mm a side.
constexpr std::int32_t pixelsPerModule = 10;
constexpr std::int32_t quietModules = 10;
// About a thirtieth of a pixel, so a bar edge off by a whole pixel cannot pass.
constexpr double tolerance = 0.001;  // millimetres

// Where the module lies in the build tree.
VectorModule builtModule() { return VectorModule(BARCODE_VECTOR_MODULE); }

// The text is filled in before the size is computed, because the size depends on the text as well
// as on the symbology.
VectorDrawing sampleDrawing(std::int32_t symbology) {
    BarcodeRenderer renderer;
    VectorDrawing drawing;
    drawing.symbol.symbology = symbology;
    renderer.defaultText(drawing.symbol.text, symbology);
    drawing.symbol.drawing = drawingSizeForModule(symbology, drawing.symbol.text, pixelsPerModule);
    drawing.symbol.margin = quietModules * pixelsPerModule;
    drawing.millimetresPerPixel = millimetresPerPixel(xDimension, pixelsPerModule);
    return drawing;
}

// Writes through a file descriptor, as the tool does.
SymbolDocumentResult writeFile(const VectorModule& module, FileFormat format, const VectorDrawing& drawing,
                            const std::filesystem::path& file) {
    // An existing file is emptied first. The descriptor belongs to this function, which closes it
    // once the module has finished writing.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {false, "cannot create " + file.string(), {}};
    }
    DescriptorSink sink(fd);
    SymbolDocumentResult result = module.write(format, sink, drawing);
    ::close(fd);
    return result;
}

// Returns the document's path with .png appended. A failed conversion is recorded but does not
// stop the caller, since a function that returns a value can't use the ASSERT macros; the decoders
// then work on whatever is at that path.
std::filesystem::path rasterised(FileFormat format, const std::filesystem::path& document) {
    const std::filesystem::path png = document.string() + ".png";
    CommandResult run;
    switch (format) {
        case FileFormat::Svg:
            // At 300 dots per inch a module of 0.33 mm is about 3.9 pixels wide, enough for the
            // decoders to tell the bars apart.
            run = runCommand({"rsvg-convert", "--dpi-x", "300", "--dpi-y", "300", "--background-color", "white", "-o",
                              png.string(), document.string()});
            break;
        case FileFormat::Pdf:
            // pdftoppm adds .png to the name it is given, so it gets the document's own name:
            // symbol.pdf becomes symbol.pdf.png, the path returned below.
            run = runCommand({"pdftoppm", "-r", "300", "-png", "-singlefile", document.string(),
                              (document.parent_path() / document.stem()).string() + ".pdf"});
            break;
        case FileFormat::Eps:
            run = runCommand({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-dEPSCrop", "-r300",
                              "-sOutputFile=" + png.string(), document.string()});
            break;
        case FileFormat::Png: ADD_FAILURE() << "not a vector document"; break;
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return png;
}

// The data each sample symbol carries, with its check digit (UPC-E may be read
// expanded), and its number of bars, each one rectangle however many modules wide.
struct Reading {
    std::string data;
    std::string expanded;
    int bars;
};

// The bar counts follow from each code's structure. UPC-A and EAN-13 have 12 digits of 2 bars plus
// 3 guards of 2, which is 30; EAN-8 has 16 + 6 = 22; UPC-E has 12 + 2 + 3 = 17. Interleaved 2 of 5
// has 5 bars a digit pair plus 2 at each end, 25 + 4 = 29. Code 39 has 5 a character, and 7
// characters with start and stop give 45.
Reading readingOf(std::int32_t symbology) {
    switch (symbology) {
        case 0: return {"036000291452", "", 30};
        case 1: return {"04252614", "042100005264", 17};
        case 2: return {"4006381333931", "", 30};
        case 3: return {"04252610", "", 22};
        case 4: return {"1234567890", "", 29};
        case 5: return {"CODE 39", "", 45};
        default: return {"2012345678903", "", 30};
    }
}

// The ASSERT leaves only this helper, so when one decoder finds nothing the caller still tries the
// other.
void expectReads(const std::optional<DecodedSymbol>& decoded, const Reading& reading, const char* decoder) {
    ASSERT_TRUE(decoded.has_value()) << decoder << " found no symbol";
    // UPC-E passes in either form: 04252614 stands for 042100005264, and decoders differ in which
    // they report.
    if (reading.expanded.empty() || decoded->text != reading.expanded) {
        EXPECT_EQ(decoded->text, reading.data) << decoder << " read it as " << decoded->format;
    }
}

// Everything but SVG is parsed as PDF, so callers must keep EPS away from it.
std::optional<DocumentShapes> shapesOf(FileFormat format, const std::string& contents) {
    return format == FileFormat::Svg ? svgShapes(contents) : pdfShapes(contents);
}

// Text drawn as a font would leave the font's name or program in the file.
void expectNoFont(FileFormat format, const std::string& contents) {
    switch (format) {
        case FileFormat::Svg:
            EXPECT_EQ(contents.find("<text"), std::string::npos);
            EXPECT_EQ(contents.find("font"), std::string::npos);
            EXPECT_EQ(contents.find("<symbol"), std::string::npos);
            break;
        case FileFormat::Pdf:
            EXPECT_EQ(contents.find("/Font"), std::string::npos);
            EXPECT_EQ(contents.find("/FontFile"), std::string::npos);
            break;
        case FileFormat::Eps:
            EXPECT_EQ(contents.find("%%BeginResource: font"), std::string::npos);
            EXPECT_EQ(contents.find("/FontName"), std::string::npos);
            EXPECT_EQ(contents.find("/FontType"), std::string::npos);
            break;
        case FileFormat::Png: ADD_FAILURE() << "not a vector document"; break;
    }
}

using DocumentParam = std::tuple<std::int32_t, FileFormat>;

class VectorDocument : public ::testing::TestWithParam<DocumentParam> {};

// EPS files skip the measurements and are checked through the font search and the decoders alone.
TEST_P(VectorDocument, ScansAtItsXDimensionWithDigitsAsOutlines) {
    const auto [symbology, format] = GetParam();
    const VectorModule module = builtModule();
    ASSERT_TRUE(module.loaded()) << module.loadError();
    const VectorDrawing drawing = sampleDrawing(symbology);
    const ScratchDirectory folder;
    const std::filesystem::path file = folder / ("symbol." + std::string(recordOf(format).name));

    const SymbolDocumentResult written = writeFile(module, format, drawing, file);
    ASSERT_TRUE(written) << written.reason;
    const std::string contents = readWholeFile(file);
    expectNoFont(format, contents);
    const Reading reading = readingOf(symbology);

    if (format != FileFormat::Eps) {
        const std::optional<DocumentShapes> shapes = shapesOf(format, contents);
        ASSERT_TRUE(shapes.has_value());
        const double pixel = drawing.millimetresPerPixel;
        // The margin counts twice, once for each side. The page is compared in millimetres, so a
        // wrong scale shows even if the proportions are right.
        EXPECT_NEAR(shapes->pageWidth, (drawing.symbol.drawing.width + 2 * drawing.symbol.margin) * pixel, tolerance);
        EXPECT_NEAR(shapes->pageHeight, (drawing.symbol.drawing.height + 2 * drawing.symbol.margin) * pixel, tolerance);
        const ModuleGrid grid = moduleGrid(shapes->boxes, 0x000000, xDimension);
        EXPECT_EQ(grid.bars, reading.bars);
        EXPECT_NEAR(grid.narrowest, xDimension, tolerance);
        EXPECT_LE(grid.worstDeviation, tolerance);
        // Bars are plain rectangles, so curved fills can only come from the digits drawn as
        // outlines.
        EXPECT_GE(shapes->curvedFills, 1) << "no glyph outlines";
        EXPECT_EQ(shapes->images, 0);
    }

    const std::filesystem::path png = rasterised(format, file);
    expectReads(decodeWithZbar(png), reading, "zbar");
    expectReads(decodeWithZxing(png), reading, "zxing-cpp");
}

std::string documentName(const ::testing::TestParamInfo<DocumentParam>& info) {
    // Indexed by symbology, in the same order as the cases of readingOf(). The range of the suite
    // below must not go past the end of this table.
    static const char* const names[] = {"UpcA", "UpcE", "Ean13", "Ean8", "Interleaved2of5", "Code39", "PrefixedEan13"};
    return std::string(names[std::get<0>(info.param)]) + "_" + std::string(recordOf(std::get<1>(info.param)).name);
}

INSTANTIATE_TEST_SUITE_P(Symbologies, VectorDocument,
                         ::testing::Combine(::testing::Range(0, 7),
                                            ::testing::Values(FileFormat::Svg, FileFormat::Pdf,
                                                              FileFormat::Eps)),
                         documentName);

TEST(VectorDocumentOptions, TransparentSymbolInItsOwnColourHasNoBackground) {
    const VectorModule module = builtModule();
    ASSERT_TRUE(module.loaded()) << module.loadError();
    VectorDrawing drawing = sampleDrawing(2);
    drawing.symbol.transparent = true;
    drawing.symbol.barColor = red;
    const ScratchDirectory folder;
    for (const FileFormat format : {FileFormat::Svg, FileFormat::Pdf}) {
        const std::filesystem::path file = folder / ("symbol." + std::string(recordOf(format).name));
        const SymbolDocumentResult written = writeFile(module, format, drawing, file);
        ASSERT_TRUE(written) << written.reason;
        // The text written back leaves out the check digit: the decoders read 4006381333931, whose
        // final 1 is not part of it.
        EXPECT_EQ(written.writtenBackText, "400638133393");
        const std::optional<DocumentShapes> shapes = shapesOf(format, readWholeFile(file));
        ASSERT_TRUE(shapes.has_value());
        // The parsed shapes hold colours as RRGGBB, so the bars set to ColorRef 0x0000FF appear as
        // 0xFF0000. A background would show up as a box of another colour.
        const auto notRed = std::count_if(shapes->boxes.begin(), shapes->boxes.end(),
                                          [](const FilledBox& box) { return box.color != 0xFF0000; });
        EXPECT_EQ(notRed, 0);
        EXPECT_NEAR(moduleGrid(shapes->boxes, 0xFF0000, xDimension).narrowest, xDimension, tolerance);
    }
}

TEST(VectorDocumentOptions, RefusedRequestsAndFailedWritesSayWhy) {
    const VectorModule module = builtModule();
    ASSERT_TRUE(module.loaded()) << module.loadError();
    const ScratchDirectory folder;
    const std::filesystem::path file = folder / "symbol.svg";

    VectorDrawing unscaled = sampleDrawing(0);
    unscaled.millimetresPerPixel = 0.0;
    VectorDrawing notANumber = sampleDrawing(0);
    // Not a number compares false with everything, so a plain test for zero or less would let it
    // through.
    notANumber.millimetresPerPixel = std::numeric_limits<double>::quiet_NaN();
    VectorDrawing empty = sampleDrawing(0);
    empty.symbol.drawing = DrawingSize{0, 100};
    VectorDrawing vast = sampleDrawing(0);
    // Twice this margin is 2147483646, so adding a drawing more than one pixel wide goes past the
    // 32-bit range.
    vast.symbol.margin = int32Max / 2;
    VectorDrawing wide = sampleDrawing(5);  // more pixels a side than cairo's coordinates reach
    wide.symbol.drawing.width = 5'000'000;
    for (const VectorDrawing& drawing : {unscaled, notANumber, empty, vast, wide}) {
        const SymbolDocumentResult written = writeFile(module, FileFormat::Svg, drawing, file);
        EXPECT_FALSE(written);
        EXPECT_FALSE(written.reason.empty());
    }

    // Open for reading only: every write fails.
    const int readOnly = ::open(BARCODE_VECTOR_MODULE, O_RDONLY | O_CLOEXEC);
    // Needed for the checks below to mean anything: writing to descriptor -1 fails with the same
    // "Bad file descriptor" message.
    ASSERT_GE(readOnly, 0);
    for (const FileFormat format : {FileFormat::Svg, FileFormat::Pdf, FileFormat::Eps}) {
        DescriptorSink sink(readOnly);
        const SymbolDocumentResult written = module.write(format, sink, sampleDrawing(0));
        EXPECT_FALSE(written);
        EXPECT_NE(written.reason.find("Bad file descriptor"), std::string::npos) << written.reason;
    }
    ::close(readOnly);
}

// Constructing the object must not throw; the failure is kept, names the path, and comes back as
// the reason of a later write.
TEST(VectorModuleLoading, MissingModuleFailsEveryWriteWithTheReason) {
    const VectorModule missing("/nonexistent/barcode-vector.so");
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(missing.loadError().find("/nonexistent/barcode-vector.so"), std::string::npos);
    DescriptorSink sink(STDOUT_FILENO);
    const SymbolDocumentResult written = missing.write(FileFormat::Svg, sink, sampleDrawing(0));
    EXPECT_FALSE(written);
    EXPECT_EQ(written.reason, missing.loadError());
}

TEST(VectorModuleLoading, TheToolLooksBesideItselfFirst) {
    const std::vector<std::filesystem::path> locations = VectorModule::installedLocations();
    ASSERT_EQ(locations.size(), 2u);
    // On Linux this link names the running program, here the test itself, so the first location
    // must be in the test's own folder.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path file = std::filesystem::path(BARCODE_VECTOR_MODULE).filename();
    EXPECT_EQ(locations[0], program.parent_path() / file);
    EXPECT_TRUE(locations[1].is_absolute());
    EXPECT_EQ(locations[1].filename(), file);
    EXPECT_EQ(locations[1].parent_path().filename(), "barcode-render");
}

TEST(VectorModuleLoading, RefusesARelativePath) {
    // The dynamic loader looks up a name without a slash along its own search path, so which file
    // it finds would depend on the environment.
    const VectorModule relative("barcode-vector.so");
    EXPECT_FALSE(relative.loaded());
    EXPECT_NE(relative.loadError().find("not an absolute path"), std::string::npos);
}

}  // namespace
}  // namespace barcode::testing
