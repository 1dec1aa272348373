#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/EncodedSymbol.h"
#include "label/PrintSize.h"
#include "symbologies/matrix/DataMatrixRequest.h"
#include "platform/QrMatrix.h"
#include "symbologies/SymbolOptions.h"
#include "surface/Geometry.h"
#include "symbologies/eanupc/BookNumbers.h"
#include "surface/raster/ImageTurn.h"
#include "symbologies/PaintStyle.h"

namespace barcode {

enum class CliAction {
    Draw,   // render one symbol, or a series with --count
    List,   // print the catalogue
    Check,  // judge a text without drawing
    Help,
    Version,
};

enum class OutputFormat { Png, Svg, Pdf, Eps };

// --size in pixels. A name of its own: the core's SymbolSize is another type, and two
// definitions of one name would break the one-definition rule.
struct RequestedSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const RequestedSize&, const RequestedSize&) = default;
};

struct CliOptions {
    CliAction action = CliAction::Draw;
    std::int32_t symbology = 0;
    std::string text;
    std::optional<RequestedSize> size;  // unset: the symbology's own default
    std::optional<double> xDimension;  // millimetres
    std::optional<double> dotsPerInch;
    std::optional<Length> height;
    std::optional<std::int32_t> quietZone;  // modules on both sides; unset: the record's
    std::optional<OutputFormat> format;     // unset: chosen by outputFormatFor
    std::int32_t margin = 0;
    ColorRef barColor = 0x000000;
    ColorRef backColor = 0xFFFFFF;
    bool transparent = false;
    bool strict = false;
    bool lenient = false;
    bool force = false;
    std::string output;                  // "-" is standard output
    std::optional<std::uint32_t> count;  // set: a series of that many files
    std::uint32_t step = 1;
    std::optional<std::string> batch;    // set: the texts come from this file, "-" standard input
    bool keepGoing = false;              // a batch writes its good lines past a bad one
    bool header = false;                 // a batch's first line names its columns
    bool monochrome = false;             // text without anti-aliasing: two colours only
    bool verify = false;                 // every image read back before its file is written
    bool skipExisting = false;           // a file already there is kept and counted as skipped
    std::uint32_t jobs = 0;              // threads of a run; 0: one per available processor
    std::optional<std::int32_t> addOnGap;               // modules; unset: the symbology's default
    std::optional<eanupc::BookNumberType> bookNumber;   // -s isbn, issn, ismn: the text is one, drawn as EAN-13
    std::string issnVariant = "00";
    bool bookNumberLine = false;                        // the number printed above the symbol
    TextPlacement textPlacement = TextPlacement::Below;
    std::optional<Length> textSize;      // unset: the layout's own
    std::string fontFace{barcode::fontFace};
    bool startStopText = true;           // Code 39's "*" printed
    std::optional<Length> barReduction;
    Rotation rotation = Rotation::None;
    bool gs1Partial = false;             // GS1 AIs accepted without the companions they require
    BearerStyle itf14Bearer = BearerStyle::Frame;
    std::int32_t itf14BearerModules = 5;
    std::int32_t itf14WideHalves = 5;    // a wide ITF-14 element in half narrow elements
    // How a matrix symbol is encoded: --ec-level (QR Code's letter or PDF417's number),
    // --dm-shape and --dm-size.
    std::optional<QrErrorCorrection> qrLevel;
    std::optional<std::int32_t> pdf417Level;
    DataMatrixShape dataMatrixShape = DataMatrixShape::Square;
    std::optional<DataMatrixSize> dataMatrixSize;

    friend bool operator==(const CliOptions&, const CliOptions&) = default;
};

// Either options or a one-line message saying what is wrong with the arguments.
struct ParsedCommandLine {
    CliOptions options;
    std::string error;

    [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};

inline constexpr std::uint32_t maximumSeriesLength = 1'000'000;
inline constexpr std::uint32_t maximumJobs = 1024;

// The encoding choices of options, each symbology's own, the others at their defaults.
[[nodiscard]] SymbolOptions symbolOptionsOf(const CliOptions& options);

// arguments excludes the program name. Any sequence of byte strings is accepted input:
// the result is options that are complete for their action, or an error.
[[nodiscard]] ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The format a file is written in: the one --format gives, else the one its name ends
// in (.png, .svg, .pdf or .eps in any case). A name without one, standard output and a
// file that is no regular file (a device, a pipe: specialFile) get PNG; any other ending
// is an error, so that no PNG goes out under a name that says otherwise.
struct OutputFormatChoice {
    OutputFormat format = OutputFormat::Png;
    std::string error;

    [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};

[[nodiscard]] OutputFormatChoice outputFormatFor(std::string_view output, std::optional<OutputFormat> given,
                                                 bool specialFile);

[[nodiscard]] std::vector<std::string_view> argumentsOf(int argc, const char* const* argv);

// Every option the parser takes, for the usage text's and the manual page's tests.
struct OptionName {
    std::string_view longName;   // "--symbology"
    std::string_view shortName;  // "-s"; empty when there is none
};

[[nodiscard]] std::vector<OptionName> optionNames();

// The name -s accepts for a symbology; empty for a value outside the catalogue.
[[nodiscard]] std::string_view shortSymbologyName(std::int32_t symbology) noexcept;

[[nodiscard]] std::string_view usageText() noexcept;

// "barcode-render X.Y.Z" and a line end.
[[nodiscard]] std::string_view versionText() noexcept;

}  // namespace barcode
