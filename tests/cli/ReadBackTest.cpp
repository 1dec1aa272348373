/*
 * Draws symbols in memory and has the loadable read-back module decode them again. The usual path
 * runs from drawn, which yields the image and the encoded data, through a ReadBackModule, whose
 * read compares the two and gives ok or a reason. Further tests cover which symbols are refused up
 * front, where the module may be loaded from and how its C entry point fills the caller's buffer.
 * Whether the module is loaded is judged from the process's memory map, so the lifetime of each
 * ReadBackModule matters: one kept alive after a read would still show there.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReadBack.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "catalogue/SymbologyRecord.h"
#include "fixtures/Decoders.h"
#include "verify/ReadBackAbi.h"

namespace barcode::testing {
namespace {

// The build supplies this path. Some tests use its file name alone to recognise the module in the
// memory map.
const std::filesystem::path moduleFile = BARCODE_READBACK_MODULE;

// Whether a file whose path holds name is mapped into this process.
bool mapped(std::string_view name) {
    // Linux lists one mapping per line with the path of the mapped file. A substring is enough, so
    // libZXing matches whatever version suffix the library file carries.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Compares the file name without its folder, so a copy loaded from elsewhere is noticed too. The
// working folder test depends on that.
bool moduleMapped() { return mapped(moduleFile.filename().string()); }

// Taken while the test program starts, before any test has read anything back: linking
// the loader must not bring the reader in.
const bool readerMappedAtStart = mapped("libZXing") || moduleMapped();

// Keeps the picture together with the data it should read back as. The view passed to the reader
// points into the image, so this object has to outlive the read.
struct Drawn {
    RenderedSymbol symbol;
    EncodedSymbol encoded;
};

// Black bars on white paper unless a test says otherwise. The colours used here are greys with
// equal channels, so channel order plays no part.
struct Look {
    ColorRef bar = 0x000000;
    ColorRef back = 0xFFFFFF;
    bool transparent = false;
};

// The image the tool draws at its default margin of 0: nothing but the drawing.
Drawn drawn(std::int32_t symbology, const std::string& text, std::int32_t moduleWidth, Look look = {}) {
    SymbolRequest request;
    request.symbology = symbology;
    request.text = text;
    // The size is worked out from the symbology, the text and the module width, so a test can ask
    // for bars so many pixels wide without knowing the symbol's full width.
    request.drawing = drawingSizeForModule(symbology, text, moduleWidth);
    request.barColor = look.bar;
    request.backColor = look.back;
    request.transparent = look.transparent;
    BarcodeRenderer renderer;
    RenderedSymbol symbol = renderSymbol(renderer, request);
    // A text the encoder refuses makes value throw, so a bad test case fails here instead of being
    // compared with empty data.
    return {std::move(symbol), renderer.encodedSymbol(symbology, text).value()};
}

ReadBackResult readBackWithModule(Drawn& image, std::int32_t symbology) {
    // A new module object per call: the reader is loaded for this read and unloaded on return, and
    // nothing carries over to the next case.
    ReadBackModule module({moduleFile});
    return module.read(image.symbol.image.view(), symbology, image.encoded);
}

// Expected data without going through the encoder, for symbols the reader refuses and for bytes
// that were not drawn. The other fields keep their defaults.
EncodedSymbol withData(std::string data) {
    EncodedSymbol encoded;
    encoded.data = std::move(data);
    return encoded;
}

std::string displayName(std::int32_t symbology) {
    // The record is used without a check, so the number has to be one the catalogue holds.
    return std::string(findSymbologyRecord(symbology)->displayName);
}

// Follows the module through its life: creating the object maps nothing, a refused symbol maps
// nothing, the first real read maps module and library, and the end of the scope unmaps the
// module.
TEST(ReadBackLoading, TheFirstReadLoadsTheReaderAndTheOwnerUnloadsIt) {
    EXPECT_FALSE(readerMappedAtStart);
    Drawn ean13 = drawn(2, "400638133393", 2);
    {
        ReadBackModule module({moduleFile});
        EXPECT_FALSE(moduleMapped());
        // A symbol the reader cannot read is refused without loading it.
        const EncodedSymbol code11 = withData("123");
        // The picture is an EAN-13 symbol, but that does not matter: the refusal rests on
        // symbology 8 alone and comes before the pixels are of interest.
        EXPECT_FALSE(module.read(ean13.symbol.image.view(), 8, code11));
        EXPECT_FALSE(moduleMapped());

        const ReadBackResult result = module.read(ean13.symbol.image.view(), 2, ean13.encoded);
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_TRUE(moduleMapped());
        EXPECT_TRUE(mapped("libZXing"));
    }
    EXPECT_FALSE(moduleMapped());
}

struct SymbolText {
    std::int32_t symbology;
    std::string text;
};

// Nine sample texts and eight special ones at four widths make 68 reads. The QR Code text states
// its length of 6 because it holds a zero byte, where a plain literal would end after "QR".
TEST(ReadBack, EverySymbolReadsBackAtModuleWidthsOneToFour) {
    std::vector<SymbolText> cases;
    // Symbologies 8 and 10 are left out because the reader refuses them altogether.
    for (const std::int32_t symbology : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
        cases.push_back({symbology, std::string(findSymbologyRecord(symbology)->sampleText)});
    }
    // Number system 1, an odd digit count the encoder pads, lower case and every Code 39
    // punctuation character, a prefixed number given short, QR Code bytes that are no text.
    cases.insert(cases.end(), {{1, "1123450"},
                               {4, "12345"},
                               {4, "98765432109876543210"},
                               {5, "Code-39 +$/%."},
                               {6, "4006"},
                               {7, std::string("QR\x00\x80\xff\n", 6)},
                               {9, "c-$:/.+0d"},
                               {9, "12"}});
    for (const SymbolText& c : cases) {
        for (std::int32_t moduleWidth = 1; moduleWidth <= 4; ++moduleWidth) {
            SCOPED_TRACE(displayName(c.symbology) + " '" + c.text + "' at module width " +
                         std::to_string(moduleWidth));
            Drawn image = drawn(c.symbology, c.text, moduleWidth);
            const ReadBackResult result = readBackWithModule(image, c.symbology);
            EXPECT_TRUE(result.ok) << result.reason;
            EXPECT_TRUE(result.reason.empty()) << result.reason;
        }
    }
}

// A transparent label is printed on paper: its background must not count as black.
TEST(ReadBack, ATransparentBackgroundIsReadAsWhitePaper) {
    for (const SymbolText& c :
         std::vector<SymbolText>{{2, "400638133393"}, {5, "CODE 39"}, {4, "1234567890"}, {7, "https://example.com"}}) {
        SCOPED_TRACE(displayName(c.symbology));
        Drawn image = drawn(c.symbology, c.text, 2, {.bar = 0x000000, .back = 0xFFFFFF, .transparent = true});
        // Zero in all channels, alpha included. A reader that ignored alpha would see black here,
        // the same as the bars.
        ASSERT_EQ(image.symbol.image.view().pixels[0], 0u) << "the background is transparent";
        const ReadBackResult result = readBackWithModule(image, c.symbology);
        EXPECT_TRUE(result.ok) << result.reason;
    }
}

// The symbol as the left part of wider rows whose rest is black: read by its width and
// stride, rows stay aligned and the black never enters the image.
TEST(ReadBack, AViewIntoWiderRowsIsReadByItsStride) {
    Drawn image = drawn(5, "CODE 39", 2);
    const PixelView symbol = image.symbol.image.view();
    // The stride counts pixels, not bytes. With a symbol 200 pixels wide a row takes 241, and row
    // 3 starts at pixel 723.
    const std::int32_t rowPixels = symbol.width + 41;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(rowPixels) * static_cast<std::size_t>(symbol.height),
                                    0xFF000000u);
    for (std::int32_t y = 0; y < symbol.height; ++y) {
        // Copies the symbol's width and no more, leaving the 41 pixels after it opaque black.
        // Taking the source through row respects whatever stride the image has.
        std::memcpy(&rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(rowPixels)], symbol.row(y),
                    static_cast<std::size_t>(symbol.width) * sizeof(std::uint32_t));
    }
    const PixelView view{rows.data(), symbol.width, symbol.height, rowPixels};
    ReadBackModule module({moduleFile});
    const ReadBackResult result = module.read(view, 5, image.encoded);
    EXPECT_TRUE(result.ok) << result.reason;
}

// Bars of 0xEE (238) on paper of 0xFF (255) differ by 17 of 255 levels. The expected result is
// that no symbol is found, not a misread one.
TEST(ReadBack, BarsTooCloseToTheBackgroundAreNotFound) {
    for (const SymbolText& c : std::vector<SymbolText>{{0, "03600029145"}, {2, "400638133393"}, {4, "1234567890"},
                                                       {5, "CODE 39"}}) {
        SCOPED_TRACE(displayName(c.symbology));
        Drawn image = drawn(c.symbology, c.text, 3, {.bar = 0xEEEEEE, .back = 0xFFFFFF});
        const ReadBackResult result = readBackWithModule(image, c.symbology);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "no " + displayName(c.symbology) + " symbol found");
    }
}

// Draws one text and expects another that differs in its last character. For Code 39 the reason
// becomes "read back as 'CODE 39', expected 'CODE 38'", so it shows what is on the label as well
// as what should be.
TEST(ReadBack, OtherDataReadsBackNamingBoth) {
    struct Case {
        std::int32_t symbology;
        std::string drawnText;
        std::string expectedText;
    };
    const std::vector<Case> cases = {
        {0, "03600029145", "03600029146"},
        {1, "0425261", "0425262"},
        {2, "400638133393", "400638133394"},
        {4, "1234567890", "1234567891"},
        {5, "CODE 39", "CODE 38"},
    };
    const BarcodeRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(displayName(c.symbology));
        Drawn image = drawn(c.symbology, c.drawnText, 2);
        const EncodedSymbol expected = renderer.encodedSymbol(c.symbology, c.expectedText).value();
        ReadBackModule module({moduleFile});
        const ReadBackResult result = module.read(image.symbol.image.view(), c.symbology, expected);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "read back as '" + image.encoded.data + "', expected '" + expected.data + "'");
    }
}

// The quote and the backslash are printable but are escaped as well, as \x27 and \x5C. Otherwise a
// quote in the data could pass for the closing one, and a backslash for the start of an escape.
TEST(ReadBack, BytesOutsidePrintableAsciiAreEscapedInTheReason) {
    Drawn image = drawn(5, "AB", 2);
    const EncodedSymbol expected = withData(std::string("A'\x80\\\n", 5));
    ReadBackModule module({moduleFile});
    const ReadBackResult result = module.read(image.symbol.image.view(), 5, expected);
    EXPECT_EQ(result.reason, R"(read back as 'AB', expected 'A\x27\x80\x5C\x0A')");
}

// The answer comes from the symbology and the encoded data alone, with no image and no module
// loaded. No value means the reader can read such a symbol; otherwise the value is the reason.
TEST(ReadBackUnsupported, NamesWhatTheReaderNeverReads) {
    const BarcodeRenderer renderer;
    const auto encoded = [&renderer](std::int32_t symbology, std::string_view text) {
        return renderer.encodedSymbol(symbology, text).value();
    };
    // Takes the length after encoding, not that of the text: an odd digit count is padded, so "1"
    // counts as 2 and "123" as 4, while "12345" becomes 6 and is accepted.
    const auto tooShort = [](std::size_t length) {
        return "the zxing-cpp reader reads no Interleaved 2 of 5 symbol of fewer than 6 characters; this one holds " +
               std::to_string(length);
    };
    EXPECT_EQ(readBackUnsupported(4, encoded(4, "1")), tooShort(2));
    EXPECT_EQ(readBackUnsupported(4, encoded(4, "1234")), tooShort(4));
    EXPECT_EQ(readBackUnsupported(4, encoded(4, "123")), tooShort(4));
    EXPECT_EQ(readBackUnsupported(4, encoded(4, "12345")), std::nullopt);
    EXPECT_EQ(readBackUnsupported(4, encoded(4, "123456")), std::nullopt);
    EXPECT_EQ(readBackUnsupported(5, encoded(5, "")),
              "the zxing-cpp reader reads no Code 39 symbol of fewer than 1 characters; this one holds 0");
    EXPECT_EQ(readBackUnsupported(5, encoded(5, "A")), std::nullopt);
    // Codabar's start and stop count: one data character between them reads as noise.
    EXPECT_EQ(readBackUnsupported(9, encoded(9, "1")),
              "the zxing-cpp reader reads no Codabar symbol of fewer than 4 characters; this one holds 3");
    EXPECT_EQ(readBackUnsupported(9, encoded(9, "12")), std::nullopt);
    for (const std::int32_t symbology : {0, 1, 2, 3, 6}) {
        const std::string sample(findSymbologyRecord(symbology)->sampleText);
        EXPECT_EQ(readBackUnsupported(symbology, encoded(symbology, sample)), std::nullopt) << symbology;
    }
    for (const std::int32_t symbology : {8, 10}) {
        EXPECT_EQ(readBackUnsupported(symbology, withData("123456")),
                  "the zxing-cpp reader reads no " + displayName(symbology) + " symbols");
    }
    // The first number past the end of the catalogue and one below its start: both must give a
    // reason instead of a lookup outside the records.
    for (const std::int32_t symbology : {static_cast<std::int32_t>(symbologyRecords.size()), -1}) {
        EXPECT_EQ(readBackUnsupported(symbology, withData("1")),
                  "symbology " + std::to_string(symbology) + " does not exist");
    }
}

// The refusals follow the reader: the zxing-cpp program, the same library with its own
// settings, finds no symbol just below each boundary and the data at it.
TEST(ReadBackUnsupported, BoundariesAreWhereTheReaderStops) {
    // Pairs around two limits: four and six digits for Interleaved 2 of 5, none and one character
    // for Code 39.
    const std::vector<SymbolText> cases = {{4, "1234"}, {4, "123456"}, {5, ""}, {5, "A"}};
    const BarcodeRenderer renderer;
    for (const SymbolText& c : cases) {
        SCOPED_TRACE(displayName(c.symbology) + " '" + c.text + "'");
        const EncodedSymbol encoded = renderer.encodedSymbol(c.symbology, c.text).value();
        const RenderedPng png = renderToPng(c.symbology, c.text, 3);
        ASSERT_FALSE(png.path().empty());
        const std::optional<DecodedSymbol> decoded = decodeWithZxing(png);
        // The refusal decides what the decoder is expected to do. If a newer reader accepted
        // shorter symbols, the first branch would fail and show that the limit has to move.
        if (readBackUnsupported(c.symbology, encoded)) {
            EXPECT_EQ(decoded, std::nullopt);
        } else {
            ASSERT_NE(decoded, std::nullopt);
            EXPECT_EQ(decoded->text, encoded.data);
        }
    }
}

// Changes the working folder for the life of the object.
class WorkingFolder {
public:
    // The old folder is noted before the change. The working folder belongs to the whole process,
    // so objects of this class have to end in the reverse of the order they were made.
    explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // A copy would restore the folder a second time, possibly in the middle of another object's
    // life.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(ReadBackModule, AModuleInTheWorkingFolderIsNeverLoaded) {
    const ScratchDirectory folder;
    // With a loadable copy in place, a failed read shows that the location was refused and not
    // merely that the file was absent.
    std::filesystem::copy_file(moduleFile, folder / moduleFile.filename().string());
    // Declared after the scratch folder, so it is destroyed first and the process has left the
    // folder before that goes away.
    const WorkingFolder inside(folder.path());
    Drawn image = drawn(2, "400638133393", 2);

    // Both forms are relative: a bare name, which the dynamic loader would look up in its own
    // search path, and one that starts from the working folder. The reason names no place
    // searched, unlike the one for a missing absolute path.
    ReadBackModule byName({moduleFile.filename(), "./" + moduleFile.filename().string()});
    const ReadBackResult result = byName.read(image.symbol.image.view(), 2, image.encoded);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "the read-back module is not installed");
    EXPECT_FALSE(moduleMapped());

    const std::vector<std::filesystem::path> locations = ReadBackModule::installedLocations();
    ASSERT_EQ(locations.size(), 2u);
    for (const std::filesystem::path& location : locations) {
        EXPECT_TRUE(location.is_absolute()) << location;
        EXPECT_EQ(location.filename(), moduleFile.filename());
        EXPECT_NE(location.parent_path(), folder.path()) << location;
    }
    // The tool's folder, found from the running program whatever the working folder.
    EXPECT_EQ(locations[0].parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST(ReadBackModule, AMissingOrBrokenModuleIsTheReason) {
    Drawn image = drawn(2, "400638133393", 2);
    const ScratchDirectory folder;
    const std::filesystem::path missing = folder / "missing.so";
    ReadBackModule absent({missing});
    EXPECT_EQ(absent.read(image.symbol.image.view(), 2, image.encoded).reason,
              "the read-back module is not installed; looked for " + missing.string());

    const std::filesystem::path broken = folder / "broken.so";
    std::ofstream(broken) << "not a shared object\n";
    // The second location holds a working module, yet the read fails. A file that exists but does
    // not load ends the search, so a broken installation is reported and not hidden by the next
    // location.
    ReadBackModule unloadable({broken, moduleFile});
    const ReadBackResult result = unloadable.read(image.symbol.image.view(), 2, image.encoded);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.reason.starts_with("cannot load the read-back module " + broken.string() + ": "))
        << result.reason;
}

struct HandleCloser {
    // unique_ptr does not call its deleter for a null pointer, so a failed dlopen closes nothing.
    void operator()(void* handle) const noexcept { ::dlclose(handle); }
};

// The entry point as a caller with a small buffer sees it: the reason cut to fit,
// terminated, and nothing written past it.
TEST(ReadBackEntryPoint, TheReasonIsCutToTheCallersBuffer) {
    const std::unique_ptr<void, HandleCloser> handle(::dlopen(moduleFile.c_str(), RTLD_NOW | RTLD_LOCAL));
    ASSERT_TRUE(handle) << ::dlerror();
    // Valid as long as the handle above is open, since closing it may unmap the code behind this
    // pointer.
    const auto entry = reinterpret_cast<barcode_readback_fn>(::dlsym(handle.get(), BARCODE_READBACK_ENTRY_POINT));
    ASSERT_NE(entry, nullptr);

    std::array<char, 16> reason;
    // The marks make a stray write visible: the call is told of 8 bytes while the array has 16.
    reason.fill('#');
    EXPECT_EQ(entry(nullptr, 10, 10, 10, 2, "4006381333931", 13, reason.data(), 8), 0);
    // Seven characters and the terminating zero fill the 8 bytes, so index 8 is the first that
    // must still hold its mark.
    EXPECT_STREQ(reason.data(), "the ima");
    EXPECT_EQ(reason[8], '#');

    const std::uint32_t pixel = 0xFFFFFFFFu;
    std::array<char, 256> full{};
    // Two pixels per row with a stride of one would make the rows overlap. This has to be refused
    // before the pixels are read, because there is just one behind the pointer.
    EXPECT_EQ(entry(&pixel, 2, 2, 1, 2, "4006381333931", 13, full.data(), full.size()), 0);
    EXPECT_STREQ(full.data(), "the image's rows overlap");
    EXPECT_EQ(entry(&pixel, 1, 1, 1, 2, "4006381333931", 13, full.data(), full.size()), 0);
    EXPECT_STREQ(full.data(), "no EAN-13 symbol found");
    EXPECT_EQ(entry(&pixel, 1, 1, 1, 4, "1234", 4, full.data(), full.size()), 0);
    // The entry point gives the same words as the check made before loading, so a caller that
    // skips that check gets the same refusal.
    EXPECT_EQ(full.data(), readBackUnsupported(4, withData("1234")).value());
}

}  // namespace
}  // namespace barcode::testing
