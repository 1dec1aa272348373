/*
 * Checks that each query of FixedBufferWrapper hands the expected arguments to the routine behind
 * it and leaves a terminated text in the wrapper's own buffer. The fixture installs routines that
 * note their arguments in the global recorder and answer with recorder.answer. One parameterised
 * suite puts all five queries through the same checks; the other tests cover the context values,
 * reuse of the buffer, and query5, whose routine returns a pointer instead of filling the buffer.
 * recorder.subject has to point at the wrapper under test before a recording routine runs, because
 * describe dereferences it.
 */
#include "support/FixedBufferWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace barcode::testing {
namespace {

constexpr std::size_t bufferSize = FixedBufferWrapper::bufferSize;

// What the recording routines saw and what they answer with. Pointer arguments are
// recorded by what they point at, so that a buffer in the wrong place shows by name.
struct Recorder {
    const FixedBufferWrapper* subject = nullptr;
    // The latest call only: the routine's name, then its arguments in parameter order.
    std::vector<std::string> call;
    std::string answer = "answer";
};

// The recording routines are free functions with no handle to the running test, so what they see
// and what they answer both pass through this object.
Recorder recorder;

std::string describe(const void* pointer) {
    if (pointer == recorder.subject) {
        return "receiver";
    }
    return pointer == recorder.subject->buffer ? "buffer" : "foreign pointer";
}

void record(std::initializer_list<std::string> arguments) {
    // Assigns rather than appends, so an earlier call leaves no trace in the comparison.
    recorder.call = arguments;
}

// Respects the size of the buffer but not its terminator: an answer of bufferSize
// characters or more fills the whole buffer and leaves no terminator.
std::int32_t writeAnswer(char* buffer) {
    // The + 1 takes the terminator along when it fits: "answer" copies 7 bytes.
    std::memcpy(buffer, recorder.answer.c_str(), std::min(recorder.answer.size() + 1, bufferSize));
    return 0;
}

std::int32_t recordQuery1(std::int32_t a, std::int32_t b, std::int32_t p, char* buffer) {
    record({"outsideQuery1", std::to_string(a), std::to_string(b), std::to_string(p),
            describe(buffer)});
    return writeAnswer(buffer);
}

std::int32_t recordQuery2(std::int32_t a, std::int32_t b, std::int32_t p, char* buffer) {
    record({"outsideQuery2", std::to_string(a), std::to_string(b), std::to_string(p),
            describe(buffer)});
    return writeAnswer(buffer);
}

// Here and in recordQuery4 the buffer comes first, not last, and the recorded order shows that.
std::int32_t recordQuery3(char* buffer, std::int32_t a, std::int32_t b, std::int32_t p) {
    record({"outsideQuery3", describe(buffer), std::to_string(a), std::to_string(b),
            std::to_string(p)});
    return writeAnswer(buffer);
}

std::int32_t recordQuery4(char* buffer, std::int32_t a, std::int32_t b) {
    record({"outsideQuery4", describe(buffer), std::to_string(a), std::to_string(b)});
    return writeAnswer(buffer);
}

// Gets the wrapper itself instead of its buffer, and returns text that belongs to the recorder.
// The wrapper has to do the copying.
const char* recordQuery5(FixedBufferWrapper* receiver, std::int32_t a, std::int32_t b,
                         std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t p4,
                         std::int32_t p5, std::int32_t p6) {
    record({"outsideQuery5", describe(receiver), std::to_string(a), std::to_string(b),
            std::to_string(p1), std::to_string(p2), std::to_string(p3), std::to_string(p4),
            std::to_string(p5), std::to_string(p6)});
    return recorder.answer.c_str();
}

// The order matters: recordQuery1 and recordQuery2 have the same signature, so swapping them would
// compile. The name each one records would then fail the comparison.
constexpr OutsideRoutines recordingRoutines{recordQuery1, recordQuery2, recordQuery3,
                                            recordQuery4, recordQuery5};

// Installs the recording routines for one test and puts the defaults back afterwards, so
// no other test sees them.
class FixedBufferWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset clears subject too, so subject has to be set after it.
        recorder = Recorder{};
        recorder.subject = &wrapper;
        setOutsideRoutines(recordingRoutines);
    }
    void TearDown() override { setOutsideRoutines(defaultOutsideRoutines()); }

    FixedBufferWrapper wrapper;
};

