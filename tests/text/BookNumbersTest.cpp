/*
 * Checks how a typed ISBN, ISSN or ISMN becomes an EAN-13 with its add-on and printed line, and
 * how bad input is refused. Both suites are tables whose rows hold the function to call, the typed
 * text and the outcome. A good row's number also goes through the barcode encoder, so two
 * computations of the check digit are held against each other. A bad row fixes the problem's kind
 * and its exact message, so rewording a message means changing rows here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "catalogue/Symbology.h"
#include "renderer/BarcodeRenderer.h"
#include "symbologies/eanupc/BookNumbers.h"

namespace barcode::testing {
namespace {

using eanupc::BookNumber;
using eanupc::BookNumberEntry;
using eanupc::BookNumberProblemKind;
using Entry = BookNumberEntry (*)(std::string_view);

// These wrappers share one signature, so a row can hold any of them as a plain function pointer. A
// row has no place for the ISSN variant, so it is fixed by the wrapper chosen.
BookNumberEntry isbn(std::string_view typed) { return eanupc::isbnEntry(typed); }
BookNumberEntry issn(std::string_view typed) { return eanupc::issnEntry(typed); }
BookNumberEntry issnVariant01(std::string_view typed) { return eanupc::issnEntry(typed, "01"); }
// One digit is too short for a variant, so a correct ISSN must still be refused through this one.
BookNumberEntry issnVariant5(std::string_view typed) { return eanupc::issnEntry(typed, "5"); }
BookNumberEntry ismn(std::string_view typed) { return eanupc::ismnEntry(typed); }

struct GoodCase {
    Entry entry;
    std::string typed;
    BookNumber number;

    // GoogleTest finds this friend by argument lookup and names the row by its typed text instead
    // of dumping the bytes of the struct.
    friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class BookNumberTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(BookNumberTest, BecomesTheEan13AndItsLine) {
    const GoodCase& c = GetParam();
    const BookNumberEntry entry = c.entry(c.typed);
    // The streamed text is evaluated only when the assertion fails, which is when there is a
    // problem to dereference.
    ASSERT_TRUE(entry.ok()) << eanupc::describeBookNumberProblem(*entry.problem);
    EXPECT_EQ(entry.number, c.number);
    // The EAN-13 encoder computes the same check digit, so the number draws as given.
    const auto encoded =
        BarcodeRenderer::encodedSymbol(static_cast<std::int32_t>(Symbology::Ean13), entry.number.ean13.substr(0, 12));
    // Only the first twelve digits went in, so equality means the encoder arrived at the same
    // thirteenth.
    EXPECT_EQ(encoded->data, entry.number.ean13);
}

// The ten-character form drops its check character, gains 978 and gets a new check digit:
// 978156581231 weighs 31 + 3 * 25 = 106, so 4 follows. The printed line keeps the typed grouping,
// with runs of spaces turned into single hyphens; a number typed without separators stays without
// them.
INSTANTIATE_TEST_SUITE_P(
    Isbn, BookNumberTest,
    ::testing::Values(
        GoodCase{isbn, "1-56581-231-X", {"9781565812314", "", "ISBN 978-1-56581-231-4"}},
        GoodCase{isbn, "978-1-56581-231-4", {"9781565812314", "", "ISBN 978-1-56581-231-4"}},
        GoodCase{isbn, "156581231x", {"9781565812314", "", "ISBN 9781565812314"}},
        GoodCase{isbn, "1-56581-231-X+52495", {"9781565812314", "52495", "ISBN 978-1-56581-231-4"}},
        GoodCase{isbn, "ISBN 978-1-56581-231-4", {"9781565812314", "", "ISBN 978-1-56581-231-4"}},
        GoodCase{isbn, "isbn: 0 306  40615 2", {"9780306406157", "", "ISBN 978-0-306-40615-7"}},
        GoodCase{isbn, "ISBN-13: 978-1-56581-231-4", {"9781565812314", "", "ISBN 978-1-56581-231-4"}},
        GoodCase{isbn, "ISBN-10 1-56581-231-X", {"9781565812314", "", "ISBN 978-1-56581-231-4"}},
        GoodCase{isbn, "979-10-90636-07-1", {"9791090636071", "", "ISBN 979-10-90636-07-1"}}));

// Seven digits of the ISSN go between 977 and the variant, 00 unless given; the ISSN's own check
// character is left out. Variant 00 makes 977031784700 end in 1, and 01 makes it end in 8. Unlike
// an ISBN, the printed ISSN gets its hyphen even when typed without one.
INSTANTIATE_TEST_SUITE_P(
    Issn, BookNumberTest,
    ::testing::Values(GoodCase{issn, "0317-8471+05", {"9770317847001", "05", "ISSN 0317-8471"}},
                      GoodCase{issn, "0317 8471", {"9770317847001", "", "ISSN 0317-8471"}},
                      GoodCase{issnVariant01, "03178471", {"9770317847018", "", "ISSN 0317-8471"}},
                      GoodCase{issn, "ISSN 2434-561x+12", {"9772434561006", "12", "ISSN 2434-561X"}}));

// A leading M stands for 979-0, and the check digit stays the same in both forms, here 7.
INSTANTIATE_TEST_SUITE_P(
    Ismn, BookNumberTest,
    ::testing::Values(GoodCase{ismn, "979-0-2306-7118-7", {"9790230671187", "", "ISMN 979-0-2306-7118-7"}},
                      GoodCase{ismn, "M-2306-7118-7", {"9790230671187", "", "ISMN 979-0-2306-7118-7"}},
                      GoodCase{ismn, "m230671187", {"9790230671187", "", "ISMN 9790230671187"}}));

struct BadCase {
    Entry entry;
    std::string typed;
    BookNumberProblemKind kind;
    std::string message;

    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class BookNumberProblemTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BookNumberProblemTest, IsRefusedWithItsReason) {
    const BadCase& c = GetParam();
    const BookNumberEntry entry = c.entry(c.typed);
    // Stops before the problem is dereferenced, and shows the number that was wrongly accepted.
    ASSERT_FALSE(entry.ok()) << entry.number.ean13;
    EXPECT_EQ(entry.problem->kind, c.kind);
    EXPECT_EQ(eanupc::describeBookNumberProblem(*entry.problem), c.message);
}

// Positions count from 1 in the text as typed, hyphens included, so the inner X of "1-56581-X31-X"
// is at 9. Lengths leave hyphens out: "1-56581-231" has 9 characters. X may only be the last of
// ten characters, where it means 10: the weighted sum of 156581231 is 210, which needs 10 more to
// reach a multiple of 11.
INSTANTIATE_TEST_SUITE_P(
    Isbn, BookNumberProblemTest,
    ::testing::Values(
        BadCase{isbn, "1-56581-231-5", BookNumberProblemKind::WrongCheck,
                "check character 5 does not match, expected X"},
        BadCase{isbn, "978-1-56581-231-5", BookNumberProblemKind::WrongCheck,
                "check digit 5 does not match, expected 4"},
        BadCase{isbn, "1-56581-231", BookNumberProblemKind::WrongLength,
                "ISBN has 9 characters, expected 10 or 13 characters"},
        BadCase{isbn, "1-56581-X31-X", BookNumberProblemKind::BadCharacter,
                "'X' at position 9 has no place in an ISBN"},
        BadCase{isbn, "978-1-56581-231-X", BookNumberProblemKind::BadCharacter,
                "'X' at position 17 has no place in an ISBN"},
        BadCase{isbn, "1.56581.231.X", BookNumberProblemKind::BadCharacter,
                "'.' at position 2 has no place in an ISBN"},
        BadCase{isbn, "977-1-56581-231-4", BookNumberProblemKind::WrongPrefix,
                "a 13-digit ISBN begins with 978 or 979 (979-0 numbers are ISMNs)"},
        BadCase{isbn, "979-0-2306-7118-7", BookNumberProblemKind::WrongPrefix,
                "a 13-digit ISBN begins with 978 or 979 (979-0 numbers are ISMNs)"},
        BadCase{isbn, "1-56581-231-X+123", BookNumberProblemKind::BadAddOn,
                "add-on +123 has 3 digits, expected 2 or 5"}));

INSTANTIATE_TEST_SUITE_P(
    Issn, BookNumberProblemTest,
    ::testing::Values(BadCase{issn, "0317-8472", BookNumberProblemKind::WrongCheck,
                              "check character 2 does not match, expected 1"},
                      BadCase{issn, "0317-847", BookNumberProblemKind::WrongLength,
                              "ISSN has 7 characters, expected 8 characters"},
                      BadCase{issn, "0317-X471", BookNumberProblemKind::BadCharacter,
                              "'X' at position 6 has no place in an ISSN"},
                      BadCase{issnVariant5, "0317-8471", BookNumberProblemKind::BadVariant,
                              "the ISSN variant must be two digits"},
                      BadCase{issn, "0317-8471+5", BookNumberProblemKind::BadAddOn,
                              "add-on +5 has 1 digit, expected 2 or 5"}));

// The M counts as a character in the length, so "M-2306-7118" has 9, and it is accepted only at
// the front.
INSTANTIATE_TEST_SUITE_P(
    Ismn, BookNumberProblemTest,
    ::testing::Values(BadCase{ismn, "M-2306-7118-5", BookNumberProblemKind::WrongCheck,
                              "check digit 5 does not match, expected 7"},
                      BadCase{ismn, "979-0-2306-7118-5", BookNumberProblemKind::WrongCheck,
                              "check digit 5 does not match, expected 7"},
                      BadCase{ismn, "979-1-2306-7118-7", BookNumberProblemKind::WrongPrefix,
                              "a 13-digit ISMN begins with 979-0"},
                      BadCase{ismn, "979-0-M306-7118-7", BookNumberProblemKind::BadCharacter,
                              "'M' at position 7 has no place in an ISMN"},
                      BadCase{ismn, "M-2306-7118", BookNumberProblemKind::WrongLength,
                              "ISMN has 9 characters, expected 13 digits, or M and 9 digits"}));

}  // namespace
}  // namespace barcode::testing
