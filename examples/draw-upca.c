/* Draws a UPC-A symbol into a buffer the program owns.
 * Build: cc draw-upca.c $(pkg-config --cflags --libs barcoderender) */
#include <barcoderender.h>
#include <stdio.h>

int main(void) {
    static uint32_t pixels[250 * 60];                     /* bytes R, G, B, A per pixel */
    br_renderer* renderer = br_renderer_create();
    br_settings settings = {0};
    settings.symbology = BR_UPC_A;
    settings.backColor = 0xFFFFFF;                        /* colours are 0x00BBGGRR */
    settings.text = "12345678901";
    settings.textLength = 11;
    const br_rect rect = {0, 0, 250, 60};
    int32_t status = br_draw(renderer, pixels, 250, 60, 250 * 4, &rect, &settings);
    br_renderer_destroy(renderer);
    printf("br_draw: %d\n", (int)status);                 /* BR_OK (0) or a negative br_error */
    return status == BR_OK ? 0 : 1;
}
