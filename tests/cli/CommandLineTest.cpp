/*
 * Table-driven tests that run argument lists through the command-line parser and check file names
 * made by the series naming function. Accepted lists are paired with the full options they must
 * yield, and rejected ones with a piece of the error text they must cause. One further test ties
 * the short symbology names to the catalogue records by walking the number range and parsing each
 * name back to its number. The tables hold string views, and a trace names the case at hand when a
 * check in a loop fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "SeriesNames.h"
#include "catalogue/SymbologyRecord.h"

namespace barcode::testing {
namespace {

// Taking a vector lets a test pass a braced list directly, as the catalogue test does.
ParsedCommandLine parse(const std::vector<std::string_view>& arguments) { return parseCommandLine(arguments); }

// Sets the three values an ordinary draw needs and leaves every other field at its default, so a
// case spells out just what its arguments change.
CliOptions drawOptions(std::int32_t symbology, std::string text, std::string output) {
    CliOptions options;
    options.symbology = symbology;
    options.text = std::move(text);
    options.output = std::move(output);
    return options;
}

struct ValidCase {
    const char* name;
    // The views do not own their characters. The cases use string literals, which outlive the
    // vector; a view of a temporary string would dangle by the time the test loop reads it.
    std::vector<std::string_view> arguments;
    CliOptions expected;
};

std::vector<ValidCase> validCases() {
    std::vector<ValidCase> cases;
    cases.push_back({"ShortNames", {"-s", "upca", "-t", "12345678901", "-o", "a.png"},
                     drawOptions(0, "12345678901", "a.png")});
    cases.push_back({"LongNamesWithEquals", {"--symbology=ean13", "--text=400638133393", "--output=e.png"},
                     drawOptions(2, "400638133393", "e.png")});
    {
        // One expected value serves two spellings: values glued to their option, and values given
        // as the next argument. Both must parse to the same options.
        auto expected = drawOptions(2, "400638133393", "-");
        expected.jobs = 4;
        cases.push_back({"ShortValuesAttached", {"-sean13", "-t400638133393", "-j4", "-o-"}, expected});
        cases.push_back(
            {"LongValuesAsNextArgument", {"--symbology", "ean13", "--text", "400638133393", "--jobs", "4", "--output", "-"},
             expected});
    }
    // With an attached value, everything after the option letter belongs to it, dashes included:
    // -t-A1 gives the text -A1 and is not split into further options.
    cases.push_back({"AttachedValueStartingWithDash", {"-s5", "-t-A1", "-ox.png"}, drawOptions(5, "-A1", "x.png")});
    // A symbology may be given by number as well as by name. 10 is stored unchanged, while 99 is
    // refused in the malformed values below.
    cases.push_back({"CatalogueNumber", {"-s", "10", "-t", "X", "-o", "x.png"}, drawOptions(10, "X", "x.png")});
    // Together with upca (0) and ean13 (2) used above, these names pin the numbers 0 to 6. The
    // name views point at literals, so they stay valid in the cases after this temporary vector is
    // gone.
    for (const auto& [name, number] : std::vector<std::pair<std::string_view, std::int32_t>>{
             {"upce", 1}, {"ean8", 3}, {"itf", 4}, {"code39", 5}, {"ean13-prefixed", 6}}) {
        cases.push_back({"ShortName", {"-s", name, "-t", "1", "-o", "a.png"}, drawOptions(number, "1", "a.png")});
    }
    {
        auto expected = drawOptions(0, "1", "a.png");
        expected.size = RequestedSize{250, 60};
        expected.margin = 20;
        cases.push_back({"SizeAndMargin", {"-s", "0", "-t", "1", "--size", "250x60", "--margin", "20", "-o", "a.png"},
                         expected});
        cases.push_back(
            {"SizeUpperCaseX", {"-s", "0", "-t", "1", "--size=250X60", "--margin=20", "-o", "a.png"}, expected});
    }
    {
        auto expected = drawOptions(0, "1", "a.png");
        // 2147483647 is the largest signed 32-bit value and must still be accepted for width and
        // margin; 2147483648 is refused in the malformed values below.
        expected.size = RequestedSize{2147483647, 1};
        expected.margin = 2147483647;
        cases.push_back({"LargestNumbers",
                         {"-s", "0", "-t", "1", "--size", "2147483647x1", "--margin", "2147483647", "-o", "a.png"},
                         expected});
    }
    {
        auto expected = drawOptions(0, "1", "a.png");
        expected.barColor = 0x0000FF;   // red as ColorRef 0x00BBGGRR
        expected.backColor = 0x80FF00;  // 00FF80: green and some blue
        expected.transparent = true;
        cases.push_back({"ColoursTurnedRound",
                         {"-s", "0", "-t", "1", "--bar-color", "FF0000", "--back-color", "00ff80", "--transparent",
                          "-o", "a.png"},
                         expected});
        cases.push_back({"ColoursWithHash",
                         {"-s", "0", "-t", "1", "--bar-color=#FF0000", "--back-color", "#00ff80", "--transparent",
                          "-o", "a.png"},
                         expected});
    }
    {
        auto expected = drawOptions(2, "400638133390", "out/{text}.png");
        expected.count = 25;
        // The step reaches up to the largest unsigned 32-bit value, hence the u suffix; one more,
        // 4294967296, must be rejected rather than wrap round to 0.
        expected.step = 4294967295u;
        expected.force = true;
        expected.strict = true;
        cases.push_back({"Series",
                         {"-s", "ean13", "-t", "400638133390", "--count", "25", "--step", "4294967295", "--force",
                          "--strict", "-o", "out/{text}.png"},
                         expected});
    }
    {
        auto expected = drawOptions(4, "12", "a.png");
        // A series of one cannot overwrite its own files, so a plain a.png is accepted here,
        // whereas --count 2 with x.png must fail for want of {text} or {index}. A step of 0 is
        // valid too.
        expected.count = 1;
        expected.step = 0;
        cases.push_back({"SeriesOfOneNeedsNoPlaceholder",
                         {"-s", "itf", "-t", "12", "--count", "1", "--step", "0", "-o", "a.png"}, expected});
    }
    // An option that needs a value takes the next argument even if it begins with a dash, so -5 is
    // text here and not an unknown option.
    cases.push_back({"TextStartingWithDash", {"-s", "code39", "-t", "-5", "-o", "-"}, drawOptions(5, "-5", "-")});
    // An empty text that was given differs from a missing one: this parses, while leaving out -t
    // is an error. An empty output name, by contrast, is refused.
    cases.push_back({"EmptyText", {"-s", "itf", "-t", "", "-o", "a.png"}, drawOptions(4, "", "a.png")});
    {
        CliOptions expected;
        expected.action = CliAction::List;
        cases.push_back({"List", {"--list"}, expected});
    }
    {
        // A check draws nothing, so output stays at its default; passing -o together with --check
        // is an error in the conflict table below.
        CliOptions expected;
        expected.action = CliAction::Check;
        expected.symbology = 0;
        expected.text = "1234567890A";
        cases.push_back({"Check", {"--check", "-s", "upca", "-t", "1234567890A"}, expected});
    }
    {
        CliOptions expected = drawOptions(0, "1", "x.png");
        expected.textPlacement = TextPlacement::None;
        expected.fontFace = "DejaVu Sans Mono";
        expected.startStopText = false;
        // Micrometres are stored as millimetres: 50um is 50 / 1000 = 0.05. Pixels keep their own
        // unit, as the 1px case below shows.
        expected.barReduction = Length{0.05, Length::Unit::Millimetres};
        expected.rotation = Rotation::ThreeQuarters;
        cases.push_back({"Layout",
                         {"-s", "upca", "-t", "1", "-o", "x.png", "--text-position", "none", "--font",
                          "DejaVu Sans Mono", "--no-asterisks", "--bar-reduction", "50um", "--rotate", "270"},
                         expected});
        // Assigning a fresh value clears the font, rotation and other layout fields set for the
        // previous case.
        expected = drawOptions(5, "A", "x.png");
        expected.textPlacement = TextPlacement::Above;
        cases.push_back({"TextAbove", {"-s", "code39", "-t", "A", "-o", "x.png", "--text-position", "above"}, expected});
        expected = drawOptions(0, "1", "x.png");
        // A point is 1/72 inch and an inch is 25.4 mm, so 9pt comes to 25.4 / 72 * 9 = 3.175 mm.
        expected.textSize = Length{25.4 / 72.0 * 9.0, Length::Unit::Millimetres};
        expected.barReduction = Length{1, Length::Unit::Pixels};
        cases.push_back({"LayoutLengths",
                         {"-s", "upca", "-t", "1", "-o", "x.png", "--text-size", "9pt", "--bar-reduction", "1px"},
                         expected});
    }
    {
        // Help overrides the rest of the line: the -s upca before it leaves no trace in the
        // expected options, and the unknown --bogus after it raises no error.
        CliOptions expected;
        expected.action = CliAction::Help;
        cases.push_back({"Help", {"--help"}, expected});
        cases.push_back({"HelpAfterOtherOptions", {"-s", "upca", "-h", "--bogus"}, expected});
    }
    return cases;
}

TEST(CommandLineTest, AcceptsWellFormedArguments) {
    for (const auto& testCase : validCases()) {
        SCOPED_TRACE(testCase.name);
        const auto parsed = parse(testCase.arguments);
        // A failed ASSERT leaves the whole test function, so cases after a wrongly rejected one do
        // not run. The comparison below is an EXPECT and lets the loop go on.
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.options, testCase.expected);
    }
}

struct InvalidCase {
    std::vector<std::string_view> arguments;
    // Matched as a substring of the error, so a case may give just the part that matters, such as
    // "malformed size" without the quoted value.
    std::string_view expectedMessage;
};

// Completes arguments with whatever else a draw needs, so that each case has one fault.
std::vector<std::string_view> withDrawBasics(std::vector<std::string_view> arguments) {
    for (const auto& [option, value] : std::vector<std::pair<std::string_view, std::string_view>>{
             {"-s", "upca"}, {"-t", "1"}, {"-o", "x.png"}}) {
        bool given = false;
        for (const auto argument : arguments) {
            // Only the exact spellings -s, -t and -o count as given. A case written with --output
            // or -ox.png would get a second output appended and could fail for the duplicate
            // instead of its own fault.
            given = given || argument == option;
        }
        if (!given) {
            // Missing options go at the end, which keeps the case's own arguments first for the
            // trace. The inner loop over the vector has finished, so growing it here invalidates
            // no iterator in use.
            arguments.push_back(option);
            arguments.push_back(value);
        }
    }
    return arguments;
}

TEST(CommandLineTest, RejectsMalformedValuesNamingThem) {
    // Several values sit just past a limit or could be misread. 4294967296 cut to 32 bits would be
    // 0, a valid symbology. 0x10 means width 0 and height 10, not hexadecimal 16, and both sides
    // must be at least 1. Signs, leading spaces and exponents are refused in sizes, and a colour
    // has exactly six hex digits after at most one hash.
    const std::vector<InvalidCase> cases = {
        {{"-s", "nosuch"}, "unknown symbology 'nosuch'"},
        {{"-s", "99"}, "unknown symbology '99'"},
        {{"-s", "-1"}, "unknown symbology '-1'"},
        {{"-s", "UPC_A"}, "unknown symbology 'UPC_A'"},
        {{"-s", ""}, "unknown symbology ''"},
        {{"-s", "4294967296"}, "unknown symbology"},
        {{"--size", "0x-5"}, "malformed size '0x-5'"},
        {{"--size", "12"}, "malformed size '12'"},
        {{"--size", "x3"}, "malformed size 'x3'"},
        {{"--size", "3x"}, "malformed size '3x'"},
        {{"--size", "0x10"}, "malformed size '0x10'"},
        {{"--size", "10x0"}, "malformed size '10x0'"},
        {{"--size", "2147483648x10"}, "malformed size"},
        {{"--size", "10x99999999999999999999"}, "malformed size"},
        {{"--size", "10x10x10"}, "malformed size"},
        {{"--size", "+10x10"}, "malformed size"},
        {{"--size", " 10x10"}, "malformed size"},
        {{"--size", "1e3x10"}, "malformed size"},
        {{"--margin", "-1"}, "malformed margin '-1'"},
        {{"--margin", "2147483648"}, "malformed margin"},
        {{"--margin", ""}, "malformed margin"},
        {{"--bar-color", "12345"}, "malformed colour '12345'"},
        {{"--bar-color", "1234567"}, "malformed colour"},
        {{"--back-color", "GG0000"}, "malformed colour 'GG0000'"},
        {{"--back-color", "#FF000"}, "malformed colour"},
        {{"--back-color", "##FF0000"}, "malformed colour '##FF0000'"},
        {{"--bar-color", "FF0000#"}, "malformed colour"},
        {{"-j0"}, "malformed jobs '0'"},
        {{"--count", "0", "-o", "{index}.png"}, "malformed count '0'"},
        {{"--count", "1000001", "-o", "{index}.png"}, "malformed count"},
        {{"--count", "-3", "-o", "{index}.png"}, "malformed count"},
        {{"--count", "2", "--step", "4294967296", "-o", "{index}.png"}, "malformed step"},
        {{"--count", "2", "--step", "-1", "-o", "{index}.png"}, "malformed step"},
        {{"-o", ""}, "empty output file name"},
        {{"--text-position", "over"}, "unknown text position 'over' (use below, above or none)"},
        {{"--text-size", "9pts"}, "malformed text size '9pts'"},
        {{"--text-size", "0pt"}, "malformed text size"},
        {{"--font", ""}, "empty font pattern"},
        {{"--bar-reduction", "-1px"}, "malformed bar reduction '-1px'"},
        {{"--bar-reduction", "um"}, "malformed bar reduction"},
        {{"--rotate", "45"}, "unknown rotation '45'"},
        {{"--rotate", "360"}, "unknown rotation"},
    };
    for (const auto& testCase : cases) {
        const auto arguments = withDrawBasics(testCase.arguments);
        // Indexing two entries is in bounds because completion guarantees at least -s, -t and -o
        // with their values. For -j0 the trace reads "-j0 -s".
        SCOPED_TRACE(std::string(arguments[0]) + " " + std::string(arguments[1]));
        const auto parsed = parse(arguments);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error.find(testCase.expectedMessage), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(CommandLineTest, RejectsIncompleteOrConflictingArguments) {
    // These lists are passed as they stand, since a missing option is often the very fault. Short
    // and long forms count as one option, so -s followed by --symbology=ean13 is a duplicate, and
    // messages use the long name even for -j or -t2. After -- the error names -B2, not -A1, so the
    // first dashed argument there is accepted.
    const std::vector<InvalidCase> cases = {
        {{}, "missing -s"},
        {{"-t", "1", "-o", "x.png"}, "missing -s"},
        {{"-s", "upca", "-o", "x.png"}, "missing -t"},
        {{"-s", "upca", "-t", "1"}, "missing -o"},
        {{"--check", "-t", "1"}, "missing -s"},
        {{"--check", "-s", "upca"}, "missing -t"},
        {{"-s", "upca", "-t", "1", "--size"}, "--size needs a value"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "--foo"}, "unknown option '--foo'"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "-x"}, "unknown option '-x'"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "-xyz"}, "unknown option '-xyz'"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "-hx"}, "unknown option '-hx'"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "-j"}, "--jobs needs a value"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "-t2"}, "--text is given twice"},
        {{"-s", "upca", "-o", "x.png", "--", "-A1", "-B2"}, "unexpected argument '-B2'"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "stray"}, "unexpected argument 'stray'"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "-"}, "unexpected argument '-'"},
        {{"-s", "upca", "-s", "ean13", "-t", "1", "-o", "x.png"}, "--symbology is given twice"},
        {{"-s", "upca", "--symbology=ean13", "-t", "1", "-o", "x.png"}, "--symbology is given twice"},
        {{"-s", "upca", "-t", "1", "-o", "x.png", "--transparent=yes"}, "--transparent takes no value"},
        {{"--list", "-s", "upca"}, "--list takes no other options"},
        {{"--list", "--check"}, "cannot be combined"},
        {{"--check", "-s", "upca", "-t", "1", "-o", "x.png"},
         "--check takes only -s, -t, --strict, --gs1-partial, --wide-ratio and the encoding options"},
        {{"-s", "upca", "-t", "1", "--count", "2", "-o", "x.png"}, "needs {text} or {index}"},
        {{"-s", "upca", "-t", "1", "--count", "2", "-o", "-"}, "standard output"},
        {{"-s", "upca", "-t", "1", "--step", "2", "-o", "x.png"}, "--step needs --count"},
    };
    for (const auto& testCase : cases) {
        std::string trace;
        // The trace is built by a loop because the first case has no arguments, so reading
        // arguments[0] would be out of bounds.
        for (const auto argument : testCase.arguments) {
            trace += std::string(argument) + " ";
        }
        SCOPED_TRACE(trace);
        const auto parsed = parse(testCase.arguments);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error.find(testCase.expectedMessage), std::string::npos) << parsed.error;
    }
}

TEST(CommandLineTest, ShortNamesCoverExactlyTheCatalogue) {
    // The cast to a signed type matters: compared with an unsigned size, -1 would convert to a
    // huge number and the loop below would end before its first pass.
    const auto records = static_cast<std::int32_t>(symbologyRecords.size());
    // Starts one below the first number and ends one past the last, so both neighbours of the
    // valid range are checked to have an empty name.
    for (std::int32_t symbology = -1; symbology <= records; ++symbology) {
        SCOPED_TRACE(symbology);
        const bool catalogued = symbology >= 0 && symbology < records;
        EXPECT_EQ(!shortSymbologyName(symbology).empty(), catalogued);
        if (catalogued) {
            // Feeds the name back through the parser, so a name that is missing there, or shared
            // by two symbologies, shows up as an error or a different number.
            const auto parsed = parse({"-s", shortSymbologyName(symbology), "-t", "1", "-o", "a.png"});
            ASSERT_TRUE(parsed.ok()) << parsed.error;
            EXPECT_EQ(parsed.options.symbology, symbology);
        }
    }
}

TEST(SeriesNamesTest, FillsPlaceholdersAndKeepsTextsInsideTheFolder) {
    struct Case {
        std::string_view pattern;
        std::string_view text;
        std::uint32_t index;
        std::uint32_t count;
        std::string_view expected;
    };
    // The index is padded to the width of the last index, count - 1: with 25 files the last is 24,
    // so 7 becomes 07, while 10 files need one digit and 11 need two. In the text, slashes and
    // control characters become underscores, as does a leading dot, so ../../etc/x turns into
    // _._.._etc_x. Inserted text is not expanded again, and unknown placeholders such as {txt}
    // stay as written.
    const std::vector<Case> cases = {
        {"out/{text}.png", "400638133390", 0, 25, "out/400638133390.png"},
        {"out/{index}.png", "x", 7, 25, "out/07.png"},
        {"out/{index}.png", "x", 0, 1, "out/0.png"},
        {"out/{index}.png", "x", 9, 10, "out/9.png"},
        {"out/{index}.png", "x", 10, 11, "out/10.png"},
        {"out/{index}.png", "x", 5, 1000000, "out/000005.png"},
        {"{index}-{text}-{text}.png", "AB", 3, 100, "03-AB-AB.png"},
        {"out/{text}.png", "../../etc/x", 0, 1, "out/_._.._etc_x.png"},
        {"out/{text}.png", "/abs", 0, 1, "out/_abs.png"},
        {"out/{text}.png", ".hidden", 0, 1, "out/_hidden.png"},
        {"out/{text}.png", "..", 0, 1, "out/_..png"},
        {"out/{text}.png", "a\tb\nc", 0, 1, "out/a_b_c.png"},
        {"out/{text}.png", "{index}", 4, 10, "out/{index}.png"},
        {"out/{txt}.png", "x", 0, 1, "out/{txt}.png"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.pattern) + " " + std::string(testCase.text));
        EXPECT_EQ(seriesFileName(testCase.pattern, testCase.text, testCase.index, testCase.count), testCase.expected);
    }
}

}  // namespace
}  // namespace barcode::testing
