/*
 * Explains in words why a symbology or its data cannot be read back, going from the unknown
 * symbology to the missing format to data that is too short.
 */
#include "verify/ReadBackRules.h"

#include "catalogue/SymbologyRecord.h"

namespace barcode {

std::optional<std::string> readBackRefusal(std::int32_t symbology, std::string_view data) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (record == nullptr) {
        return "symbology " + std::to_string(symbology) + " does not exist";
    }
    const std::string name(record->displayName);
    const ReadBackRule* rule = findReadBackRule(symbology);
    if (rule == nullptr) {
        return "the zxing-cpp reader reads no " + name + " symbols";
    }
    // Interleaved 2 of 5 has a minimum of 6, so 4 digits are refused and 6 pass.
    if (data.size() < rule->minimumDataLength) {
        return "the zxing-cpp reader reads no " + name + " symbol of fewer than " +
               std::to_string(rule->minimumDataLength) + " characters; this one holds " +
               std::to_string(data.size());
    }
    return std::nullopt;
}

}  // namespace barcode
