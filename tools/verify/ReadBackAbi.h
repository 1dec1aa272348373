#pragma once

// The one entry point of the read-back module, a plain C function so that the tool and
// the module need agree on nothing but this declaration. A change of its meaning takes
// a new name, so that a tool never calls a module of another build by the old one.

#include <stddef.h>
#include <stdint.h>

#define BARCODE_READBACK_ENTRY_POINT "barcode_readback_v2"

#ifdef __cplusplus
extern "C" {
#endif

// Reads the symbol of symbology in width x height pixels (stride pixels from one row to
// the next, each pixel ColorRef | alpha << 24, bytes R, G, B, A in memory; a translucent
// pixel counts as laid over white paper) and compares what the reader reports with the
// expected_length bytes at expected: an EAN/UPC symbol's data, and its add-on's after
// one space when it has one. Returns 1 when they are equal; otherwise 0 with a
// one-line reason, cut to fit and always terminated, in reason (reason_size > 0).
typedef int (*barcode_readback_fn)(const uint32_t* pixels, int32_t width, int32_t height, ptrdiff_t stride,
                                   int32_t symbology, const char* expected, size_t expected_length, char* reason,
                                   size_t reason_size);

#ifdef __cplusplus
}
#endif
