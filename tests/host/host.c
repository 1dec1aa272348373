/* A C host built against the installed header and pkg-config file: draws one UPC-A
 * symbol into its own buffer and writes it as a binary PPM for a decoder to read.
 * Usage: host OUT.ppm */
#include <barcoderender.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { width = 300, height = 120 };

static int writePpm(const char* path, const uint32_t* pixels) {
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        return 0;
    }
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int i = 0; i < width * height; ++i) {
        const unsigned char rgb[3] = {pixels[i] & 0xFF, (pixels[i] >> 8) & 0xFF, (pixels[i] >> 16) & 0xFF};
        fwrite(rgb, 1, sizeof rgb, file);
    }
    return fclose(file) == 0;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUT.ppm\n", argv[0]);
        return 2;
    }
    static uint32_t pixels[width * height];
    br_renderer* renderer = br_renderer_create();
    const br_rect rect = {10, 10, width - 10, height - 10};
    br_settings settings = {0};
    settings.symbology = BR_UPC_A;
    settings.backColor = 0xFFFFFF;
    settings.text = "03600029145";
    settings.textLength = (int32_t)strlen(settings.text);
    memset(pixels, 0xFF, sizeof pixels);

    const int32_t status = br_draw(renderer, pixels, width, height, width * 4, &rect, &settings);
    char text[16];
    const int32_t length = br_renderer_text(renderer, text, sizeof text);
    br_renderer_destroy(renderer);
    if (status != BR_OK || length != 11) {
        fprintf(stderr, "draw gave %d, text length %d\n", (int)status, (int)length);
        return 1;
    }
    return writePpm(argv[1], pixels) ? 0 : 1;
}
