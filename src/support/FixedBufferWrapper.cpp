#include "support/FixedBufferWrapper.h"

#include <cstring>

namespace barcode {

namespace {

std::int32_t answerEmpty(std::int32_t, std::int32_t, std::int32_t, char* buffer) {
    buffer[0] = '\0';
    return 0;
}

std::int32_t answerEmptyBufferFirst(char* buffer, std::int32_t, std::int32_t, std::int32_t) {
    buffer[0] = '\0';
    return 0;
}

std::int32_t answerEmptyWithoutArgument(char* buffer, std::int32_t, std::int32_t) {
    buffer[0] = '\0';
    return 0;
}

const char* returnEmpty(FixedBufferWrapper*, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    return "";
}

constexpr OutsideRoutines emptyAnswers{answerEmpty, answerEmpty, answerEmptyBufferFirst,
                                       answerEmptyWithoutArgument, returnEmpty};

OutsideRoutines installedRoutines = emptyAnswers;

constexpr std::size_t maxTextLength = FixedBufferWrapper::bufferSize - 1;

// Stops at the limit, so a text without a terminator is never read beyond it.
std::size_t boundedLength(const char* text, std::size_t limit) noexcept {
    std::size_t length = 0;
    while (length < limit && text[length] != '\0') {
        ++length;
    }
    return length;
}

}  // namespace

const OutsideRoutines& defaultOutsideRoutines() noexcept {
    return emptyAnswers;
}

void setOutsideRoutines(const OutsideRoutines& routines) noexcept {
    installedRoutines = routines;
}

FixedBufferWrapper::FixedBufferWrapper(std::int32_t contextA, std::int32_t contextB) noexcept
    : contextA(contextA), contextB(contextB) {}

FixedBufferWrapper::~FixedBufferWrapper() = default;

FixedBufferWrapper& FixedBufferWrapper::setContext(std::int32_t contextA,
                                                   std::int32_t contextB) noexcept {
    this->contextA = contextA;
    this->contextB = contextB;
    return *this;
}

const char* FixedBufferWrapper::query1(std::int32_t p) {
    installedRoutines.outsideQuery1(contextA, contextB, p, buffer);
    return terminatedBuffer();
}

const char* FixedBufferWrapper::query2(std::int32_t p) {
    installedRoutines.outsideQuery2(contextA, contextB, p, buffer);
    return terminatedBuffer();
}

const char* FixedBufferWrapper::query3(std::int32_t p) {
    installedRoutines.outsideQuery3(buffer, contextA, contextB, p);
    return terminatedBuffer();
}

const char* FixedBufferWrapper::query4() {
    installedRoutines.outsideQuery4(buffer, contextA, contextB);
    return terminatedBuffer();
}

const char* FixedBufferWrapper::query5(std::int32_t p1, std::int32_t p2, std::int32_t p3,
                                       std::int32_t p4, std::int32_t p5, std::int32_t p6) {
    copyText(installedRoutines.outsideQuery5(this, contextA, contextB, p1, p2, p3, p4, p5, p6));
    return terminatedBuffer();
}

// A missing text reads as an empty one and a longer one is cut to what buffer holds. The
// routine sees its receiver and may hand back buffer itself, hence memmove.
void FixedBufferWrapper::copyText(const char* text) noexcept {
    const std::size_t length = text == nullptr ? 0 : boundedLength(text, maxTextLength);
    if (length > 0) {
        std::memmove(buffer, text, length);
    }
    buffer[length] = '\0';
}

// A routine may fill buffer to its end without a terminator; the last character is
// reserved for one so that readers of the result stay inside buffer.
const char* FixedBufferWrapper::terminatedBuffer() noexcept {
    buffer[maxTextLength] = '\0';
    return buffer;
}

}  // namespace barcode
