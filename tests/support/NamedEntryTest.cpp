/*
 * Checks how a NamedEntry takes its name and value, how array elements start, and that deleting an
 * object through a PlatformObject pointer or reference runs the most derived destructor. The
 * destruction tests wrap a class in Counted, whose destructor adds to destructorRuns, and use the
 * DestructionCount fixture so that the count starts at zero. The last tests check that a
 * StatelessObject takes one pointer of space and that assigning to it leaves the target's class
 * alone.
 */
#include "support/NamedEntry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace barcode::testing {
namespace {

// Long enough to live on the heap, so that a destructor that never runs leaves a leak
// for the sanitizer build to report.
const std::string heapText(100, 'n');

int destructorRuns = 0;

// Counts how often the destructor of the class it extends is reached through the
// virtual dispatch of a base-class pointer or reference.
template <typename Entry>
class Counted : public Entry {
public:
    using Entry::Entry;
    ~Counted() override { ++destructorRuns; }
};

class DestructionCount : public ::testing::Test {
protected:
    // The counter is shared by the whole program, so without this a test would also count what
    // earlier tests destroyed.
    void SetUp() override { destructorRuns = 0; }
};

struct ConstructionCase {
    const char* label;
    const char* name;
    std::int32_t value;
    const char* expectedName;
};

class NamedEntryConstruction : public ::testing::TestWithParam<ConstructionCase> {};

TEST_P(NamedEntryConstruction, TakesNameAndValue) {
    const ConstructionCase& c = GetParam();
    const NamedEntry entry(c.name, c.value);
    EXPECT_EQ(entry.name, c.expectedName);
    EXPECT_EQ(entry.value, c.value);
}

// A null name must give an empty one without losing the value, 7 in the first case.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedEntryConstruction,
    ::testing::Values(ConstructionCase{"NullNameKeepsValue", nullptr, 7, ""},
                      ConstructionCase{"NameWithZero", "abc", 0, "abc"},
                      ConstructionCase{"EmptyNameWithNegative", "", INT32_MIN, ""},
                      ConstructionCase{"NameWithMaximum", "entry 2", INT32_MAX, "entry 2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NamedEntry, DefaultsToEmptyNameAndMinusOne) {
    const NamedEntry entry;
    EXPECT_TRUE(entry.name.empty());
    EXPECT_EQ(entry.value, -1);
}

TEST(NamedEntry, KeepsItsOwnCopyOfTheName) {
    char callerName[] = "abc";
    const NamedEntry entry(callerName, 0);
    // An entry that had kept the caller's pointer would now read "xbc".
    callerName[0] = 'x';
    EXPECT_EQ(entry.name, "abc");
    EXPECT_NE(entry.name.data(), callerName);
}

TEST(NamedEntry, ArrayElementsStartWithTheDefaults) {
    const std::unique_ptr<NamedEntry[]> entries(new NamedEntry[3]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(entries[i].name.empty());
        EXPECT_EQ(entries[i].value, -1);
    }
}

using NamedEntryDestruction = DestructionCount;

TEST_F(NamedEntryDestruction, DeletingAnArrayDestroysEveryElement) {
    // The pointer has the exact element type, because delete[] on an array through a base-class
    // pointer is undefined.
    auto* entries = new Counted<NamedEntry>[3];
    for (int i = 0; i < 3; ++i) {
        entries[i].name = heapText;
    }
    delete[] entries;
    EXPECT_EQ(destructorRuns, 3);
}

TEST_F(NamedEntryDestruction, DeletingThroughTheBaseReleasesTheName) {
    PlatformObject* object = new Counted<NamedEntry>(heapText.c_str(), 5);
    delete object;
    EXPECT_EQ(destructorRuns, 1);

    // The count goes on from the first deletion, so this one must bring it to 2.
    PlatformObject& reference = *new Counted<NamedEntry>(heapText.c_str());
    delete &reference;
    EXPECT_EQ(destructorRuns, 2);
}

template <typename Entry>
class TextEntryDestruction : public DestructionCount {};

using TextEntries = ::testing::Types<PrimaryTextEntry, SecondaryTextEntry>;
TYPED_TEST_SUITE(TextEntryDestruction, TextEntries);

TYPED_TEST(TextEntryDestruction, DeletingThroughTheBaseReleasesTheText) {
    auto* entry = new Counted<TypeParam>;
    entry->text = heapText;
    PlatformObject* object = entry;
    delete object;
    EXPECT_EQ(destructorRuns, 1);
}

class DerivedStateless : public StatelessObject {};

TEST(StatelessObject, HoldsNothingButItsVirtualTable) {
    EXPECT_EQ(sizeof(StatelessObject), sizeof(void*));
}

TEST(StatelessObject, CopyAndAssignmentCarryNoState) {
    DerivedStateless derived;
    StatelessObject& target = derived;
    // Copies only the base part, so that an object of the base class is then assigned to a derived
    // one.
    const StatelessObject source(derived);
    StatelessObject& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(typeid(target), typeid(DerivedStateless));
}

}  // namespace
}  // namespace barcode::testing
