#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/PlatformObject.h"

namespace barcode {

class FixedBufferWrapper;

// The five routines a host supplies to answer the wrapper's queries. The first four
// write their text into the buffer they are handed; the fifth returns the address of
// its text, which the wrapper copies. Only the text is used: the routines' own results
// are ignored. Every pointer of an installed set must be non-null.
struct OutsideRoutines {
    std::int32_t (*outsideQuery1)(std::int32_t contextA, std::int32_t contextB, std::int32_t p,
                                  char* buffer);
    std::int32_t (*outsideQuery2)(std::int32_t contextA, std::int32_t contextB, std::int32_t p,
                                  char* buffer);
    std::int32_t (*outsideQuery3)(char* buffer, std::int32_t contextA, std::int32_t contextB,
                                  std::int32_t p);
    std::int32_t (*outsideQuery4)(char* buffer, std::int32_t contextA, std::int32_t contextB);
    // The fifth routine works on the wrapper that calls it: receiver comes first, as the
    // object a member routine is called on, and is the calling wrapper itself.
    const char* (*outsideQuery5)(FixedBufferWrapper* receiver, std::int32_t contextA,
                                 std::int32_t contextB, std::int32_t p1, std::int32_t p2,
                                 std::int32_t p3, std::int32_t p4, std::int32_t p5,
                                 std::int32_t p6);
};

// Routines that answer every query with an empty text; in place until a host installs
// its own.
const OutsideRoutines& defaultOutsideRoutines() noexcept;

// Replaces the routines used by every wrapper of the process.
void setOutsideRoutines(const OutsideRoutines& routines) noexcept;

// Calls the outside routines with two context values and keeps their result text in a
// fixed buffer. Every query returns the address of buffer, so a query's text lasts until
// the next query of the same wrapper.
class FixedBufferWrapper : public PlatformObject {
public:
    static constexpr std::size_t bufferSize = 260;

    // buffer stays unset until the first query.
    explicit FixedBufferWrapper(std::int32_t contextA = 0, std::int32_t contextB = 0) noexcept;
    ~FixedBufferWrapper() override;

    // Keeps the text of the last query.
    FixedBufferWrapper& setContext(std::int32_t contextA, std::int32_t contextB) noexcept;

    const char* query1(std::int32_t p);
    const char* query2(std::int32_t p);
    const char* query3(std::int32_t p);
    const char* query4();
    const char* query5(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t p4,
                       std::int32_t p5, std::int32_t p6);

    char buffer[bufferSize];
    std::int32_t contextA;
    std::int32_t contextB;

private:
    void copyText(const char* text) noexcept;
    const char* terminatedBuffer() noexcept;
};

}  // namespace barcode