struct QueryCase {
    const char* label;
    const char* (*run)(FixedBufferWrapper&);
    // "A" and "B" stand for the wrapper's context values at the time of the call.
    std::vector<std::string> expectedCall;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes.
void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.label;
}

class FixedBufferWrapperQuery : public FixedBufferWrapperTest,
                                public ::testing::WithParamInterface<QueryCase> {
protected:
    std::vector<std::string> expectedCall(std::int32_t a, std::int32_t b) const {
        // Works on a copy, as the parameter is shared by the tests. With a = 11 and b = 22,
        // {"outsideQuery4", "buffer", "A", "B"} becomes {"outsideQuery4", "buffer", "11", "22"}.
        std::vector<std::string> call = GetParam().expectedCall;
        for (std::string& argument : call) {
            if (argument == "A") {
                argument = std::to_string(a);
            } else if (argument == "B") {
                argument = std::to_string(b);
            }
        }
        return call;
    }

    void expectCallWithContext(FixedBufferWrapper& subject, std::int32_t a, std::int32_t b) {
        // The subject may be a wrapper other than the fixture's, as in HandsTheConstructedContext;
        // without this its buffer would be described as a foreign pointer.
        recorder.subject = &subject;
        // Cleared so that a query that calls no routine fails instead of matching the previous
        // record.
        recorder.call.clear();
        const char* result = GetParam().run(subject);
        EXPECT_EQ(recorder.call, expectedCall(a, b));
        // Compares addresses: the query must return the wrapper's buffer, not the routine's text.
        EXPECT_EQ(result, subject.buffer);
        EXPECT_STREQ(subject.buffer, recorder.answer.c_str());
    }
};

TEST_P(FixedBufferWrapperQuery, HandsDefaultContextOfZero) {
    expectCallWithContext(wrapper, 0, 0);
}

TEST_P(FixedBufferWrapperQuery, HandsTheContextInEffectAtTheCall) {
    wrapper.setContext(INT32_MIN, 22);
    expectCallWithContext(wrapper, INT32_MIN, 22);
    // A second context on the same wrapper shows that the values are read at each call and not
    // kept from the first.
    wrapper.setContext(11, INT32_MAX);
    expectCallWithContext(wrapper, 11, INT32_MAX);
}

TEST_P(FixedBufferWrapperQuery, HandsTheConstructedContext) {
    FixedBufferWrapper constructed(-5, 6);
    expectCallWithContext(constructed, -5, 6);
}

