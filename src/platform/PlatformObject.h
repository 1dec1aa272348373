#pragma once

namespace barcode {

// Root of the small class hierarchy that hosts may extend: it offers construction,
// destruction and virtual dispatch, and nothing else.
class PlatformObject {
public:
    PlatformObject() = default;
    PlatformObject(const PlatformObject&) = default;
    PlatformObject& operator=(const PlatformObject&) = default;
    virtual ~PlatformObject() = default;
};

}  // namespace barcode
