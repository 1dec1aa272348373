#include "support/NamedEntry.h"

namespace barcode {

// A null name is no error: it leaves name empty. The value is set after the name in
// either case.
NamedEntry::NamedEntry(const char* name, std::int32_t value) : PlatformObject(), name() {
    if (name != nullptr) {
        this->name = name;
    }
    this->value = value;
}

// Defined here so that the virtual tables live in this one translation unit.
NamedEntry::~NamedEntry() = default;

StatelessObject::~StatelessObject() = default;

}  // namespace barcode
