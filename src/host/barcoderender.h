/*
 * barcoderender: the C interface for host programs.
 *
 * A host creates a renderer, fills a br_settings record and draws into its own 32-bit
 * pixel buffer. Everything here is plain C; any language that can call C can use it.
 *
 * Conventions shared by every entry point:
 * - Results are int32_t. BR_OK (0) or a non-negative count means success; a negative
 *   value is one of the br_error codes below. An entry point that fails changes nothing:
 *   no pixel, no caller buffer and no renderer state is touched.
 * - Texts going in are a pointer and a length in bytes; they need no terminator and may
 *   hold any byte, 0x00 included. The pointer may be NULL only when the length is 0.
 * - Texts coming out are written into a caller's buffer of out_size bytes: the text,
 *   then a terminating 0x00, never more than out_size bytes. On success the result is
 *   the text's length without the terminator (the text itself may hold 0x00 bytes; the
 *   length is the truth). A buffer that cannot hold text and terminator gets
 *   BR_ERROR_BUFFER_TOO_SMALL and is left as it was. Passing out = NULL with
 *   out_size = 0 is a size query: nothing is written and the result is the length, so
 *   a buffer of (result + 1) bytes is enough.
 * - Entry points never let an exception or a C++ failure escape: an unexpected one
 *   gives BR_ERROR_INTERNAL.
 * - One renderer serves one call at a time; separate renderers may be used from
 *   separate threads.
 */
#ifndef BARCODERENDER_H
#define BARCODERENDER_H

#include <stdint.h>

#if defined(__GNUC__)
#define BARCODERENDER_API __attribute__((visibility("default")))
#else
#define BARCODERENDER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum br_error {
    BR_OK = 0,
    BR_ERROR_NULL_POINTER = -1,     /* a pointer that must not be NULL is NULL */
    BR_ERROR_NEGATIVE_SIZE = -2,    /* a width, height, length or buffer size below 0 */
    BR_ERROR_BUFFER_TOO_SMALL = -3, /* the text and its terminator do not fit in out_size */
    BR_ERROR_BAD_STRIDE = -4,       /* stride not a multiple of 4, or below width * 4 */
    BR_ERROR_MISALIGNED = -5,       /* the pixel buffer is not 4-byte aligned */
    BR_ERROR_BAD_INDEX = -6,        /* a symbology index outside 0 .. count - 1 */
    BR_ERROR_INTERNAL = -7          /* an unexpected failure inside, e.g. out of memory */
};

/* Symbology numbers, as stored in br_settings.symbology and used by the catalogue. */
enum br_symbology {
    BR_UPC_A = 0,
    BR_UPC_E = 1,
    BR_EAN_13 = 2,
    BR_EAN_8 = 3,
    BR_INTERLEAVED_2_OF_5 = 4,
    BR_CODE_39 = 5,
    BR_PREFIXED_EAN_13 = 6
    /* 7 to 10 have catalogue entries of their own. */
};

/* Pixel rectangle, y growing downward; right and bottom are exclusive. */
typedef struct br_rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} br_rect;

/*
 * What every draw is given. Colours are 0x00BBGGRR. The extra fields travel with the
 * record and are not read by the symbologies 0 to 6. A zero-filled record with a text
 * draws UPC-A in black on black: set backColor (0x00FFFFFF for white) as well.
 */
typedef struct br_settings {
    int32_t extraA;
    int32_t extraB;
    int32_t extraC;
    int32_t symbology;
    int32_t extraD;
    uint32_t barColor;
    uint32_t backColor;
    int32_t extraE;
    int32_t skipBackground; /* nonzero: the background is not filled */
    int32_t extraF;
    int32_t extraG;
    const char* text; /* textLength bytes, no terminator needed */
    int32_t textLength;
} br_settings;

typedef struct br_renderer br_renderer;

/* Shows a message to the user; returns once the user has acknowledged it. message is
 * terminated and valid only during the call. */
typedef void (*br_message_handler)(void* context, const char* message);

/* A new renderer with default settings (UPC-A and its sample text), or NULL when memory
 * runs out. */
BARCODERENDER_API br_renderer* br_renderer_create(void);
/* Destroys a renderer; NULL is accepted and does nothing. */
BARCODERENDER_API void br_renderer_destroy(br_renderer* renderer);

/*
 * Draws settings->symbology for settings->text into rect of the host's image: height
 * rows of stride bytes each, pixels stored as colour | 0xFF000000 (bytes R, G, B, A in
 * memory). The image is used in place, never copied; whatever of rect lies outside it
 * is clipped. A rectangle too small for the symbol is enlarged, and the host receives
 * its bottom-left part. width and height may be 0 (nothing is drawn).
 * Errors: NULL_POINTER (renderer, pixels, rect or settings; settings->text with a
 * positive length), NEGATIVE_SIZE (width, height or settings->textLength),
 * BAD_STRIDE, MISALIGNED, INTERNAL.
 */
BARCODERENDER_API int32_t br_draw(br_renderer* renderer, void* pixels, int32_t width, int32_t height,
                                  int32_t stride, const br_rect* rect, const br_settings* settings);

/* The renderer's text: after a draw, the text the encoder wrote back (the EAN/UPC
 * symbologies write their cleaned form, without check digit); before the first draw,
 * the default text. Result: the length, or NULL_POINTER, NEGATIVE_SIZE,
 * BUFFER_TOO_SMALL, INTERNAL. */
BARCODERENDER_API int32_t br_renderer_text(const br_renderer* renderer, char* out, int32_t out_size);

/* The number of symbologies (11), or NULL_POINTER. */
BARCODERENDER_API int32_t br_symbology_count(const br_renderer* renderer);

/* The display name of a symbology. An index outside 0 .. count - 1 is shown to the user
 * through the message handler and gives BAD_INDEX. Result: the length, or NULL_POINTER,
 * NEGATIVE_SIZE, BUFFER_TOO_SMALL, BAD_INDEX, INTERNAL. */
BARCODERENDER_API int32_t br_symbology_name(const br_renderer* renderer, int32_t index, char* out,
                                            int32_t out_size);

/* The sample text of a symbology; an index out of range gives BAD_INDEX without any
 * message. Results as br_symbology_name. */
BARCODERENDER_API int32_t br_default_text(const br_renderer* renderer, int32_t index, char* out,
                                          int32_t out_size);

/* 1 if the text is acceptable input for the symbology, 0 if not (symbologies outside
 * 0 to 6 accept any text); or NULL_POINTER, NEGATIVE_SIZE, INTERNAL. */
BARCODERENDER_API int32_t br_is_valid_text(const char* text, int32_t length, int32_t symbology);

/* The text of the symbol step numbers further on in a numbered series. Result: the
 * length, or NULL_POINTER, NEGATIVE_SIZE, BUFFER_TOO_SMALL, INTERNAL. */
BARCODERENDER_API int32_t br_increment_text(const char* text, int32_t length, uint32_t step,
                                            int32_t symbology, char* out, int32_t out_size);

/* Replaces the handler that br_symbology_name shows its message through, for every
 * renderer of the process. handler NULL restores the default, which writes the message
 * to standard error. context is passed to the handler as given. Result: BR_OK, or
 * INTERNAL (the handler is then unchanged). */
BARCODERENDER_API int32_t br_set_message_handler(br_message_handler handler, void* context);

#ifdef __cplusplus
}
#endif

#endif /* BARCODERENDER_H */