TEST_P(FixedBufferWrapperQuery, TerminatesAnOverlongTextInsideTheBuffer) {
    recorder.answer.assign(bufferSize + 140, 'x');
    GetParam().run(wrapper);
    // The first terminator must be the last byte of the buffer, so the text is cut no shorter than
    // necessary. For query1 to query4 writeAnswer has left none, so it has to come from the
    // wrapper.
    EXPECT_EQ(std::memchr(wrapper.buffer, '\0', bufferSize), wrapper.buffer + bufferSize - 1);
    EXPECT_EQ(std::string(wrapper.buffer), std::string(bufferSize - 1, 'x'));
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    AllQueries, FixedBufferWrapperQuery,
    ::testing::Values(
        QueryCase{"query1", [](FixedBufferWrapper& w) { return w.query1(-33); },
                  {"outsideQuery1", "A", "B", "-33", "buffer"}},
        QueryCase{"query2", [](FixedBufferWrapper& w) { return w.query2(44); },
                  {"outsideQuery2", "A", "B", "44", "buffer"}},
        QueryCase{"query3", [](FixedBufferWrapper& w) { return w.query3(55); },
                  {"outsideQuery3", "buffer", "A", "B", "55"}},
        QueryCase{"query4", [](FixedBufferWrapper& w) { return w.query4(); },
                  {"outsideQuery4", "buffer", "A", "B"}},
        QueryCase{"query5",
                  [](FixedBufferWrapper& w) { return w.query5(1, -2, 3, INT32_MIN, 5, INT32_MAX); },
                  {"outsideQuery5", "receiver", "A", "B", "1", "-2", "3", "-2147483648", "5",
                   "2147483647"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FixedBufferWrapperTest, ArrayElementsStartWithZeroContext) {
    // Without parentheses, new[] only default-initialises the elements, so the zeros have to come
    // from the class itself.
    const std::unique_ptr<FixedBufferWrapper[]> wrappers(new FixedBufferWrapper[3]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wrappers[i].contextA, 0);
        EXPECT_EQ(wrappers[i].contextB, 0);
    }
}

TEST_F(FixedBufferWrapperTest, SetContextKeepsTheLastTextAndReturnsTheWrapper) {
    recorder.answer = "before";
    wrapper.query2(1);
    EXPECT_EQ(&wrapper.setContext(7, 8), &wrapper);
    EXPECT_EQ(wrapper.contextA, 7);
    EXPECT_EQ(wrapper.contextB, 8);
    EXPECT_STREQ(wrapper.buffer, "before");
}

TEST_F(FixedBufferWrapperTest, LaterQueryReusesTheBufferAndReplacesTheText) {
    // The longer text goes first, so the second comparison fails if the new text does not end with
    // its own terminator.
    recorder.answer = "a rather long first answer";
    const char* first = wrapper.query1(1);
    recorder.answer = "short";
    const char* second = wrapper.query3(2);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "short");
}

TEST_F(FixedBufferWrapperTest, Query5KeepsItsOwnCopyOfTheText) {
    recorder.answer = "first answer";
    const char* result = wrapper.query5(0, 0, 0, 0, 0, 0);
    // Stops the test here if the pointer is the recorder's own, because the change below would
    // then alter result too.
    ASSERT_NE(result, recorder.answer.c_str());
    // Overwrites the first five characters with five others, so a result still tied to the answer
    // would read "later answer".
    recorder.answer.replace(0, 5, "later");
    EXPECT_STREQ(result, "first answer");
}

const char* returnNothing(FixedBufferWrapper*, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t) {
    return nullptr;
}

TEST_F(FixedBufferWrapperTest, Query5WithoutTextLeavesTheBufferEmpty) {
    recorder.answer = "earlier text";
    // Leaves text in the buffer, so the empty result below proves that a null answer clears it.
    wrapper.query5(0, 0, 0, 0, 0, 0);
    OutsideRoutines routines = recordingRoutines;
    routines.outsideQuery5 = returnNothing;
    setOutsideRoutines(routines);
    EXPECT_STREQ(wrapper.query5(0, 0, 0, 0, 0, 0), "");
}

// Passes the storage to returnUnterminated, whose fixed signature has no room for it.
const char* unterminatedText = nullptr;

const char* returnUnterminated(FixedBufferWrapper*, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t) {
    return unterminatedText;
}

// The storage ends right after the characters the buffer can hold, so reading one more
// in search of a terminator is an overflow for the sanitizer build.
TEST_F(FixedBufferWrapperTest, Query5ReadsNoFurtherThanTheBufferHolds) {
    const std::unique_ptr<char[]> storage(new char[bufferSize - 1]);
    std::memset(storage.get(), 'u', bufferSize - 1);
    unterminatedText = storage.get();
    OutsideRoutines routines = recordingRoutines;
    routines.outsideQuery5 = returnUnterminated;
    setOutsideRoutines(routines);
    EXPECT_EQ(std::string(wrapper.query5(0, 0, 0, 0, 0, 0)), std::string(bufferSize - 1, 'u'));
}

class Query5TextLength : public FixedBufferWrapperTest,
                         public ::testing::WithParamInterface<std::size_t> {};

// Writing past buffer would reach the context values that follow it.
TEST_P(Query5TextLength, CopiesAtMostWhatTheBufferHolds) {
    // Each byte of the two values is distinct and differs from both 'y' and zero, so a stray
    // character or terminator in any of them shows.
    wrapper.setContext(0x01020304, 0x05060708);
    recorder.answer.assign(GetParam(), 'y');
    EXPECT_EQ(std::string(wrapper.query5(0, 0, 0, 0, 0, 0)),
              std::string(std::min(GetParam(), bufferSize - 1), 'y'));
    EXPECT_EQ(wrapper.contextA, 0x01020304);
    EXPECT_EQ(wrapper.contextB, 0x05060708);
}

// bufferSize - 1 is the longest text kept whole; at bufferSize the first character is lost.
INSTANTIATE_TEST_SUITE_P(Lengths, Query5TextLength,
                         ::testing::Values(0, 1, bufferSize - 2, bufferSize - 1, bufferSize,
                                           bufferSize + 1, 4 * bufferSize));

}  // namespace
}  // namespace barcode::testing
