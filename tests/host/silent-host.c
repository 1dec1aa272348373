/* A C host that asks for what does not exist or cannot be drawn, without installing a
 * message handler: symbology 99's name, a label of symbology 99 and a label of a
 * 20000 x 20000 area. It gets statuses, sentences and the message through
 * br_last_message, and the library writes nothing to its standard streams (the test
 * script checks that they stay empty). It then draws a label, so that the face of the
 * characters is looked for: with the argument "keep" after br_keep_font_cache(1), which
 * keeps it under $XDG_CACHE_HOME as the tool does; without, the script checks that
 * $XDG_CACHE_HOME stays empty. Exit 0 when every answer is as documented. */
#include <barcoderender.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static int unknownName(void) {
    br_renderer* renderer = br_renderer_create();
    if (renderer == NULL) {
        return 0;
    }
    char name[64] = "unchanged";
    const int32_t status = br_symbology_name(renderer, 99, name, sizeof name);
    br_renderer_destroy(renderer);

    char message[64] = "";
    const int32_t length = br_last_message(message, sizeof message);
    return status == BR_ERROR_BAD_INDEX && strcmp(name, "unchanged") == 0 &&
           length == (int32_t)strlen("Unknown barcode symbology.") &&
           strcmp(message, "Unknown barcode symbology.") == 0 &&
           strcmp(br_status_message(status), "the symbology number is not in the catalogue") == 0;
}

static int planned(const br_label_request* request, int32_t status, int32_t kind, const char* sentence) {
    br_label_plan plan;
    memset(&plan, 0, sizeof plan);
    plan.struct_size = sizeof plan;
    return br_label_plan_request(request, &plan) == status && plan.problem_kind == kind &&
           strstr(plan.problem, sentence) != NULL && plan.image_width == 0;
}

static int labelsRefused(void) {
    br_label_request request = BR_LABEL_REQUEST_INIT;
    const int initialised = request.struct_size == sizeof request && request.back_color == 0xFFFFFFu &&
                            request.bar_color == 0 && request.text == NULL && request.quiet_zone == 0;
    request.symbology = 99;
    request.text = "1";
    request.text_length = 1;
    const int unknown = planned(&request, BR_ERROR_BAD_INDEX, BR_LABEL_NO_SYMBOL, "no symbol");
    request.symbology = BR_CODE_39;
    request.width_pixels = 20000;
    request.height_pixels = 20000;
    const int large = planned(&request, BR_ERROR_TOO_LARGE, BR_LABEL_IMAGE_TOO_LARGE, "pixels is larger than") &&
                      strstr(br_status_message(BR_ERROR_TOO_LARGE), "64 Mi pixels") != NULL;
    return initialised && unknown && large;
}

static int drawsALabel(void) {
    br_label_request request = BR_LABEL_REQUEST_INIT;
    request.symbology = BR_EAN_13;
    request.text = "4006381333931";
    request.text_length = 13;
    br_label_plan plan;
    memset(&plan, 0, sizeof plan);
    plan.struct_size = sizeof plan;
    if (br_label_plan_request(&request, &plan) != BR_OK) {
        return 0;
    }
    uint32_t* pixels = calloc((size_t)plan.image_width * (size_t)plan.image_height, sizeof *pixels);
    const int drawn = pixels != NULL &&
                      br_label_draw(&request, pixels, plan.image_width, plan.image_height, plan.image_width * 4) == BR_OK;
    free(pixels);
    return drawn;
}

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "keep") == 0 && br_keep_font_cache(1) != BR_OK) {
        return 1;
    }
    const int ok = unknownName() && labelsRefused() && drawsALabel();
    return ok ? 0 : 1;
}
