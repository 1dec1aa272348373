/*
 * barcoderender: the C interface for host programs.
 *
 * A host creates a renderer, fills a br_settings record and draws into its own 32-bit
 * pixel buffer. Everything here is plain C; any language that can call C can use it.
 *
 * Conventions shared by every entry point:
 * - Results are int32_t. BR_OK (0) or a non-negative count means success; a negative
 *   value is one of the br_error codes below. An entry point that fails changes nothing:
 *   no pixel, no caller buffer and no renderer state is touched. The one exception is
 *   BR_ERROR_INTERNAL from br_draw, see there.
 * - Texts going in are a pointer and a length in bytes; they need no terminator and may
 *   hold any byte, 0x00 included. The pointer may be NULL only when the length is 0.
 *   A length above BR_MAX_TEXT_LENGTH gives BR_ERROR_TOO_LARGE before a byte of the
 *   text is read.
 * - Texts coming out are written into a caller's buffer of out_size bytes: the text,
 *   then a terminating 0x00, never more than out_size bytes. On success the result is
 *   the text's length without the terminator (the text itself may hold 0x00 bytes; the
 *   length is the truth). A buffer that cannot hold text and terminator gets
 *   BR_ERROR_BUFFER_TOO_SMALL and is left as it was. Passing out = NULL with
 *   out_size = 0 is a size query: nothing is written and the result is the length, so
 *   a buffer of (result + 1) bytes is enough.
 * - Every call is bounded: no text longer than BR_MAX_TEXT_LENGTH is accepted, and no
 *   draw composes an image of more than 256 MiB (64 Mi pixels); a call asked for more
 *   gives BR_ERROR_TOO_LARGE at once.
 * - Entry points never let an exception or a C++ failure escape: an unexpected one
 *   gives BR_ERROR_INTERNAL.
 * - Where a call finds several faults, which of their errors it gives is not specified.
 *
 * Threads: a renderer serves one call at a time. A call that finds another call on the
 * same renderer still running, from another thread or from inside the message handler,
 * does nothing and gives BR_ERROR_BUSY; it is safe, but the host's work is not done. To
 * draw in parallel, give every thread a renderer of its own: separate renderers share
 * nothing a host can observe, and a renderer used by one thread at a time never gives
 * BR_ERROR_BUSY. br_renderer_destroy is the exception: no call on the renderer may run
 * while it runs or start after it.
 */
#ifndef BARCODERENDER_H
#define BARCODERENDER_H

#include <stdint.h>

/* The version of this header; br_version gives the library's. Entry points are only
 * ever added within one major version, so a host built against 1.x runs with any later
 * 1.y library. */
#define BARCODERENDER_VERSION_MAJOR 1
#define BARCODERENDER_VERSION_MINOR 2
#define BARCODERENDER_VERSION_PATCH 0
#define BARCODERENDER_VERSION_STRING "1.2.0"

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
    BR_ERROR_INTERNAL = -7,         /* an unexpected failure inside, e.g. out of memory */
    BR_ERROR_TOO_LARGE = -8,        /* a text beyond BR_MAX_TEXT_LENGTH, or a draw beyond the image bound */
    BR_ERROR_BUSY = -9,             /* another call on the same renderer is still running */
    BR_ERROR_OUT_OF_RANGE = -10,    /* a value outside what the call takes, e.g. a module width of 0 */
    BR_ERROR_NO_SYMBOL = -11,       /* the symbology draws no symbol of this text */
    BR_ERROR_TEXT_REFUSED = -12     /* (since 1.2) the label's text is refused: a wrong check digit, data
                                       the symbol would change (unless lenient), or, when strict, a
                                       symbol readers refuse; br_label_plan says which */
};

/* A sentence for a status, e.g. "the symbology index is outside the catalogue": a static
 * terminated string, for every br_error value and BR_OK; a value that is none of them
 * gets a sentence saying so. There is no error. */
BARCODERENDER_API const char* br_status_message(int32_t status);

/* The longest text, in bytes, any entry point accepts. The longest text a symbology can
 * draw within the image bound (Interleaved 2 of 5, about 800,000 digits) is shorter. */
enum { BR_MAX_TEXT_LENGTH = 1048576 };

/* The most pixels a draw composes (64 Mi, 256 MiB of image): a call asked for more gives
 * BR_ERROR_TOO_LARGE. */
enum { BR_MAX_IMAGE_PIXELS = 67108864 };

