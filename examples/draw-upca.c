/* Draws a UPC-A symbol into a buffer the program owns and writes it to a PPM file,
 * which image viewers open as it is.
 * Build: cc draw-upca.c $(pkg-config --cflags --libs barcoderender)
 * Usage: ./a.out [OUT.ppm]   (default upca.ppm) */
#include <barcoderender.h>
#include <stdio.h>
#include <stdlib.h>

/* Binary PPM: a short header, then bytes R, G, B per pixel, row after row. */
static int write_ppm(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        return 0;
    }
    fprintf(file, "P6\n%d %d\n255\n", (int)width, (int)height);
    for (int32_t i = 0; i < width * height; ++i) {
        /* pixels are colour | 0xFF000000, the colour 0x00BBGGRR */
        const unsigned char rgb[3] = {pixels[i] & 0xFF, (pixels[i] >> 8) & 0xFF, (pixels[i] >> 16) & 0xFF};
        fwrite(rgb, 1, sizeof rgb, file);
    }
    return fclose(file) == 0;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "upca.ppm";
    const char* text = "12345678901";
    int32_t width = 0, height = 0;
    /* The smallest image that draws the symbol at 3 pixels per module; the bars a
     * third taller read more easily. */
    int32_t status = br_symbol_size(BR_UPC_A, text, 11, 3, &width, &height);
    if (status != BR_OK) {
        fprintf(stderr, "br_symbol_size: %s\n", br_status_message(status));
        return 1;
    }
    height += height / 3;
    uint32_t* pixels = malloc((size_t)width * (size_t)height * sizeof *pixels);
    br_renderer* renderer = br_renderer_create();
    if (pixels == NULL || renderer == NULL) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    br_settings settings = {0};
    settings.symbology = BR_UPC_A;
    settings.barColor = 0x000000;
    settings.backColor = 0xFFFFFF; /* colours are 0x00BBGGRR */
    settings.text = text;
    settings.textLength = 11;
    const br_rect rect = {0, 0, width, height};
    status = br_draw(renderer, pixels, width, height, width * 4, &rect, &settings);
    br_renderer_destroy(renderer);
    if (status != BR_OK) {
        fprintf(stderr, "br_draw: %s\n", br_status_message(status));
        free(pixels);
        return 1;
    }
    const int written = write_ppm(path, pixels, width, height);
    free(pixels);
    if (!written) {
        perror(path);
        return 1;
    }
    printf("%s: %dx%d pixels\n", path, (int)width, (int)height);
    return 0;
}
