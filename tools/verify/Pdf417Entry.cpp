/*
 * Offers PDF417 encoding as a plain C function that passes the text and level to the library's
 * encoder and copies the resulting module grid, with its dimensions, into the caller's memory.
 */
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/Pdf417Modules.h"
#include "verify/ReadBackAbi.h"

extern "C" __attribute__((visibility("default"))) int barcode_pdf417_v1(const char* bytes, std::size_t length,
                                                                        std::int32_t level, std::uint8_t* modules,
                                                                        std::size_t modules_size, std::int32_t* rows,
                                                                        std::int32_t* columns) {
    if (bytes == nullptr || modules == nullptr || rows == nullptr || columns == nullptr) {
        return 0;
    }
    // The encoder catches what its library throws.
    const std::optional<barcode::ModuleGrid> grid =
        barcode::encodePdf417Modules(std::string_view(bytes, length), level);
    // Checked before anything is written, so a return of 0 leaves all three outputs untouched; a
    // grid that fills the buffer exactly is accepted.
    if (!grid || grid->dark.size() > modules_size) {
        return 0;
    }
    std::memcpy(modules, grid->dark.data(), grid->dark.size());
    *rows = grid->rows;
    *columns = grid->columns;
    return 1;
}

static_assert(std::is_same_v<decltype(&barcode_pdf417_v1), barcode_pdf417_fn>,
              "the entry point has the type the tool calls it by");