/* Symbology numbers, as stored in br_settings.symbology and used by the catalogue. */
enum br_symbology {
    BR_UPC_A = 0,
    BR_UPC_E = 1,
    BR_EAN_13 = 2,
    BR_EAN_8 = 3,
    BR_INTERLEAVED_2_OF_5 = 4,
    BR_CODE_39 = 5,
    BR_PREFIXED_EAN_13 = 6,
    BR_QR_CODE = 7,
    BR_CODE_11 = 8,
    BR_CODABAR = 9,
    BR_MSI = 10,
    /* 1.2: drawn through the label plan and the tool, not through br_draw */
    BR_CODE_128 = 11,
    BR_GS1_128 = 12,
    BR_ITF_14 = 13,
    BR_DATA_MATRIX = 14,
    BR_GS1_DATA_MATRIX = 15,
    BR_PDF417 = 16,
    BR_GS1_QR_CODE = 17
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
 * record and are not read by any symbology. A zero-filled record with a text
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
 * terminated and valid only during the call. It runs on the thread of the call that
 * shows the message, while that call holds its renderer: a call on the same renderer
 * from inside the handler gives BR_ERROR_BUSY. */
typedef void (*br_message_handler)(void* context, const char* message);

/* A new renderer with default settings (UPC-A and its sample text).
 * On error: NULL when memory runs out; nothing is left allocated. */
BARCODERENDER_API br_renderer* br_renderer_create(void);

/* Destroys a renderer; NULL is accepted and does nothing. There is no error. The
 * renderer is gone at once: no other call on it may still be running, and none may
 * follow (the guard that gives BR_ERROR_BUSY is destroyed with it). */
BARCODERENDER_API void br_renderer_destroy(br_renderer* renderer);

/*
 * Draws settings->symbology for settings->text into rect of the host's image: height
 * rows of stride bytes each, pixels stored as colour | 0xFF000000 (bytes R, G, B, A in
 * memory). The image is used in place, never copied; whatever of rect lies outside it
 * is clipped. A rectangle too small for the symbol is enlarged, and the host receives
 * its bottom-left part. width and height may be 0 (nothing is drawn). On success the
 * renderer's text becomes the one the encoder wrote back (see br_renderer_text).
 * Errors, with which no pixel is touched and the renderer's text stays as it was:
 * - NULL_POINTER: renderer, pixels, rect or settings is NULL, or settings->text is
 *   NULL with a positive length.
 * - NEGATIVE_SIZE: width, height or settings->textLength is below 0.
 * - BAD_STRIDE, MISALIGNED: see br_error.
 * - TOO_LARGE: settings->textLength is above BR_MAX_TEXT_LENGTH, or rect, once enlarged
 *   to the symbol's minimum for this symbology and text length, does not fit 32-bit
 *   coordinates or needs an image of more than 256 MiB (64 Mi pixels). This is judged
 *   from rect, the symbology and the text length alone, whatever the host image's size.
 * - BUSY: another call on the renderer is running.
 * - INTERNAL: memory ran out while the symbol was composed. Here alone the call may
 *   have changed something: pixels inside both rect and the image may be partly drawn,
 *   and the renderer's text may already be this draw's. Nothing outside rect is touched.
 */
BARCODERENDER_API int32_t br_draw(br_renderer* renderer, void* pixels, int32_t width, int32_t height,
                                  int32_t stride, const br_rect* rect, const br_settings* settings);

/* The renderer's text: after a draw, the text the encoder wrote back (the EAN/UPC
 * symbologies write their cleaned form, without check digit); before the first draw,
 * the default text. Result: the length.
 * Errors, with which out is left as it was: NULL_POINTER (renderer; out with a positive
 * out_size), NEGATIVE_SIZE (out_size), BUFFER_TOO_SMALL, BUSY, INTERNAL. */
BARCODERENDER_API int32_t br_renderer_text(const br_renderer* renderer, char* out, int32_t out_size);

/* The number of symbologies br_draw draws (11); br_catalogue_count gives every record,
 * those drawn through the label entry points included.
 * Errors: NULL_POINTER (renderer), BUSY. */
BARCODERENDER_API int32_t br_symbology_count(const br_renderer* renderer);

/* The display name of a symbology. Result: the length.
 * Errors, with which out is left as it was: NULL_POINTER (renderer; out with a positive
 * out_size), NEGATIVE_SIZE (out_size), BUFFER_TOO_SMALL, BUSY, INTERNAL, and BAD_INDEX:
 * an index outside 0 .. count - 1, which is also shown to the user through the message
 * handler. A call that gives any other error shows no message. */
BARCODERENDER_API int32_t br_symbology_name(const br_renderer* renderer, int32_t index, char* out,
                                            int32_t out_size);

/* The sample text of a symbology. Result and errors as br_symbology_name, except that
 * an index out of range gives BAD_INDEX without any message. */
BARCODERENDER_API int32_t br_default_text(const br_renderer* renderer, int32_t index, char* out,
                                          int32_t out_size);

/* 1 if the text is acceptable input for the symbology, 0 if not (symbologies without
 * a text rule, 7 to 10 and values outside the catalogue, accept any text).
 * Errors: NULL_POINTER (text with a positive length), NEGATIVE_SIZE (length),
 * TOO_LARGE (length above BR_MAX_TEXT_LENGTH), INTERNAL. */
BARCODERENDER_API int32_t br_is_valid_text(const char* text, int32_t length, int32_t symbology);

/* The text of the symbol step numbers further on in a numbered series. Result: the
 * length.
 * Errors, with which out is left as it was: NULL_POINTER (text with a positive length;
 * out with a positive out_size), NEGATIVE_SIZE (length or out_size), TOO_LARGE (length
 * above BR_MAX_TEXT_LENGTH), BUFFER_TOO_SMALL, INTERNAL. */
BARCODERENDER_API int32_t br_increment_text(const char* text, int32_t length, uint32_t step,
                                            int32_t symbology, char* out, int32_t out_size);

/* Replaces the handler that br_symbology_name shows its message through, for every
 * renderer of the process; any thread may call it at any time. handler NULL restores
 * the default, which shows nothing: the library never writes to standard error or
 * standard output. Whichever handler is installed, the message is also kept for
 * br_last_message. context is passed to the handler as given. Result: BR_OK.
 * Errors: INTERNAL, with which the handler is unchanged. */
BARCODERENDER_API int32_t br_set_message_handler(br_message_handler handler, void* context);

/* The last message a call made on this thread showed (see br_set_message_handler),
 * e.g. "Unknown barcode symbology."; empty when none has been shown. Each thread keeps
 * its own, so a host that draws from several threads reads the message of its own
 * calls. Result: the length.
 * Errors, with which out is left as it was: NULL_POINTER (out with a positive
 * out_size), NEGATIVE_SIZE (out_size), BUFFER_TOO_SMALL, INTERNAL. */
BARCODERENDER_API int32_t br_last_message(char* out, int32_t out_size);

/* --- Since 1.1 --------------------------------------------------------------------- */

/* The library's version, e.g. "1.2.0": a static terminated string. There is no error. */
BARCODERENDER_API const char* br_version(void);

/*
 * The smallest rectangle that draws the symbology's symbol of text at module_width
 * pixels per module: module_width times the larger of the symbology's minimum width in
 * modules for a text of this length and the modules its drawing actually spans (a
 * Codabar text the encoder adds start and stop characters to may span more), and as
 * high as br_draw enlarges a rectangle of that width to; for QR Code the square of its
 * modules and quiet zone. br_draw draws a rectangle of *width x *height at exactly
 * module_width without enlarging it; one pixel narrower draws at module_width - 1 (or,
 * at module width 1, is enlarged or draws nothing), one pixel lower is enlarged (QR Code:
 * drawn at a smaller module width). Result: BR_OK, with *width and *height set.
 * Errors, with which *width and *height are left as they were:
 * - NULL_POINTER: width or height is NULL, or text is NULL with a positive length.
 * - NEGATIVE_SIZE: length is below 0.
 * - OUT_OF_RANGE: module_width is below 1.
 * - BAD_INDEX: symbology outside 0 .. count - 1.
 * - NO_SYMBOL: the symbology has no symbol, or makes none of this text (e.g. a text
 *   longer than any QR Code holds).
 * - TOO_LARGE: length is above BR_MAX_TEXT_LENGTH, or the rectangle does not fit 32-bit
 *   coordinates or needs an image beyond the bound br_draw keeps (256 MiB).
 * - INTERNAL: memory ran out while the text was encoded.
 */
BARCODERENDER_API int32_t br_symbol_size(int32_t symbology, const char* text, int32_t length, int32_t module_width,
                                         int32_t* width, int32_t* height);

/* The short name the command-line tool knows the symbology by, e.g. "ean13"; empty
 * (length 0) for a symbology without a symbol. Result: the length. Needs no renderer.
 * Errors, with which out is left as it was: NULL_POINTER (out with a positive
 * out_size), NEGATIVE_SIZE (out_size), BUFFER_TOO_SMALL, BAD_INDEX (index outside
 * 0 .. br_catalogue_count() - 1, which takes every record; no message is shown),
 * INTERNAL. */
BARCODERENDER_API int32_t br_symbology_short_name(int32_t index, char* out, int32_t out_size);

/* What br_text_problem finds wrong with a text. */
enum br_text_problem_kind {
    BR_TEXT_VALID = 0,          /* br_is_valid_text accepts it */
    BR_TEXT_WRONG_LENGTH = 1,   /* not the symbology's number of characters */
    BR_TEXT_BAD_CHARACTER = 2,  /* a byte the symbology does not encode, at *position */
    BR_TEXT_MISSING_PREFIX = 3, /* does not begin with the symbology's fixed prefix */
    BR_TEXT_NO_SYMBOL = 4,      /* a length no symbol of the symbology holds, e.g. an empty
                                   QR Code text or one over 2,331 bytes: br_draw draws no
                                   symbol of it (and still gives BR_OK) */
    /* 1.2 */
    BR_TEXT_GS1_ELEMENT = 5     /* a GS1 element string breaks a rule of the GS1 dictionary
                                   (unknown AI, length, character set, check digit, date,
                                   AIs required or excluded together, over 48 data
                                   characters); *position is where, out names the AI and
                                   the rule, e.g. "(17) 261232: day 32 of December" */
};

/* A buffer of this many bytes holds every reason br_text_problem writes. */
enum { BR_TEXT_PROBLEM_SIZE = 128 };

/*
 * Why br_is_valid_text refuses a text, or why no symbol is drawn of it: the first problem
 * found, as a br_text_problem_kind (BR_TEXT_VALID, 0, when the text is accepted and
 * draws a symbol). br_is_valid_text still gives 1 for a BR_TEXT_NO_SYMBOL text of a
 * symbology without a text rule: it judges the characters, this call the drawing too.
 * *position is set to the 1-based position of the byte concerned, or 0 when the problem
 * is not about one byte (always 0 for a valid text). The reason goes into out in the words the command-line tool's --check
 * uses, e.g. "expected 12 digits, got 3" (empty for a valid text); out = NULL with
 * out_size = 0 asks for the kind and position alone. Symbologies without a text rule
 * accept any text of a length they draw, and values outside the catalogue any text, as
 * br_is_valid_text does.
 * Errors, with which *position and out are left as they were: NULL_POINTER (position;
 * text with a positive length; out with a positive out_size), NEGATIVE_SIZE (length or
 * out_size), TOO_LARGE (length above BR_MAX_TEXT_LENGTH), BUFFER_TOO_SMALL (the reason
 * and its terminator do not fit; BR_TEXT_PROBLEM_SIZE bytes always do), INTERNAL.
 */
BARCODERENDER_API int32_t br_text_problem(const char* text, int32_t length, int32_t symbology, int32_t* position,
                                          char* out, int32_t out_size);

/*
 * What br_draw encodes for the text, without drawing it: the data a reader reports,
 * check digit or character included, into data_out, and the human-readable characters
 * printed with the symbol into printed_out (empty for a symbol that prints none). Each
 * buffer follows the rules for texts coming out, except that NULL with size 0 leaves
 * that text out; the printed characters never hold a 0x00 byte, so their terminator
 * ends them. Result: the data's length; with both buffers NULL and both sizes 0, the
 * length of the longer of the two texts, so that two buffers of (result + 1) bytes hold
 * them. renderer may be NULL; a renderer given is used as br_draw uses it.
 * Errors, with which both buffers are left as they were: NULL_POINTER (text with a
 * positive length; a buffer NULL with a positive size), NEGATIVE_SIZE (length, data_size
 * or printed_size), TOO_LARGE (length above BR_MAX_TEXT_LENGTH), BAD_INDEX (symbology
 * outside 0 .. count - 1), NO_SYMBOL (the symbology makes no symbol of this text),
 * BUFFER_TOO_SMALL (either text does not fit its buffer), BUSY (renderer given and in
 * use), INTERNAL.
 */
BARCODERENDER_API int32_t br_encoded_data(const br_renderer* renderer, int32_t symbology, const char* text,
                                          int32_t length, char* data_out, int32_t data_size, char* printed_out,
                                          int32_t printed_size);

/* Which face the human-readable characters are drawn with. */
enum br_face_kind {
    BR_FACE_NONE = 0,       /* no face loads: symbols are drawn without their characters */
    BR_FACE_REQUESTED = 1,  /* the OCR-B face the symbols ask for */
    BR_FACE_FALLBACK = 2    /* OCR-B is not installed; the closest face fontconfig finds */
};

/*
 * The family name of the face the human-readable characters are drawn with (empty for
 * BR_FACE_NONE), and in *kind a br_face_kind. The face is looked for once per process.
 * br_draw never reports this itself: a host that wants to tell its user asks here.
 * Result: the length of the name.
 * Errors, with which *kind and out are left as they were: NULL_POINTER (kind; out with
 * a positive out_size), NEGATIVE_SIZE (out_size), BUFFER_TOO_SMALL, INTERNAL.
 */
BARCODERENDER_API int32_t br_text_face(char* out, int32_t out_size, int32_t* kind);

/*
 * A request for a label: what the entry points that plan, draw and write labels are
 * given. The record is versioned by its size: struct_size is the first field, and a
 * host sets it to sizeof(br_label_request) as its header declares it. Later versions
 * only append fields, so:
 * - the library reads only the fields that the host's struct_size covers, and takes
 *   the default of every field beyond it, so a host built against an older header
 *   keeps working unchanged;
 * - a record larger than the library knows (a host built against a newer header) is
 *   taken when every byte beyond the library's own record is zero, i.e. the newer
 *   options keep their defaults; a nonzero byte there is refused with
 *   BR_ERROR_OUT_OF_RANGE rather than silently ignored. Fill the record with zeros
 *   (memset, or BR_LABEL_REQUEST_INIT) before setting fields;
 * - struct_size must end on a field at least as far as text_length, and be at most
 *   BR_LABEL_REQUEST_MAX_SIZE; anything else is BR_ERROR_OUT_OF_RANGE.
 * Every field's default is 0, except back_color (white), as BR_LABEL_REQUEST_INIT sets.
 * Colours are 0x00BBGGRR, as in br_settings.
 */
typedef struct br_label_request {
    uint32_t struct_size;     /* sizeof(br_label_request), as the host was built */
    int32_t symbology;        /* a catalogue number */
    const char* text;         /* text_length bytes as the user typed them, no terminator needed */
    int32_t text_length;
    int32_t module_width;     /* pixels per module; 0: from x_dimension_mm, else the symbology's default */
    double x_dimension_mm;    /* the module's width in millimetres at dpi; 0: module_width decides */
    int32_t dpi;              /* dots per inch of x_dimension_mm and height_mm; 0: 300 */
    int32_t height_pixels;    /* the drawing's height; 0: height_mm, else the symbology's default */
    double height_mm;         /* the drawing's height in millimetres at dpi; 0: height_pixels decides */
    int32_t quiet_zone;       /* modules of quiet zone on each side; 0: the symbology's own,
                                 BR_QUIET_ZONE_NONE: none */
    int32_t margin;           /* pixels of background around everything, on every side */
    uint32_t bar_color;       /* default 0x000000, black */
    uint32_t back_color;      /* default 0xFFFFFF, white */
    int32_t transparent;      /* nonzero: the background is left transparent */
    int32_t lenient;          /* nonzero: a text the symbology refuses is drawn as the encoder
                                 makes of it, instead of being refused */
    /* Since 1.2: EAN/UPC add-ons, and book, serial and music numbers as printed. */
    char add_on[8];           /* the 2 or 5 digits of an add-on beside an EAN-13, UPC-A or UPC-E
                                 symbol, NUL-terminated when shorter; "": none, or the one
                                 typed after "+" in text */
    int32_t add_on_gap;       /* modules between the symbol and its add-on, 7 to 12; 0: 7,
                                 after UPC-A 9 */
    int32_t input_form;       /* a br_input_form: what the text is */
    int32_t issn_variant;     /* BR_INPUT_ISSN: its two variant digits, 0 to 99 */
    int32_t number_line;      /* nonzero: a book, serial or music number printed as typed
                                 above the symbol, e.g. "ISBN 978-1-56581-231-4" */
    /* Since 1.2: the tool's --size and --strict. */
    int32_t width_pixels;     /* with height_pixels: the drawing's area, drawn at the widest module
                                 width that fits (the tool's --size); 0: the size follows the module */
    int32_t strict;           /* nonzero: a symbol drawn as typed that readers refuse (a '*' inside
                                 Code 39, a UPC-E number system other than 0 and 1) is refused too */
    /* 1.2: the layout beyond the fixed drawing; zero keeps the fixed drawing's. */
    int32_t text_position;    /* BR_TEXT_BELOW; BR_TEXT_NONE: no text, the bars take its room;
                                 BR_TEXT_ABOVE: the line over the bars, where the text is a line
                                 under them (not EAN/UPC) */
    int32_t text_size_pixels; /* the text's character cell height; 0: text_size_mm, else the layout's */
    double text_size_mm;      /* the same in millimetres at dpi; 0: text_size_pixels decides */
    const char* font;         /* font_length bytes of a fontconfig pattern; none: OCR B */
    int32_t font_length;
    int32_t no_start_stop_text;   /* nonzero: Code 39 without its printed '*' start and stop */
    double bar_reduction_mm;      /* every dark element this much narrower at dpi (exactly, in a
                                     vector document); 0: bar_reduction_pixels */
    int32_t bar_reduction_pixels; /* the same in whole pixels */
    int32_t rotation;             /* 0, 90, 180 or 270 degrees clockwise, of the whole image */
    /* Since 1.2: how a matrix symbol is encoded; zero for each symbology's default. */
    int32_t ec_level;         /* QR Code and GS1 QR Code: BR_EC_L, BR_EC_M, BR_EC_Q, BR_EC_H
                                 (0: M); PDF417:
                                 BR_PDF417_LEVEL(0) to BR_PDF417_LEVEL(8) (0: the recommended
                                 level for the amount of data) */
    int32_t dm_shape;         /* Data Matrix sizes to choose from: BR_DM_SQUARE (0),
                                 BR_DM_RECTANGLE or BR_DM_ANY */
    int32_t dm_rows;          /* with dm_columns: exactly this Data Matrix size (16 x 48: 16
                                 rows, 48 columns); 0 for both: the smallest of dm_shape */
    int32_t dm_columns;
} br_label_request;

/* br_label_request.input_form. A book, serial or music number is drawn as the EAN-13
   it stands for, whatever the symbology field says; its check character is verified.
   An ISSN's issue number is its add-on ("0317-8471+05"); an ISMN takes none. */
typedef enum br_input_form {
    BR_INPUT_TEXT = 0, /* the text is the symbol's data */
    BR_INPUT_ISBN = 1, /* ISBN-10 (its X included) or ISBN-13 */
    BR_INPUT_ISSN = 2,
    BR_INPUT_ISMN = 3  /* 979-0 and nine digits, or the older M form */
} br_input_form;

/* br_label_request.text_position. */
enum { BR_TEXT_BELOW = 0, BR_TEXT_NONE = 1, BR_TEXT_ABOVE = 2 };

/* br_label_request.ec_level. */
enum { BR_EC_L = 1, BR_EC_M = 2, BR_EC_Q = 3, BR_EC_H = 4 };
#define BR_PDF417_LEVEL(level) (1 + (level))

/* br_label_request.dm_shape. */
enum { BR_DM_SQUARE = 0, BR_DM_RECTANGLE = 1, BR_DM_ANY = 2 };

/* br_label_request.quiet_zone for a label without quiet zones. */
enum { BR_QUIET_ZONE_NONE = -1 };

/* The largest struct_size the library reads. */
enum { BR_LABEL_REQUEST_MAX_SIZE = 4096 };

/* A request with every default, to start from:
 *     br_label_request request = BR_LABEL_REQUEST_INIT; */
#define BR_LABEL_REQUEST_INIT \
    { sizeof(br_label_request), 0, 0, 0, 0, 0.0, 0, 0, 0.0, 0, 0, 0x000000u, 0xFFFFFFu, 0, 0, {0}, 0, 0, 0, 0, 0, 0, \
      0, 0, 0.0, 0, 0, 0, 0.0, 0, 0, 0, 0, 0, 0 }


/* --- Since 1.2: labels planned, drawn and written as the command-line tool does ----- */

/*
 * The catalogue holds more symbologies than br_symbology_count's eleven: those from
 * number 11 on (Code 128, GS1-128, ITF-14, Data Matrix, ...) are drawn through the label
 * entry points below, not through br_draw. A host lists every one of them as
 *     for (int32_t i = 0; i < br_catalogue_count(); ++i)
 *         br_catalogue_name(i, ...), br_symbology_short_name(i, ...), br_catalogue_sample(i, ...);
 * br_symbology_short_name takes every number below br_catalogue_count().
 */

/* The number of catalogue records, every symbology included. There is no error. */
BARCODERENDER_API int32_t br_catalogue_count(void);

/* The display name of catalogue record index, e.g. "EAN-13". Needs no renderer and
 * shows no message. Result: the length.
 * Errors, with which out is left as it was: NULL_POINTER (out with a positive out_size),
 * NEGATIVE_SIZE (out_size), BUFFER_TOO_SMALL, BAD_INDEX (index outside
 * 0 .. br_catalogue_count() - 1), INTERNAL. */
BARCODERENDER_API int32_t br_catalogue_name(int32_t index, char* out, int32_t out_size);

/* The sample text of catalogue record index (what --list shows). Result and errors as
 * br_catalogue_name. */
BARCODERENDER_API int32_t br_catalogue_sample(int32_t index, char* out, int32_t out_size);

/* What a length in br_parse_length is for. */
enum br_length_kind {
    BR_LENGTH_X_DIMENSION = 0, /* "0.33mm", "13mil", "0.013in" or a bare number of millimetres */
    BR_LENGTH_HEIGHT = 1,      /* those, or "120px" and a bare number of pixels */
    BR_LENGTH_TEXT_SIZE = 2,   /* a height, or points: "8pt" (the tool's --text-size) */
    BR_LENGTH_BAR_REDUCTION = 3 /* a height, or micrometres: "50um" (the tool's --bar-reduction) */
};

/* br_parse_length's *unit. */
enum br_length_unit { BR_UNIT_MILLIMETRES = 0, BR_UNIT_PIXELS = 1 };

/* Reads a length as the tool's --xdim (BR_LENGTH_X_DIMENSION: 0.001 mm to 1 m),
 * --height (BR_LENGTH_HEIGHT; pixels from 1 to 2147483647), --text-size or
 * --bar-reduction takes it: *value in
 * millimetres or pixels, as *unit says, for the br_label_request fields.
 * Errors, with which *value and *unit are left as they were: NULL_POINTER (value, unit;
 * text with a positive length), NEGATIVE_SIZE (length), TOO_LARGE (length above
 * BR_MAX_TEXT_LENGTH), OUT_OF_RANGE (kind unknown, or a text that is no such length),
 * INTERNAL. */
BARCODERENDER_API int32_t br_parse_length(const char* text, int32_t length, int32_t kind, double* value,
                                          int32_t* unit);

/* What is wrong with a label's text or size: br_label_plan.problem_kind. */
enum br_label_problem_kind {
    BR_LABEL_FINE = 0,                /* nothing */
    BR_LABEL_CHECK_DIGIT = 1,         /* a complete number whose check digit is wrong */
    BR_LABEL_WRONG_LENGTH = 2,        /* not the symbology's number of characters */
    BR_LABEL_BAD_CHARACTER = 3,       /* a character outside the symbology's set */
    BR_LABEL_FILLER_CHARACTER = 4,    /* a character the symbol draws as its filler, 0 */
    BR_LABEL_MISSING_PREFIX = 5,      /* the fixed prefix is not there */
    BR_LABEL_ADD_ON = 6,              /* an add-on that is not 2 or 5 digits */
    BR_LABEL_START_STOP_INSIDE = 7,   /* a Code 39 '*' where readers stop */
    BR_LABEL_UPC_E_NUMBER_SYSTEM = 8, /* a UPC-E number system readers refuse */
    BR_LABEL_NO_SYMBOL = 9,           /* no symbol holds the text */
    BR_LABEL_X_DIMENSION_TOO_LARGE = 10,
    BR_LABEL_HEIGHT_TOO_LARGE = 11,
    BR_LABEL_IMAGE_TOO_LARGE = 12,    /* the image exceeds BR_MAX_IMAGE_PIXELS */
    BR_LABEL_ADD_ON_NOT_TAKEN = 13,   /* an add-on for a symbology that has none */
    BR_LABEL_ADD_ON_GAP = 14,         /* an add-on gap outside 7 to 12 modules */
    BR_LABEL_BOOK_NUMBER = 15,        /* a wrong book, serial or music number */
    /* The layout block's and the logistics symbologies' problems. */
    BR_LABEL_TEXT_TOO_LARGE = 16,     /* text_size beyond the room the layout has for it */
    BR_LABEL_BAR_REDUCTION_TOO_LARGE = 17, /* a reduction that would remove the narrowest bars */
    BR_LABEL_LAYOUT_NOT_DRAWN = 18,   /* layout fields the symbology does not draw, e.g. text above EAN-13 */
    BR_LABEL_GS1_ELEMENT = 19,        /* a GS1-128 element breaks a rule of the GS1 dictionary */
    BR_LABEL_ITF14_DATA = 20,         /* no GTIN-14 of the text, or no ITF-14 symbol of the options */
    BR_LABEL_GS1_MATRIX_ELEMENT = 21, /* a GS1 DataMatrix element string fails a check */
    BR_LABEL_OTHER = 99               /* a problem this header does not name yet */
};

/* How a problem stands in the way: br_label_plan.problem_weight. */
enum br_label_problem_weight {
    BR_WEIGHT_BLOCKING = 0,      /* nothing can be drawn */
    BR_WEIGHT_CHANGES_DATA = 1,  /* the symbol would carry other data than typed; lenient draws it */
    BR_WEIGHT_SCAN_WARNING = 2   /* drawn as typed, but readers refuse it; strict refuses it */
};

/* A buffer of this many bytes holds every problem sentence. */
enum { BR_LABEL_PROBLEM_SIZE = 256 };

/*
 * What br_label_plan works out for a request, as the tool would draw it. Versioned by
 * size as br_label_request: the host sets struct_size to sizeof(br_label_plan), and the
 * library writes only the fields that size covers (at least up to problem). Sizes are
 * pixels of the image; a vector document measures the same label at its X dimension.
 */
typedef struct br_label_plan {
    uint32_t struct_size;      /* set by the host: sizeof(br_label_plan) */
    int32_t image_width;       /* the whole image: drawing, quiet zones and margins, turned
                                  by the request's rotation */
    int32_t image_height;
    br_rect drawing;           /* where the symbol's drawing stands in the (turned) image */
    int32_t module_width;      /* pixels per module */
    int32_t quiet_zone_left;   /* pixels of quiet zone the label adds beside the drawing */
    int32_t quiet_zone_right;
    double dpi;                /* the resolution a PNG states; 0: none (a size in pixels only) */
    double x_dimension_mm;     /* what a module measures at dpi; 0 without dpi */
    double magnification;      /* against the nominal 0.33 mm of EAN/UPC; 0 for the others */
    int32_t problem_kind;      /* the first problem found, a br_label_problem_kind */
    int32_t problem_weight;    /* its br_label_problem_weight */
    int32_t problem_position;  /* 1-based, in the text as typed; 0 where none applies */
    char problem[BR_LABEL_PROBLEM_SIZE]; /* its sentence, terminated, as the tool words it */
} br_label_plan;

/*
 * Plans the label of request as the tool plans it: the text as typed (separators in
 * EAN/UPC and Interleaved 2 of 5 dropped, a complete number's check digit checked and
 * taken off), the module width from x_dimension_mm at dpi, module_width (an X dimension
 * of that many pixels at dpi) or the symbology's default, or the widest that fits
 * width_pixels x height_pixels; the quiet zones and margin around it. Encodes the text
 * once and draws nothing. Result: BR_OK with *plan filled.
 * Refusals of the label itself, with which *plan is filled too (sizes 0), so that the
 * host reads the problem and its sentence:
 * - BAD_INDEX: request->symbology has no catalogue record;
 * - NO_SYMBOL: the symbology draws no symbol of the text (e.g. an empty QR Code text);
 * - TEXT_REFUSED: a wrong check digit, data the symbol would change unless
 *   request->lenient, or a symbol readers refuse when request->strict;
 * - TOO_LARGE: the image exceeds BR_MAX_IMAGE_PIXELS, or a length is beyond 32-bit
 *   pixels at dpi;
 * - OUT_OF_RANGE: the layout block asks what the label cannot draw: a text size beyond
 *   the layout's room, a bar reduction that removes the narrowest bars, or fields the
 *   symbology does not draw (problem_kind BR_LABEL_TEXT_TOO_LARGE,
 *   BR_LABEL_BAR_REDUCTION_TOO_LARGE, BR_LABEL_LAYOUT_NOT_DRAWN).
 * Other errors, with which *plan is left as it was: NULL_POINTER (request, plan;
 * request->text with a positive length), NEGATIVE_SIZE (text_length), TOO_LARGE
 * (text_length above BR_MAX_TEXT_LENGTH), OUT_OF_RANGE (a request record br_label_request
 * refuses; plan->struct_size too small; a negative or contradictory size: module_width
 * with x_dimension_mm, height_pixels with height_mm, width_pixels without height_pixels
 * or with a module width, margin below 0, a quiet zone below BR_QUIET_ZONE_NONE; a
 * text_position, rotation or length of the layout block the tool's options would not
 * take, or a length given both in pixels and in millimetres), NEGATIVE_SIZE (also
 * font_length), NULL_POINTER (also font with a positive font_length),
 * INTERNAL.
 */
BARCODERENDER_API int32_t br_label_plan_request(const br_label_request* request, br_label_plan* plan);

/*
 * Plans the label and paints it into the host's pixels from their top-left corner:
 * height rows of stride bytes, pixels as br_draw's (colour | 0xFF000000, bytes R, G,
 * B, A), turned by request->rotation. The image must be at least the planned label's
 * size (br_label_plan_request gives it); pixels beyond the label are not touched. With request->transparent the
 * background is not filled: the label is laid over what the pixels hold (start from
 * zero for a transparent image as the tool writes it). Result: BR_OK.
 * Errors, with which no pixel is touched: those of br_label_plan_request (without a
 * plan to fill), NULL_POINTER (pixels), NEGATIVE_SIZE (width, height), BAD_STRIDE,
 * MISALIGNED, BUFFER_TOO_SMALL (the image is smaller than the label).
 */
BARCODERENDER_API int32_t br_label_draw(const br_label_request* request, void* pixels, int32_t width,
                                        int32_t height, int32_t stride);

/*
 * Whether the face the human-readable characters are drawn with is kept for later
 * processes, as the command-line tool keeps it: keep nonzero keeps it in the tool's
 * folder, $XDG_CACHE_HOME/barcoderender (else ~/.cache/barcoderender), so that a later
 * process opens its face without asking fontconfig; 0 keeps nothing. A host keeps
 * nothing unless it calls this: the library writes no file of its own accord. The face
 * is looked for once per process, so call it before the first draw. Result: BR_OK.
 * Errors: OUT_OF_RANGE (keep nonzero, and neither $XDG_CACHE_HOME nor $HOME names an
 * absolute folder; nothing changes), INTERNAL.
 */
BARCODERENDER_API int32_t br_keep_font_cache(int32_t keep);

/* br_label_write's formats. */
enum br_file_format { BR_FORMAT_PNG = 0, BR_FORMAT_SVG = 1, BR_FORMAT_PDF = 2, BR_FORMAT_EPS = 3 };

/*
 * Writes the label as the tool writes its file of that format: a PNG (stating dpi when
 * the request has a resolution), or an SVG, PDF or EPS page on which a module measures
 * the X dimension (that of the request, else what the module's pixels measure at dpi, or
 * at 96 dpi without one). The bytes go into out, out_size bytes: out = NULL with
 * out_size = 0 is a size query (the file is made, nothing is written, the result is
 * its size). Result: the number of bytes written.
 * Errors, with which out is left as it was: those of br_label_draw's plan,
 * OUT_OF_RANGE (format unknown), NULL_POINTER (out with a positive out_size),
 * NEGATIVE_SIZE (out_size), BUFFER_TOO_SMALL (the file does not fit out_size; a file
 * over 2 GiB fits no buffer), INTERNAL.
 */
BARCODERENDER_API int32_t br_label_write(const br_label_request* request, int32_t format, void* out,
                                         int32_t out_size);

/*
 * The same written to the open file descriptor fd, which stays open: the whole file, or
 * BR_ERROR_INTERNAL when a write fails (some bytes may then have reached fd; the
 * system's error number stays in errno). Result: BR_OK.
 * Errors: those of br_label_write, and OUT_OF_RANGE for fd below 0.
 */
BARCODERENDER_API int32_t br_label_write_fd(const br_label_request* request, int32_t format, int32_t fd);

#ifdef __cplusplus
}
#endif

#endif /* BARCODERENDER_H */
