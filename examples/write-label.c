/* Writes the label of a complete GTIN as the command-line tool writes it for
 *     barcode-render -s ean13 -t 4006381333931 --xdim 0.33mm -o ean13.png
 * into ean13.png and ean13.svg, and says what was planned.
 *     cc write-label.c $(pkg-config --cflags --libs barcoderender) */
#include <barcoderender.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int writeFile(const br_label_request* request, int32_t format, const char* path) {
    const int32_t size = br_label_write(request, format, NULL, 0);
    if (size < 0) {
        fprintf(stderr, "%s: %s\n", path, br_status_message(size));
        return 0;
    }
    unsigned char* bytes = malloc((size_t)size);
    FILE* file = bytes != NULL && br_label_write(request, format, bytes, size) == size ? fopen(path, "wb") : NULL;
    const int written = file != NULL && fwrite(bytes, 1, (size_t)size, file) == (size_t)size;
    free(bytes);
    return file != NULL && fclose(file) == 0 && written;
}

int main(void) {
    br_label_request request = BR_LABEL_REQUEST_INIT;
    request.symbology = BR_EAN_13;
    request.text = "4006381333931";
    request.text_length = (int32_t)strlen(request.text);
    request.x_dimension_mm = 0.33;

    br_label_plan plan;
    memset(&plan, 0, sizeof plan);
    plan.struct_size = sizeof plan;
    const int32_t status = br_label_plan_request(&request, &plan);
    if (status != BR_OK) {
        fprintf(stderr, "%s: %s\n", br_status_message(status), plan.problem);
        return 1;
    }
    printf("%dx%d pixels, X-dimension %.3f mm (%d px at %.0f dpi), magnification %.0f %%\n", (int)plan.image_width,
           (int)plan.image_height, plan.x_dimension_mm, (int)plan.module_width, plan.dpi, plan.magnification * 100);
    return writeFile(&request, BR_FORMAT_PNG, "ean13.png") && writeFile(&request, BR_FORMAT_SVG, "ean13.svg") ? 0 : 1;
}
