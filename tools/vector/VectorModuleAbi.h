#ifndef BARCODE_VECTOR_MODULE_ABI_H
#define BARCODE_VECTOR_MODULE_ABI_H

/* The one entry point of the vector output module, which the tool loads only when it
   writes a vector document. Plain C types, so that the module and the program that loads
   it need agree on nothing else. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    BARCODE_VECTOR_SVG = 0,
    BARCODE_VECTOR_PDF = 1,
    BARCODE_VECTOR_EPS = 2
};

/* Takes the next length bytes of the document; returns 0 when it took them all, else
   the error number of why not. */
typedef int (*barcode_vector_write_fn)(void* closure, const unsigned char* data, size_t length);

/* Receives the renderer's text after the draw (the cleaned form the EAN/UPC encoders
   write back). */
typedef void (*barcode_vector_text_fn)(void* closure, const char* text, size_t length);

/* Paints the whole page, background included, onto surface: a barcode::DrawSurface of
   the library the program and the module are built with, valid during the call. */
typedef void (*barcode_vector_paint_fn)(const void* closure, void* surface);

typedef struct barcode_vector_job {
    uint32_t size; /* sizeof(barcode_vector_job), checked by the module */
    int32_t format;
    int32_t symbology;
    const char* text;
    size_t text_length;
    /* The drawing in surface pixels, drawn at a whole number of pixels per module, with
       quiet zones of background left and right of it and a margin of background on
       every side of both. */
    int32_t drawing_width;
    int32_t drawing_height;
    int32_t quiet_left;
    int32_t quiet_right;
    int32_t margin;
    uint32_t bar_color;  /* 0x00BBGGRR */
    uint32_t back_color; /* 0x00BBGGRR */
    int32_t transparent; /* nonzero: no background anywhere */
    double millimetres_per_pixel;
    barcode_vector_write_fn write;
    void* write_closure;
    barcode_vector_text_fn text_written_back; /* may be null */
    void* text_closure;
    /* An EAN/UPC add-on drawn add_on_gap modules right of the symbol, and a line printed
       above it (a book number as typed); both drawn at module_width pixels a module. */
    const char* add_on;
    size_t add_on_length;
    int32_t add_on_gap;
    const char* top_line;
    size_t top_line_length;
    int32_t module_width;
    int32_t rotation; /* 0, 90, 180 or 270: the page turned clockwise */
    /* The layout beyond the fixed drawing, in the drawing's pixels; all zero keeps it. */
    int32_t text_none;        /* nonzero: no human-readable text, the bars take its room */
    int32_t text_height;      /* the text's cell; 0: the layout's own */
    int32_t start_stop_hidden; /* nonzero: Code 39 without its printed '*' */
    int32_t bar_reduction;    /* pixels every dark element loses of its width */
    const char* font;         /* font_length bytes of a fontconfig pattern; none: OCR B */
    size_t font_length;
    /* How the symbologies after the renderer's eleven, which the module paints from
       their encoding, are encoded beyond their text. */
    int32_t itf14_wide_halves;     /* a wide ITF-14 element in half narrow elements */
    int32_t itf14_bearer;          /* 0 none, 1 bars, 2 frame */
    int32_t itf14_bearer_modules;
    int32_t gs1_accept_missing_pairs;
    /* When not null, the page is painted by paint instead of from the fields above, so
       that a label already planned is not encoded again; no text is written back. */
    barcode_vector_paint_fn paint;
    const void* paint_closure;
    /* How Data Matrix, PDF417 and QR Code are encoded beyond their text. */
    int32_t qr_level;       /* 0 L, 1 M, 2 Q, 3 H */
    int32_t pdf417_level;   /* 0 to 8; -1: the recommended level for the amount of data */
    int32_t dm_shape;       /* 0 square, 1 rectangle, 2 either */
    int32_t dm_rows;        /* with dm_columns: exactly this size; 0 for both: the smallest */
    int32_t dm_columns;
    int32_t text_above;       /* nonzero: the human-readable line over the bars */
} barcode_vector_job;

typedef struct barcode_vector_result {
    int32_t ok;        /* nonzero when the whole document was written */
    char reason[256];  /* when not ok: what went wrong, NUL-terminated */
} barcode_vector_result;

typedef void (*barcode_vector_write_document_fn)(const barcode_vector_job* job, barcode_vector_result* result);

#define BARCODE_VECTOR_ENTRY_POINT "barcode_vector_write_document_v1"

#ifdef __cplusplus
}
#endif

#endif
