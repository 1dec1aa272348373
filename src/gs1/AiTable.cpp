#include "gs1/AiTable.h"

namespace barcode::gs1 {

// Entries of one range share the number of digits, and the text of a number of fixed
// length orders as its value does.
const AiEntry* findAi(std::string_view ai) noexcept {
    for (const AiEntry& entry : aiTable) {
        if (entry.first.size() == ai.size() && entry.first <= ai && ai <= entry.last) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace barcode::gs1
