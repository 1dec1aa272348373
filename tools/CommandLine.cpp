/*
 * Turns the program's arguments into one set of options or one error message, and holds the texts
 * printed for help and version. parseCommandLine walks the arguments once: splitOption finds the
 * table row an argument names, applyOption checks and stores its value, and a bit set remembers
 * which options were given. Rules that span several options wait until the walk is over, in
 * checkCompleteness, so options may come in any order. The helpers return an empty optional for a
 * value they refuse or an empty string for success, and parsing ends at the first error.
 * symbolOptionsOf and outputFormatFor then derive the encoder settings and the file format from
 * what was parsed.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <initializer_list>
#include <system_error>
#include <limits>

#include "catalogue/SymbologyRecord.h"
#include "catalogue/Characters.h"

namespace barcode {
namespace {

// The values count from 0 without gaps because each one is also a bit position in SeenOptions.
// Giving an enumerator an explicit value would break that.
enum class OptionId {
    Symbology,
    Text,
    Size,
    XDimension,
    DotsPerInch,
    Height,
    QuietZone,
    Format,
    Margin,
    BarColor,
    BackColor,
    Transparent,
    Output,
    List,
    Check,
    Strict,
    Lenient,
    Count,
    Step,
    Force,
    Batch,
    KeepGoing,
    Header,
    Mono,
    Verify,
    SkipExisting,
    Jobs,
    AddOnGap,
    BookNumberLine,
    IssnVariant,
    TextPosition,
    TextSize,
    FontFace,
    NoAsterisks,
    BarReduction,
    Rotate,
    Gs1Partial,
    Bearer,
    BearerWidth,
    WideRatio,
    EcLevel,
    DmShape,
    DmSize,
    Help,
    Version,
};
// Derived from the last enumerator, so a new option has to go before Version. One added after it
// would have a bit position past the end of the set, and test() and set() throw for that.
constexpr std::size_t optionCount = static_cast<std::size_t>(OptionId::Version) + 1;

// Ties the spellings of an option to its id. takesValue decides whether parseCommandLine consumes
// the following argument, and whether splitOption accepts a value attached to the short name.
struct OptionSpec {
    OptionId id;
    std::string_view longName;
    std::string_view shortName;  // empty when there is none
    bool takesValue;
};

// One row for each OptionId. Lookups go by name and read the id from the row, so the row order
// matters only to optionNames. A row too many does not compile, but a row too few does: the array
// then ends in a zeroed entry whose empty long name would match an empty argument.
constexpr std::array<OptionSpec, optionCount> optionSpecs = {{
    {OptionId::Symbology, "--symbology", "-s", true},
    {OptionId::Text, "--text", "-t", true},
    {OptionId::Size, "--size", "", true},
    {OptionId::XDimension, "--xdim", "", true},
    {OptionId::DotsPerInch, "--dpi", "", true},
    {OptionId::Height, "--height", "", true},
    {OptionId::QuietZone, "--quiet-zone", "", true},
    {OptionId::Format, "--format", "", true},
    {OptionId::Margin, "--margin", "", true},
    {OptionId::BarColor, "--bar-color", "", true},
    {OptionId::BackColor, "--back-color", "", true},
    {OptionId::Transparent, "--transparent", "", false},
    {OptionId::Output, "--output", "-o", true},
    {OptionId::List, "--list", "", false},
    {OptionId::Check, "--check", "", false},
    {OptionId::Strict, "--strict", "", false},
    {OptionId::Lenient, "--lenient", "", false},
    {OptionId::Count, "--count", "", true},
    {OptionId::Step, "--step", "", true},
    {OptionId::Force, "--force", "", false},
    {OptionId::Batch, "--batch", "", true},
    {OptionId::KeepGoing, "--keep-going", "", false},
    {OptionId::Header, "--header", "", false},
    {OptionId::Mono, "--mono", "", false},
    {OptionId::Verify, "--verify", "", false},
    {OptionId::SkipExisting, "--skip-existing", "", false},
    {OptionId::Jobs, "--jobs", "-j", true},
    {OptionId::AddOnGap, "--addon-gap", "", true},
    {OptionId::BookNumberLine, "--isbn-line", "", false},
    {OptionId::IssnVariant, "--issn-variant", "", true},
    {OptionId::TextPosition, "--text-position", "", true},
    {OptionId::TextSize, "--text-size", "", true},
    {OptionId::FontFace, "--font", "", true},
    {OptionId::NoAsterisks, "--no-asterisks", "", false},
    {OptionId::BarReduction, "--bar-reduction", "", true},
    {OptionId::Rotate, "--rotate", "", true},
    {OptionId::Gs1Partial, "--gs1-partial", "", false},
    {OptionId::Bearer, "--bearer", "", true},
    {OptionId::BearerWidth, "--bearer-width", "", true},
    {OptionId::WideRatio, "--wide-ratio", "", true},
    {OptionId::EcLevel, "--ec-level", "", true},
    {OptionId::DmShape, "--dm-shape", "", true},
    {OptionId::DmSize, "--dm-size", "", true},
    {OptionId::Help, "--help", "-h", false},
    {OptionId::Version, "--version", "", false},
}};

// Recognised where an option is expected. As the value of an option it is ordinary text, so "-t
// --" sets the text to "--".
constexpr std::string_view endOfOptions = "--";
// The library reading labels back finds no add-on further from its symbol.
constexpr std::int32_t verifiedAddOnGapMaximum = 10;
// Serves both as the limit given to parseWholeNumber and as the number printed in the error
// message, so the two cannot drift apart.
constexpr std::uint32_t largestQuietZone = 1000;

// The name has to be in lower case: formatNamed lowers the letters of the input but not those of
// the table.
struct FormatName {
    OutputFormat format;
    std::string_view name;
};

// Also the file name endings that outputFormatFor recognises. The error texts and the help list
// the four names by hand, so a new format has to be added there too.
constexpr std::array<FormatName, 4> formatNames = {{
    {OutputFormat::Png, "png"},
    {OutputFormat::Svg, "svg"},
    {OutputFormat::Pdf, "pdf"},
    {OutputFormat::Eps, "eps"},
}};

// Sizes and margins are parsed as unsigned numbers and stored as std::int32_t. Parsing with this
// limit keeps those casts from changing the value.
constexpr std::uint32_t int32Maximum = std::numeric_limits<std::int32_t>::max();

// Wider bearers than this leave an ITF-14 symbol of the default height no bars.
constexpr std::uint32_t largestBearer = 10;

// Matches the exact lower-case word, unlike format and book number names, which are compared
// without regard to case: "Frame" is refused.
std::optional<BearerStyle> bearerStyleNamed(std::string_view name) noexcept {
    if (name == "frame") {
        return BearerStyle::Frame;
    }
    if (name == "bars") {
        return BearerStyle::Bars;
    }
    if (name == "none") {
        return BearerStyle::None;
    }
    return std::nullopt;
}

// A wide element in half narrow elements, as the ITF-14 encoder counts it.
std::optional<std::int32_t> wideHalvesNamed(std::string_view ratio) noexcept {
    if (ratio == "2") {
        return 4;
    }
    // Counting in halves keeps the ratio a whole number: 2.5 narrow elements are 5 halves, as 2
    // are 4 and 3 are 6. The comparison is of text, so "2.50" or "3.0" is refused.
    if (ratio == "2.5") {
        return 5;
    }
    if (ratio == "3") {
        return 6;
    }
    return std::nullopt;
}

// A linear search that gives a pointer into the constant table, valid for the whole run, or null
// when no row has that name. Names must match completely; abbreviations such as "--sym" are not
// found.
const OptionSpec* findOption(std::string_view name) noexcept {
    for (const auto& definition : optionSpecs) {
        // The test for an empty short name matters: without it an empty argument would equal the
        // missing short name of "--size" and be taken for that option.
        if (name == definition.longName || (!definition.shortName.empty() && name == definition.shortName)) {
            return &definition;
        }
    }
    return nullptr;
}

// The option an argument names, with the value it carries: "--name=value", or a short
// option's value attached ("-t400638133393", "-o-"). name keeps the whole argument when
// it names no option, for the message.
const OptionSpec* splitOption(std::string_view& name, std::optional<std::string_view>& inlineValue) noexcept {
    if (name.starts_with("--")) {
        // The first '=' splits, so the value may hold more of them: "--output=a=b.png" gives
        // "a=b.png". With "--text=" the value is present but empty, which parseCommandLine tells
        // apart from no value at all.
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        return findOption(name);
    }
    constexpr std::size_t shortLength = 2;
    // Longer than two characters means that something is attached. A bare "-t" goes on to
    // findOption below, and its value is then the next argument.
    if (name.size() > shortLength && name.front() == '-') {
        const OptionSpec* attached = findOption(name.substr(0, shortLength));
        // Short flags cannot be bundled or carry a value: "-hx" is refused as a whole, because
        // "-h" takes none. name is still uncut here, so the message shows the full argument.
        if (attached == nullptr || !attached->takesValue) {
            return nullptr;
        }
        inlineValue = name.substr(shortLength);
        name = name.substr(0, shortLength);
        return attached;
    }
    return findOption(name);
}

// For messages only. A quote inside the text is not escaped, so the result is no shell word.
std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '\'';
    result.append(text);
    result += '\'';
    return result;
}

// Decimal digits only (no sign, no blanks), at most maximum.
std::optional<std::uint32_t> parseWholeNumber(std::string_view text, std::uint32_t maximum) noexcept {
    // Without this test an empty text would pass the loop untouched and count as 0, so "x5" would
    // read as a size with the width 0 instead of a malformed one.
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(digitValue(c));
        // Checked after each digit, so value is at most 4294967295 before the next multiplication
        // and the 64-bit arithmetic cannot overflow, however long the text is. Leading zeros are
        // accepted: "007" is 7.
        if (value > maximum) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// Reads WIDTHxHEIGHT with either case of the letter. The text is cut at the first x; a second one
// stays in the height part, where parseWholeNumber refuses it, so "10x20x30" is malformed.
std::optional<RequestedSize> parseSize(std::string_view text) noexcept {
    const auto separator = text.find_first_of("xX");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = parseWholeNumber(text.substr(0, separator), int32Maximum);
    const auto height = parseWholeNumber(text.substr(separator + 1), int32Maximum);
    // parseWholeNumber has no lower limit, so zero is refused here: "0x100" is malformed, "1x1" is
    // accepted.
    if (!width || !height || *width == 0 || *height == 0) {
        return std::nullopt;
    }
    return RequestedSize{static_cast<std::int32_t>(*width), static_cast<std::int32_t>(*height)};
}

// The value of one hexadecimal digit in either case, from 0 to 15: 'b' and 'B' both give 11. Any
// other character gives an empty result.
std::optional<int> hexValue(char c) noexcept {
    if (isDigit(c)) {
        return digitValue(c);
    }
    const auto s = static_cast<signed char>(c);
    if (s >= 'a' && s <= 'f') {
        return s - 'a' + 10;
    }
    if (s >= 'A' && s <= 'F') {
        return s - 'A' + 10;
    }
    return std::nullopt;
}

// Exact lower-case words only. An empty result makes applyOption report the value and list the
// three choices.
std::optional<TextPlacement> textPlacementNamed(std::string_view text) noexcept {
    if (text == "below") {
        return TextPlacement::Below;
    }
    if (text == "none") {
        return TextPlacement::None;
    }
    if (text == "above") {
        return TextPlacement::Above;
    }
    return std::nullopt;
}

std::optional<Rotation> rotationNamed(std::string_view text) noexcept {
    // 270 is the largest rotation, so larger numbers are refused before isRotation sees them.
    // Numbers in between, such as 45, pass the parser and fail in isRotation.
    const auto degrees = parseWholeNumber(text, 270);
    if (!degrees || !isRotation(*degrees)) {
        return std::nullopt;
    }
    // The cast works because the enumerators of Rotation have their angle in degrees as their
    // value. Renumbering them would break it.
    return static_cast<Rotation>(*degrees);
}

// RRGGBB or #RRGGBB as people write colours, turned round into 0x00BBGGRR.
std::optional<ColorRef> parseColor(std::string_view text) noexcept {
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    // Exactly six characters must be left after the optional '#'. The loop indexes positions 0 to
    // 5 and relies on this; short forms such as "F80" are refused.
    if (text.size() != 6) {
        return std::nullopt;
    }
    ColorRef color = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const auto high = hexValue(text[2 * channel]);
        const auto low = hexValue(text[2 * channel + 1]);
        if (!high || !low) {
            return std::nullopt;
        }
        // The first pair, red, lands in the lowest byte, and each later pair eight bits higher.
        // "FF8000" gives FF, then 80 shifted by 8, then 00 shifted by 16: 0x000080FF.
        color |= static_cast<ColorRef>(*high * 16 + *low) << (8 * channel);
    }
    return color;
}

// Plain arithmetic on the letter, so the result does not depend on the locale. Characters that are
// no capitals come back unchanged.
char lowerCase(char c) noexcept { return isUpperLetter(c) ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<OutputFormat> formatNamed(std::string_view text) noexcept {
    for (const FormatName& entry : formatNames) {
        // The sizes are compared first because std::equal is given no end for the second range: a
        // longer input would otherwise read past the name in the table. "PNG" matches "png";
        // "jpeg" has another length than all four names.
        if (text.size() == entry.name.size() &&
            std::equal(text.begin(), text.end(), entry.name.begin(),
                       [](char a, char b) { return lowerCase(a) == b; })) {
            return entry.format;
        }
    }
    return std::nullopt;
}

// A name or a catalogue number, the name being tried first. The result is the number in both
// cases, which is how the options store a symbology.
std::optional<std::int32_t> parseSymbology(std::string_view text) noexcept {
    if (const std::optional<Symbology> named = symbologyNamed(text)) {
        return static_cast<std::int32_t>(*named);
    }
    // The numbers run from 0 to one less than the size of the catalogue, so the limit moves with
    // it when records are added.
    if (const auto number = parseWholeNumber(text, static_cast<std::uint32_t>(symbologyRecords.size() - 1))) {
        return static_cast<std::int32_t>(*number);
    }
    return std::nullopt;
}

// Book, serial and music numbers are input forms of EAN-13, named like symbologies.
struct BookNumberName {
    eanupc::BookNumberType type;
    std::string_view name;
};

// Kept out of the symbology catalogue because the three are not symbologies: applyOption turns
// each into EAN-13 plus a book number type. symbologyChoices and symbologyNameLines therefore
// append these names to those of the catalogue.
constexpr std::array<BookNumberName, 3> bookNumberNames = {{
    {eanupc::BookNumberType::Isbn, "isbn"},
    {eanupc::BookNumberType::Issn, "issn"},
    {eanupc::BookNumberType::Ismn, "ismn"},
}};

// Ignores case as formatNamed does, so "ISBN" and "isbn" are the same. The names in the table have
// to stay in lower case.
std::optional<eanupc::BookNumberType> bookNumberNamed(std::string_view text) noexcept {
    for (const BookNumberName& entry : bookNumberNames) {
        if (text.size() == entry.name.size() &&
            std::equal(text.begin(), text.end(), entry.name.begin(),
                       [](char a, char b) { return lowerCase(a) == b; })) {
            return entry.type;
        }
    }
    return std::nullopt;
}

// Builds the list for the message about an unknown symbology. Records without a short name are
// left out of it; they can still be chosen by number, which the range at the start covers.
std::string symbologyChoices() {
    std::string choices = "a number from 0 to " + std::to_string(symbologyRecords.size() - 1) + " or one of";
    for (const SymbologyRecord& record : symbologyRecords) {
        if (!record.shortName.empty()) {
            choices += " ";
            choices += record.shortName;
        }
    }
    for (const BookNumberName& entry : bookNumberNames) {
        choices += " ";
        choices += entry.name;
    }
    return choices;
}

// The length is tested first, so both index accesses stay in range even for an empty text.
bool isTwoDigits(std::string_view text) noexcept { return text.size() == 2 && isDigit(text[0]) && isDigit(text[1]); }

std::optional<QrErrorCorrection> parseQrLevel(std::string_view text) noexcept {
    constexpr std::string_view letters = "LMQH";
    if (text.size() != 1) {
        return std::nullopt;
    }
    // The position in the letters is the enumerator's value: L is 0, M 1, Q 2 and H 3. The order
    // of the string must follow that of QrErrorCorrection. The cast to unsigned char is needed
    // because toupper is undefined for negative values other than EOF.
    const std::size_t index = letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
    return index == std::string_view::npos ? std::nullopt
                                           : std::optional<QrErrorCorrection>(static_cast<QrErrorCorrection>(index));
}

// "any" stands for SquareOrRectangle. The words are matched exactly, in lower case.
std::optional<DataMatrixShape> parseDataMatrixShape(std::string_view text) noexcept {
    if (text == "square") {
        return DataMatrixShape::Square;
    }
    if (text == "rectangle") {
        return DataMatrixShape::Rectangle;
    }
    if (text == "any") {
        return DataMatrixShape::SquareOrRectangle;
    }
    return std::nullopt;
}

// "16x48": rows, then columns; whether the size exists the encoder judges.
std::optional<DataMatrixSize> parseDataMatrixSize(std::string_view text) noexcept {
    // Keeps absurd numbers away from the encoder, but is no test that a size exists: "17x23"
    // passes here, and so does "0x0".
    constexpr std::uint64_t largestSide = 144;
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const auto rows = parseWholeNumber(text.substr(0, x), largestSide);
    const auto columns = parseWholeNumber(text.substr(x + 1), largestSide);
    if (!rows || !columns) {
        return std::nullopt;
    }
    return DataMatrixSize{static_cast<std::int32_t>(*rows), static_cast<std::int32_t>(*columns)};
}

// Stores one option's value; the result is an error message, empty on success.
std::string applyOption(OptionId id, std::string_view value, CliOptions& options) {
    // Each value is parsed before anything is stored, so a refused one leaves options as they
    // were. The cases of flags ignore value, which parseCommandLine leaves empty for them.
    switch (id) {
        case OptionId::Symbology:
            // Book number names are tried before the catalogue. They select EAN-13 and also record
            // the type, which later checks use to allow --isbn-line and --issn-variant and to
            // refuse a series.
            if (const auto bookNumber = bookNumberNamed(value)) {
                options.symbology = static_cast<std::int32_t>(Symbology::Ean13);
                options.bookNumber = bookNumber;
                return {};
            }
            if (const auto symbology = parseSymbology(value)) {
                options.symbology = *symbology;
                options.bookNumber.reset();
                return {};
            }
            return "unknown symbology " + quoted(value) + " (use " + symbologyChoices() + ")";
        case OptionId::Text:
            options.text = value;
            return {};
        case OptionId::Size:
            if (const auto size = parseSize(value)) {
                options.size = size;
                return {};
            }
            return "malformed size " + quoted(value) + " (use WIDTHxHEIGHT, each from 1 to 2147483647 pixels)";
        case OptionId::XDimension:
            if (const auto length = parsePhysicalLength(value)) {
                options.xDimension = length->value;
                return {};
            }
            return "malformed X dimension " + quoted(value) +
                   " (use a length such as 0.33mm, 13mil or 0.013in; a bare number is millimetres)";
        case OptionId::DotsPerInch:
            if (const auto dotsPerInch = parseDotsPerInch(value)) {
                options.dotsPerInch = dotsPerInch;
                return {};
            }
            return "malformed resolution " + quoted(value) + " (use dots per inch from 1 to 100000)";
        case OptionId::Height:
            if (const auto height = parseHeight(value)) {
                options.height = height;
                return {};
            }
            return "malformed height " + quoted(value) +
                   " (use pixels, 120px or 120, or a length such as 15mm or 0.6in)";
        case OptionId::QuietZone:
            // Zero is a legal quiet zone, so the upper limit is enough here, unlike for counts,
            // threads and bearer widths.
            if (const auto modules = parseWholeNumber(value, largestQuietZone)) {
                options.quietZone = static_cast<std::int32_t>(*modules);
                return {};
            }
            return "malformed quiet zone " + quoted(value) + " (use a number of modules from 0 to " +
                   std::to_string(largestQuietZone) + ")";
        case OptionId::Format:
            if (const auto format = formatNamed(value)) {
                options.format = format;
                return {};
            }
            return "unknown format " + quoted(value) + " (use png, svg, pdf or eps)";
        case OptionId::Margin:
            if (const auto margin = parseWholeNumber(value, int32Maximum)) {
                options.margin = static_cast<std::int32_t>(*margin);
                return {};
            }
            return "malformed margin " + quoted(value) + " (use a number of pixels from 0 to 2147483647)";
        case OptionId::BarColor:
        case OptionId::BackColor:
            // Two options share this case; the conditional expression below picks the field that
            // is assigned, so both accept the same spellings.
            if (const auto color = parseColor(value)) {
                (id == OptionId::BarColor ? options.barColor : options.backColor) = *color;
                return {};
            }
            return "malformed colour " + quoted(value) + " (use six hexadecimal digits, RRGGBB or #RRGGBB)";
        case OptionId::Output:
            // An empty value can really arrive, as "--output=" or as an empty argument, because
            // parseCommandLine checks only that a value is present.
            if (value.empty()) {
                return "empty output file name";
            }
            options.output = value;
            return {};
        case OptionId::Count:
            // parseWholeNumber bounds the top only, so zero needs its own test. A stored count is
            // therefore at least 1, which the checks on a series can rely on.
            if (const auto count = parseWholeNumber(value, maximumSeriesLength); count && *count > 0) {
                options.count = *count;
                return {};
            }
            return "malformed count " + quoted(value) + " (use a number from 1 to " +
                   std::to_string(maximumSeriesLength) + ")";
        case OptionId::Step:
            if (const auto step = parseWholeNumber(value, std::numeric_limits<std::uint32_t>::max())) {
                options.step = *step;
                return {};
            }
            return "malformed step " + quoted(value) + " (use a number from 0 to 4294967295)";
        case OptionId::Batch:
            if (value.empty()) {
                return "empty batch file name";
            }
            options.batch = std::string(value);
            return {};
        case OptionId::Jobs:
            if (const auto jobs = parseWholeNumber(value, maximumJobs); jobs && *jobs > 0) {
                options.jobs = *jobs;
                return {};
            }
            return "malformed jobs " + quoted(value) + " (use a number of threads from 1 to " +
                   std::to_string(maximumJobs) + ")";
        case OptionId::AddOnGap:
            // parseWholeNumber refuses numbers above the maximum, which also makes the cast to a
            // signed number harmless; isAddOnGap then decides about the smaller ones.
            if (const auto gap = parseWholeNumber(value, eanupc::addOnGapMaximum);
                gap && eanupc::isAddOnGap(static_cast<std::int32_t>(*gap))) {
                options.addOnGap = static_cast<std::int32_t>(*gap);
                return {};
            }
            return "malformed add-on gap " + quoted(value) + " (use a number of modules from " +
                   std::to_string(eanupc::addOnGapMinimum) + " to " + std::to_string(eanupc::addOnGapMaximum) + ")";
        case OptionId::BookNumberLine:
            options.bookNumberLine = true;
            return {};
        case OptionId::IssnVariant:
            // Kept as text rather than as a number, so that a leading zero survives: "00" stays
            // two characters.
            if (isTwoDigits(value)) {
                options.issnVariant = value;
                return {};
            }
            return "malformed ISSN variant " + quoted(value) + " (use two digits, e.g. 00)";
        case OptionId::TextPosition:
            if (const auto placement = textPlacementNamed(value)) {
                options.textPlacement = *placement;
                return {};
            }
            return "unknown text position " + quoted(value) + " (use below, above or none)";
        case OptionId::TextSize:
            if (const auto size = parseTextSize(value)) {
                options.textSize = size;
                return {};
            }
            return "malformed text size " + quoted(value) +
                   " (use points, 8pt, a length such as 3mm, or pixels, 40px or 40)";
        case OptionId::FontFace:
            if (value.empty()) {
                return "empty font pattern";
            }
            options.fontFace = value;
            return {};
        case OptionId::NoAsterisks:
            // The option is worded as a negative and the field as a positive, hence false here.
            options.startStopText = false;
            return {};
        case OptionId::BarReduction:
            if (const auto reduction = parseBarReduction(value)) {
                options.barReduction = reduction;
                return {};
            }
            return "malformed bar reduction " + quoted(value) +
                   " (use micrometres, 50um, a length such as 0.05mm, or pixels, 1px or 1)";
        case OptionId::Rotate:
            if (const auto rotation = rotationNamed(value)) {
                options.rotation = *rotation;
                return {};
            }
            return "unknown rotation " + quoted(value) + " (use 0, 90, 180 or 270 degrees clockwise)";
        case OptionId::Gs1Partial:
            options.gs1Partial = true;
            return {};
        case OptionId::Bearer:
            if (const auto style = bearerStyleNamed(value)) {
                options.itf14Bearer = *style;
                return {};
            }
            return "unknown bearer " + quoted(value) + " (use frame, bars or none)";
        case OptionId::BearerWidth:
            if (const auto modules = parseWholeNumber(value, largestBearer); modules && *modules > 0) {
                options.itf14BearerModules = static_cast<std::int32_t>(*modules);
                return {};
            }
            return "malformed bearer width " + quoted(value) + " (use a number of modules from 1 to " +
                   std::to_string(largestBearer) + ")";
        case OptionId::WideRatio:
            if (const auto halves = wideHalvesNamed(value)) {
                options.itf14WideHalves = *halves;
                return {};
            }
            return "unknown wide-to-narrow ratio " + quoted(value) + " (use 2, 2.5 or 3)";
        case OptionId::KeepGoing:
            options.keepGoing = true;
            return {};
        case OptionId::Header:
            options.header = true;
            return {};
        case OptionId::Mono:
            options.monochrome = true;
            return {};
        case OptionId::Verify:
            options.verify = true;
            return {};
        case OptionId::SkipExisting:
            options.skipExisting = true;
            return {};
        case OptionId::Transparent:
            options.transparent = true;
            return {};
        case OptionId::Strict:
            options.strict = true;
            return {};
        case OptionId::Lenient:
            options.lenient = true;
            return {};
        case OptionId::Force:
            options.force = true;
            return {};
        case OptionId::List:
            // The actions share one field, so a second one would silently replace the first.
            // parseCommandLine refuses --list together with --check before it calls this.
            options.action = CliAction::List;
            return {};
        case OptionId::Check:
            options.action = CliAction::Check;
            return {};
        case OptionId::EcLevel:
            // One option serves two symbologies, and the value tells them apart: a letter of LMQH
            // sets the QR level, a number the PDF417 level. "q" is stored as Q and "5" as PDF417
            // level 5, while "9" fails both. Whether the level suits the symbology is left to
            // checkSymbolOptions, since -s may come later.
            if (const auto level = parseQrLevel(value)) {
                options.qrLevel = level;
                return {};
            }
            if (const auto level = parseWholeNumber(value, 8)) {
                options.pdf417Level = static_cast<std::int32_t>(*level);
                return {};
            }
            return "malformed error-correction level " + quoted(value) +
                   " (use L, M, Q or H for QR Code, 0 to 8 for PDF417)";
        case OptionId::DmShape:
            if (const auto shape = parseDataMatrixShape(value)) {
                options.dataMatrixShape = *shape;
                return {};
            }
            return "malformed Data Matrix shape " + quoted(value) + " (use square, rectangle or any)";
        case OptionId::DmSize:
            if (const auto size = parseDataMatrixSize(value)) {
                options.dataMatrixSize = size;
                return {};
            }
            return "malformed Data Matrix size " + quoted(value) + " (use ROWSxCOLUMNS, e.g. 16x16 or 16x48)";
        case OptionId::Help:
            options.action = CliAction::Help;
            return {};
        case OptionId::Version:
            options.action = CliAction::Version;
            return {};
    }
    // Reached only for a value that is no enumerator, as each case above returns.
    return {};
}

using SeenOptions = std::bitset<optionCount>;

// Tells whether the user gave the option, which the stored value cannot always show: a value that
// was typed may equal the default.
bool seen(const SeenOptions& given, OptionId id) { return given.test(static_cast<std::size_t>(id)); }

// True when at least one of the placeholders occurs in the file name. It is a plain search for the
// text with its braces, so "{Text}" or "{ text }" does not count.
bool hasAny(std::string_view output, std::initializer_list<std::string_view> placeholders) {
    return std::any_of(placeholders.begin(), placeholders.end(),
                       [output](std::string_view placeholder) { return output.find(placeholder) != output.npos; });
}

// What the options of a run of many labels need besides those of one; empty when
// complete.
std::string checkRun(const CliOptions& options, const SeenOptions& given) {
    if (options.batch) {
        // Asks which options were given rather than for their values. A text after "--" is marked
        // as given too, so it is refused beside --batch just as -t is.
        for (const OptionId excluded : {OptionId::Text, OptionId::Count, OptionId::Step}) {
            if (seen(given, excluded)) {
                return "--batch takes its texts from the file; it cannot be combined with -t, --count or --step";
            }
        }
        if (options.output == "-") {
            return "a batch cannot go to standard output";
        }
        // Without one of these the file name would be the same for each record. One placeholder is
        // enough here; whether the names it yields differ depends on the batch.
        if (!hasAny(options.output, {"{text}", "{index}", "{name}", "{line}"})) {
            return "a batch needs {text}, {name}, {index} or {line} in the -o file name";
        }
    } else if (hasAny(options.output, {"{name}", "{line}"})) {
        return "{name} and {line} in the -o file name need --batch";
    }
    // The remaining checks stand outside the branch above because they concern runs without a
    // batch too: single drawings and series reach them as well.
    if (options.keepGoing && !options.batch) {
        return "--keep-going needs --batch";
    }
    if (options.header && !options.batch) {
        return "--header needs --batch";
    }
    // The two give opposite answers to what happens to a file that exists already, so neither
    // could win quietly.
    if (options.skipExisting && options.force) {
        return "--skip-existing and --force cannot be combined";
    }
    if (options.skipExisting && options.output == "-") {
        return "--skip-existing needs a file name";
    }
    return {};
}

// Compares numbers because the options store the symbology as a plain std::int32_t. A book number
// counts as EAN-13 here.
bool isSymbology(const CliOptions& options, std::initializer_list<Symbology> symbologies) noexcept {
    return std::any_of(symbologies.begin(), symbologies.end(), [&options](Symbology symbology) {
        return options.symbology == static_cast<std::int32_t>(symbology);
    });
}

// The encoding options the symbology takes; empty when those given are its own.
std::string checkSymbolOptions(const CliOptions& options, const SeenOptions& given) {
    // Looks at the stored level, not at whether --ec-level was given, because only the level shows
    // which of its two meanings was used. So "--ec-level 3" with QR Code fails at the next test,
    // whose message names the letters.
    if (options.qrLevel && !isSymbology(options, {Symbology::QrCode, Symbology::Gs1QrCode})) {
        return "--ec-level L, M, Q or H is QR Code's and GS1 QR Code's; PDF417 takes 0 to 8";
    }
    if (options.pdf417Level && !isSymbology(options, {Symbology::Pdf417})) {
        return "--ec-level 0 to 8 is PDF417's; QR Code takes L, M, Q or H";
    }
    // Here the given set is asked: dataMatrixShape always holds a value, so the field alone cannot
    // tell "--dm-shape square" from the default.
    if ((seen(given, OptionId::DmShape) || seen(given, OptionId::DmSize)) &&
        !isSymbology(options, {Symbology::DataMatrix, Symbology::Gs1DataMatrix})) {
        return "--dm-shape and --dm-size are for Data Matrix and GS1 DataMatrix";
    }
    if (seen(given, OptionId::DmShape) && seen(given, OptionId::DmSize)) {
        return "--dm-shape and --dm-size cannot be combined: the size sets the shape";
    }
    return {};
}

// What an action needs beyond well-formed values; empty when complete.
std::string checkCompleteness(const CliOptions& options, const SeenOptions& given) {
    // Answers whether nothing outside the allowed list was given, by clearing the allowed bits in
    // a copy and testing that none is left. given itself stays as it is for the checks that
    // follow.
    const auto only = [&given](std::initializer_list<OptionId> allowed) {
        SeenOptions rest = given;
        for (const auto id : allowed) {
            rest.reset(static_cast<std::size_t>(id));
        }
        return rest.none();
    };
    switch (options.action) {
        case CliAction::Help:
        case CliAction::Version:
            return {};
        case CliAction::List:
            // List needs no symbology or text, so it returns before the tests for missing options
            // below.
            return only({OptionId::List}) ? std::string() : "--list takes no other options";
        case CliAction::Check:
            // A whitelist: a new option is refused beside --check until it is added here. Since
            // --batch is not on the list, the tests below go on to demand both -s and -t for a
            // check.
            if (!only({OptionId::Check, OptionId::Symbology, OptionId::Text, OptionId::Strict, OptionId::Gs1Partial,
                       OptionId::WideRatio, OptionId::EcLevel, OptionId::DmShape, OptionId::DmSize})) {
                return "--check takes only -s, -t, --strict, --gs1-partial, --wide-ratio and the encoding options";
            }
            break;
        case CliAction::Draw:
            break;
    }
    // Asks whether the option was given, because the field alone does not show that a symbology
    // was chosen.
    if (!seen(given, OptionId::Symbology)) {
        return "missing -s SYMBOLOGY";
    }
    // An empty text, as in -t "", counts as given and passes; judging the text itself is not done
    // here.
    if (!seen(given, OptionId::Text) && !options.batch) {
        return "missing -t TEXT";
    }
    // Placed before the return for --check, so that a check and a drawing refuse the same encoding
    // options.
    if (std::string symbolOptions = checkSymbolOptions(options, given); !symbolOptions.empty()) {
        return symbolOptions;
    }
    // What follows concerns the output file, the drawing size and runs of many labels, none of
    // which a check has.
    if (options.action == CliAction::Check) {
        return {};
    }
    if (!seen(given, OptionId::Output)) {
        return "missing -o FILE.png";
    }
    // Either option would fix the width, so they cannot both hold. --height goes with --xdim, as
    // one sets the height and the other the width.
    if (seen(given, OptionId::Size) && seen(given, OptionId::XDimension)) {
        return "--size and --xdim cannot be combined: the X dimension sets the width";
    }
    if (seen(given, OptionId::Size) && seen(given, OptionId::Height)) {
        return "--size and --height cannot be combined: --size sets the height";
    }
    if (seen(given, OptionId::Step) && !options.count) {
        return "--step needs --count";
    }
    // Without --addon-gap the value counts as 0 and passes. With --verify a gap of 10 is accepted
    // and 11 refused, although 11 can be drawn when nothing is read back.
    if (options.verify && options.addOnGap.value_or(0) > verifiedAddOnGapMaximum) {
        return "--verify reads an add-on at most " + std::to_string(verifiedAddOnGapMaximum) +
               " modules from its symbol: use --addon-gap " + std::to_string(verifiedAddOnGapMaximum) + " or less";
    }
    if (options.bookNumber && options.count) {
        return "a series counts EAN-13 numbers: draw it with -s ean13 and the number's 13 digits";
    }
    if ((seen(given, OptionId::BookNumberLine) || seen(given, OptionId::IssnVariant)) && !options.bookNumber) {
        return "--isbn-line and --issn-variant need -s isbn, issn or ismn";
    }
    // Tests for --count itself, not for its value: even --count 1 is a series and needs a file
    // name.
    if (options.count && options.output == "-") {
        return "a series cannot go to standard output";
    }
    // A series of one writes a single file, so a fixed name will do. From two on, a name without a
    // placeholder would be used again for each symbol.
    if (options.count.value_or(1) > 1 && !hasAny(options.output, {"{text}", "{index}"})) {
        return "a series needs {text} or {index} in the -o file name";
    }
    return checkRun(options, given);
}

// After "--" the one argument left is the text, so that a text may start with "-".
std::string textAfterOptions(std::span<const std::string_view> rest, SeenOptions& given, CliOptions& options) {
    // rest holds what follows "--", without the marker itself.
    if (rest.empty()) {
        return "'--' must be followed by the text";
    }
    if (rest.size() > 1) {
        return "unexpected argument " + quoted(rest[1]) + " (only the text follows '--')";
    }
    if (seen(given, OptionId::Text)) {
        return "option --text is given twice";
    }
    // Marked by hand because this path bypasses the loop in parseCommandLine. Without it
    // checkCompleteness would report a missing -t, and checkRun would miss a text given beside
    // --batch.
    given.set(static_cast<std::size_t>(OptionId::Text));
    options.text = rest.front();
    return {};
}

}  // namespace

// Fills the settings of all the symbologies that have some, whichever was chosen:
// checkSymbolOptions has already refused levels, shapes and sizes that do not belong to it.
SymbolOptions symbolOptionsOf(const CliOptions& options) {
    SymbolOptions symbol;
    // The default is applied here and not in the options, where an empty level has to go on
    // meaning that none was given.
    symbol.qrCode.level = options.qrLevel.value_or(QrErrorCorrection::M);
    symbol.pdf417.errorCorrectionLevel = options.pdf417Level;
    // An exact size has to lift the restriction on the shape. With "--dm-size 16x48" and the
    // default shape, square, the encoder would be asked for a rectangle among the squares.
    symbol.dataMatrix.shape = options.dataMatrixSize ? DataMatrixShape::SquareOrRectangle : options.dataMatrixShape;
    symbol.dataMatrix.size = options.dataMatrixSize;
    symbol.gs1.acceptMissingPairs = options.gs1Partial;
    // Filled by position, so the order must stay that of the members: wide element in halves,
    // bearer style, bearer width.
    symbol.itf14 = {options.itf14WideHalves, options.itf14Bearer, options.itf14BearerModules};
    return symbol;
}

// Decides in order: the format asked for, no usable ending, a known ending, a special file. The
// second member of the result is the error message, empty on success; beside an error the format
// means nothing.
OutputFormatChoice outputFormatFor(std::string_view output, std::optional<OutputFormat> given, bool specialFile) {
    if (given) {
        return {*given, {}};
    }
    const std::size_t slash = output.find_last_of('/');
    // The ending is looked for in the last path component only, so the dot in "run.1/label" is not
    // mistaken for the start of one.
    const std::string_view fileName = slash == std::string_view::npos ? output : output.substr(slash + 1);
    const std::size_t dot = fileName.find_last_of('.');
    // A dot in first place marks a hidden file, not an ending: ".svg" is drawn as PNG. "label."
    // does have a dot further on, so its empty ending is looked up and not found.
    if (output == "-" || dot == std::string_view::npos || dot == 0) {
        return {OutputFormat::Png, {}};
    }
    const std::string_view extension = fileName.substr(dot + 1);
    if (const auto named = formatNamed(extension)) {
        return {*named, {}};
    }
    // A device or pipe may have a dot in its name that says nothing about a format, so an unknown
    // ending is no error there. A known ending still counts, as it was tried first.
    if (specialFile) {
        return {OutputFormat::Png, {}};
    }
    return {OutputFormat::Png, "cannot tell the format of " + quoted(output) +
                                   " (name it .png, .svg, .pdf or .eps, or give --format)"};
}

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    ParsedCommandLine result;
    SeenOptions given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        // Compared before splitOption, which would look up "--" as a long name and report an
        // unknown option. What remains is handed over whole, and the loop ends.
        if (name == endOfOptions) {
            result.error = textAfterOptions(arguments.subspan(i + 1), given, result.options);
            if (!result.ok()) {
                return result;
            }
            break;
        }
        std::optional<std::string_view> inlineValue;
        const OptionSpec* definition = splitOption(name, inlineValue);
        if (definition == nullptr) {
            // Chooses the wording only. A lone "-" is an unexpected argument, since it names no
            // option; "-x" is an unknown one.
            const bool looksLikeOption = name.size() > 1 && name.front() == '-';
            result.error = (looksLikeOption ? "unknown option " : "unexpected argument ") + quoted(name);
            return result;
        }
        // Answered at once, and the options read so far are thrown away, so help appears even when
        // the rest of the line is incomplete. An error in an earlier argument has already been
        // returned by then.
        if (definition->id == OptionId::Help || definition->id == OptionId::Version) {
            result.options = CliOptions{};
            result.options.action = definition->id == OptionId::Help ? CliAction::Help : CliAction::Version;
            return result;
        }
        // The bit belongs to the id and not to the spelling, so "-t A --text B" is caught as well.
        // The message gives the long name for both.
        if (given.test(static_cast<std::size_t>(definition->id))) {
            result.error = "option " + std::string(definition->longName) + " is given twice";
            return result;
        }
        given.set(static_cast<std::size_t>(definition->id));
        std::string_view value;
        if (definition->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // Moves the loop on, so that the value is not read as an option in the next round.
                // It is taken whatever it looks like: "-t -5" gives the text "-5".
                value = arguments[++i];
            } else {
                result.error = "option " + std::string(definition->longName) + " needs a value";
                return result;
            }
        } else if (inlineValue) {
            result.error = "option " + std::string(definition->longName) + " takes no value";
            return result;
        }
        // The same option twice was refused above, so an action other than Draw means that the
        // other one of the pair came before. This has to precede applyOption, which overwrites the
        // action.
        if (const bool conflictingAction = definition->id == OptionId::List || definition->id == OptionId::Check;
            conflictingAction && result.options.action != CliAction::Draw) {
            result.error = "--list and --check cannot be combined";
            return result;
        }
        result.error = applyOption(definition->id, value, result.options);
        if (!result.ok()) {
            return result;
        }
    }
    // Runs once after the loop, also when "--" ended it, since the rules on combinations need the
    // complete set.
    result.error = checkCompleteness(result.options, given);
    return result;
}

// Starts at 1 to leave out the program's name. The views point into the strings of argv and copy
// nothing, so those must outlive the result.
std::vector<std::string_view> argumentsOf(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

// Gives the spellings in the order of the table, with an empty short name where an option has
// none, so that callers need not know the table.
std::vector<OptionName> optionNames() {
    std::vector<OptionName> names;
    for (const OptionSpec& definition : optionSpecs) {
        names.push_back({definition.longName, definition.shortName});
    }
    return names;
}

// An unknown number and a record without a short name both give an empty view, so the caller
// cannot tell the two apart by it.
std::string_view shortSymbologyName(std::int32_t symbology) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    return record == nullptr ? std::string_view{} : record->shortName;
}

namespace {

// The names -s accepts, filled into lines of at most 80 columns.
std::string symbologyNameLines() {
    std::string lines = "SYMBOLOGY is a catalogue number (see --list) or one of (any case):";
    // column is the length of the line being filled, not of the whole string. The introduction is
    // 66 characters long, so after it a name of 13 still fits (66 + 1 + 13 = 80) and one of 14
    // starts a new line.
    std::size_t column = lines.size();
    const auto addName = [&](std::string_view name) {
        if (column + 1 + name.size() > 80) {
            // A continuation line begins with one space, hence column 1. The name is then added
            // without a further test.
            lines += "\n ";
            column = 1;
        } else {
            lines += " ";
            ++column;
        }
        lines += name;
        column += name.size();
    };
    for (const SymbologyRecord& record : symbologyRecords) {
        if (!record.shortName.empty()) {
            addName(record.shortName);
        }
    }
    for (const BookNumberName& entry : bookNumberNames) {
        addName(entry.name);
    }
    return lines + ".\nisbn, issn and ismn take a book, serial or music number as printed and draw\nthe EAN-13 it stands for.\n";
}

// The text starts right after the parenthesis, so help has no blank first line, and it ends with
// an empty line that sets off the symbology names. In a raw string quotes and backslashes stand
// for themselves.
constexpr std::string_view usageHead = R"(Usage:
  barcode-render -s SYMBOLOGY -t TEXT -o FILE [options]
  barcode-render -s SYMBOLOGY -t TEXT --count N [--step S] -o 'DIR/{text}.png' [options]
  barcode-render -s SYMBOLOGY --batch FILE -o 'DIR/{name}.png' [options]
  barcode-render --check [--strict] -s SYMBOLOGY -t TEXT
  barcode-render --list | --help | --version

)";

// Begins with a line break on purpose: it makes the blank line after the symbology names. Limits
// and defaults are written out by hand here, such as the add-on gap of at most 10 with --verify,
// so a change to a constant above has to be repeated in this text.
constexpr std::string_view usageOptions = R"(
Options:
  -s, --symbology SYM   symbology to draw
  -t, --text TEXT       data to encode; EAN/UPC numbers may be given complete,
                        with their check digit, which must then be right
  -o, --output FILE     file to write; '-' writes to standard output
  --format FMT          png, svg, pdf or eps (default: from the name's ending,
                        .png .svg .pdf .eps in any case; PNG for a name without
                        one, for '-' and for devices and pipes)
  --size WxH            drawing size in pixels (default: one that reads well for
                        the symbology; enlarged when too small for the symbol)
  --xdim LEN            X dimension (module width), e.g. 0.33mm, 13mil, 0.013in;
                        a bare number is millimetres. Drawn as round(LEN x DPI)
                        whole pixels, at least 1; not with --size
  --dpi DPI             printer resolution (default 300 when a length is given
                        in millimetres, mil or inches); PNG files state it
  --height LEN          drawing height, bars and digits: 15mm, 0.6in, or pixels
                        (120px or 120); not with --size
  --quiet-zone N        quiet zone in modules on both sides, counted from the
                        bars (default: the symbology's own, e.g. EAN-13 11 left
                        and 7 right)
  --margin PX           background border around everything (default 0)
  --text-position POS   below (the default), above (the symbologies whose text is
                        a line under the bars) or none: without text the bars
                        take its room
  --text-size LEN       height of the printed characters: points (8pt), a length
                        (3mm) or pixels (40px); at most the room beside the bars
  --font PATTERN        fontconfig pattern of the text's face (default OCR B)
  --no-asterisks        Code 39 without its printed start and stop '*'
  --bar-reduction LEN   draw every bar this much narrower and every space this
                        much wider: micrometres (50um), a length (0.05mm) or
                        whole pixels (1px); less than one module
  --rotate DEG          turn the image or page 0, 90, 180 or 270 degrees clockwise
  --bar-color RRGGBB    bar and text colour, RRGGBB or #RRGGBB (default 000000)
  --back-color RRGGBB   background colour, RRGGBB or #RRGGBB (default FFFFFF)
  --transparent         leave the background transparent
  --strict              refuse also a text that readers would refuse
  --lenient             draw a text whose data the symbol would change (wrong
                        length, characters outside the set) as the renderer
                        makes of it, with a warning, instead of refusing it
  --check               only judge the text: exit 0 when valid, 1 when not
  --count N             draw a series of N symbols, each text the number after
                        the one before
  --step S              distance between the numbers of a series (default 1)
  --force               let a series replace existing files, and any run replace
                        a file nobody may write to
  --batch FILE          draw one symbol per line of FILE ('-': standard input):
                        the text, optionally followed by a tab or a comma and a
                        name for {name}; blank lines and lines starting with '#'
                        are skipped
  --header              the batch's first line names its columns: text, name
  --keep-going          in a batch, write the good lines past a bad one and list
                        the bad ones at the end (exit status 1)
  --skip-existing       keep files that exist already and count them as skipped,
                        so that an interrupted run can resume
  --mono                draw the text without anti-aliasing: the image has two
                        colours only and the smallest PNG
  --verify              read every image back before its file is written; a
                        symbol that does not read as its data is not written
  -j, --jobs N          threads that draw a series or batch (default: one per
                        processor)
  --addon-gap N         modules between an EAN-13, UPC-A or UPC-E symbol and its
                        add-on (typed after '+', e.g. 9781565812314+52495), 7 to
                        12 (default 7, after UPC-A 9; at most 10 with --verify)
  --isbn-line           with -s isbn, issn or ismn: print the number as typed
                        above the symbol, e.g. ISBN 978-1-56581-231-4
  --issn-variant NN     with -s issn: the two variant digits (default 00)
  --gs1-partial         accept GS1 AIs without the AIs they require beside them,
                        for a symbol that carries part of an item's data
  --bearer STYLE        ITF-14 bearers: frame (default), bars (top and bottom)
                        or none
  --bearer-width N      ITF-14 bearer width in X dimensions (default 5)
  --wide-ratio R        ITF-14 wide-to-narrow ratio: 2, 2.5 (default) or 3
  --ec-level LEVEL      error correction: L, M, Q or H for QR Code and GS1 QR
                        Code (default M),
                        0 to 8 for PDF417 (default: the recommended level for
                        the amount of data)
  --dm-shape SHAPE      Data Matrix sizes to choose from: square (default),
                        rectangle or any, the smallest that holds the data
  --dm-size RxC         exactly this Data Matrix size, e.g. 16x16 or 16x48
  --list                print the symbology catalogue
  -h, --help            print this help
  --version             print the version
  --                    ends the options: the one argument after it is the
                        text, which may then start with '-'

In a series, {text} in the file name is replaced by the text each symbol encodes
(without check digit; '/', control characters, bytes that are not UTF-8 and a
leading '.' become '_', so no file lands outside the folder) and {index} by the number of the symbol from 0,
zero-padded to the width of N-1. Files are written whole or not at all.

In a batch, {text} and {index} are as in a series (N being the number of labels),
{name} is the name its line gives, made safe as {text} is, and {line} the number
of its line in the file. Every line is checked before the first file is written.

SVG, PDF and EPS files draw a module exactly one X dimension wide: --xdim, or
what the module's pixels measure at --dpi (96 dpi without one).

Examples:
  barcode-render -s ean13 -t 4006381333931 -o pack.png
  barcode-render -s ean13 -t 400638133393 --xdim 0.33mm --dpi 600 -o pack.pdf
  barcode-render -s code39 --height 15mm --xdim 10mil -o part.svg -- -A12
  barcode-render -s upca -t 03600029145 --count 100 -o 'labels/{text}.eps'
  barcode-render --check -s upce -t 2425261
  barcode-render -s isbn -t 1-56581-231-X+52495 --isbn-line -o book.png

Exit codes:
  0      done
  1      a text refused, or a file that could not be written
  2      the command line is wrong
  128+N  ended by signal N (130 for Ctrl-C); no partial file stays behind
)";

}  // namespace

// BARCODE_VERSION has to be a string literal, as the compiler joins it with its neighbours into
// one. The view therefore refers to static storage and stays valid.
std::string_view versionText() noexcept { return "barcode-render " BARCODE_VERSION "\n"; }

std::string_view usageText() noexcept {
    // Put together on the first call and kept, since a view of a local string would dangle once
    // the function returned. Initialising a static local is thread-safe in C++.
    static const std::string text = std::string(usageHead) + symbologyNameLines() + std::string(usageOptions);
    return text;
}

}  // namespace barcode
