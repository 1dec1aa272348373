#pragma once

#include <cstdio>
#include <string>

#include "surface/DrawSurface.h"

namespace barcode {

// Outcome of a PNG write: reason says what went wrong when ok is false.
struct PngWriteResult {
    bool ok = true;
    std::string reason;
    bool nameTaken = false;  // ExistingFile::Keep found a file of that name

    explicit operator bool() const noexcept { return ok; }
};

enum class ExistingFile {
    Replace,  // an existing file of that name is replaced in one rename
    Keep,     // the write fails and the existing file stays as it was
};

// Writes image as an 8-bit RGBA PNG to an open stream; the rows go out as stored, since
// every pixel already holds the bytes R, G, B, A. The stream is flushed, not closed.
[[nodiscard]] PngWriteResult writePng(std::FILE* stream, const PixelView& image);

// Writes image to path through a temporary file in the same folder that only takes the
// final name once it is complete, so a reader never sees a partial file and a failed
// write leaves nothing behind. With ExistingFile::Keep the final name is claimed
// atomically: of two writers racing for one name, exactly one wins.
[[nodiscard]] PngWriteResult writePngFile(const std::string& path, const PixelView& image,
                                          ExistingFile existing = ExistingFile::Replace);

}  // namespace barcode
