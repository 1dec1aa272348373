/* A C host that writes one label through the label entry points, as the command-line
 * tool would for -s SYMBOLOGY -t TEXT --xdim XDIM --dpi DPI: the PNG through a size query
 * and a buffer of that size, the SVG to a file descriptor. Each FIELD=VALUE sets a field
 * of the request's layout block (text_position, text_size_pixels, text_size_mm, font,
 * no_start_stop_text, bar_reduction_mm, bar_reduction_pixels, rotation) or strict.
 * Usage: label-host SYMBOLOGY TEXT XDIM_MM DPI OUT.png OUT.svg [FIELD=VALUE...] */
#include <barcoderender.h>

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int writePng(const br_label_request* request, const char* path) {
    const int32_t size = br_label_write(request, BR_FORMAT_PNG, NULL, 0);
    if (size <= 0) {
        fprintf(stderr, "PNG size: %s\n", br_status_message(size));
        return 0;
    }
    unsigned char* bytes = malloc((size_t)size);
    const int32_t written = bytes != NULL ? br_label_write(request, BR_FORMAT_PNG, bytes, size) : BR_ERROR_INTERNAL;
    FILE* file = written == size ? fopen(path, "wb") : NULL;
    const int ok = file != NULL && fwrite(bytes, 1, (size_t)size, file) == (size_t)size;
    free(bytes);
    return file != NULL && fclose(file) == 0 && ok;
}

static int writeSvg(const br_label_request* request, const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return 0;
    }
    const int32_t status = br_label_write_fd(request, BR_FORMAT_SVG, fd);
    if (status != BR_OK) {
        fprintf(stderr, "SVG: %s\n", br_status_message(status));
    }
    return close(fd) == 0 && status == BR_OK;
}

/* The field named by assignment ("rotation=90") set to its value; 0 for no such field. */
static int setField(br_label_request* request, const char* assignment) {
    const char* value = strchr(assignment, '=');
    if (value == NULL) {
        return 0;
    }
    const size_t length = (size_t)(value - assignment);
    ++value;
    struct {
        const char* name;
        int32_t* field;
    } const whole[] = {
        {"text_position", &request->text_position},
        {"text_size_pixels", &request->text_size_pixels},
        {"no_start_stop_text", &request->no_start_stop_text},
        {"bar_reduction_pixels", &request->bar_reduction_pixels},
        {"rotation", &request->rotation},
        {"strict", &request->strict},
    };
    for (size_t i = 0; i < sizeof whole / sizeof whole[0]; ++i) {
        if (strlen(whole[i].name) == length && strncmp(assignment, whole[i].name, length) == 0) {
            *whole[i].field = atoi(value);
            return 1;
        }
    }
    if (strncmp(assignment, "text_size_mm", length) == 0 && length == strlen("text_size_mm")) {
        request->text_size_mm = atof(value);
    } else if (strncmp(assignment, "bar_reduction_mm", length) == 0 && length == strlen("bar_reduction_mm")) {
        request->bar_reduction_mm = atof(value);
    } else if (strncmp(assignment, "font", length) == 0 && length == strlen("font")) {
        request->font = value;
        request->font_length = (int32_t)strlen(value);
    } else {
        return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: %s SYMBOLOGY TEXT XDIM_MM DPI OUT.png OUT.svg [FIELD=VALUE...]\n", argv[0]);
        return 2;
    }
    br_label_request request = BR_LABEL_REQUEST_INIT;
    request.symbology = atoi(argv[1]);
    request.text = argv[2];
    request.text_length = (int32_t)strlen(argv[2]);
    request.x_dimension_mm = atof(argv[3]);
    request.dpi = atoi(argv[4]);
    for (int i = 7; i < argc; ++i) {
        if (!setField(&request, argv[i])) {
            fprintf(stderr, "%s: no layout field %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    return writePng(&request, argv[5]) && writeSvg(&request, argv[6]) ? 0 : 1;
}
