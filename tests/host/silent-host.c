/* A C host that asks for a symbology that does not exist, without installing a message
 * handler: it gets the status, a sentence for it and the message through
 * br_last_message, and the library writes nothing to its standard streams (the test
 * script checks that they stay empty). It also starts a label request from the header's
 * initialiser, which must be valid C. Exit 0 when every answer is as documented. */
#include <barcoderender.h>

#include <stdint.h>
#include <string.h>

int main(void) {
    br_renderer* renderer = br_renderer_create();
    if (renderer == NULL) {
        return 1;
    }
    char name[64] = "unchanged";
    const int32_t status = br_symbology_name(renderer, 99, name, sizeof name);
    br_renderer_destroy(renderer);

    char message[64] = "";
    const int32_t length = br_last_message(message, sizeof message);
    const char* sentence = br_status_message(status);
    const int ok = status == BR_ERROR_BAD_INDEX && strcmp(name, "unchanged") == 0 &&
                   length == (int32_t)strlen("Unknown barcode symbology.") &&
                   strcmp(message, "Unknown barcode symbology.") == 0 &&
                   strcmp(sentence, "the symbology number is not in the catalogue") == 0;
    const br_label_request request = BR_LABEL_REQUEST_INIT;
    const int initialised = request.struct_size == sizeof request && request.back_color == 0xFFFFFFu &&
                            request.bar_color == 0 && request.text == NULL && request.quiet_zone == 0;
    return ok && initialised ? 0 : 1;
}
