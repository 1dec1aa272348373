#pragma once

#include <cstdint>
#include <string>

#include "platform/PlatformObject.h"

namespace barcode {

// A name paired with a signed value. The entry owns its name: it copies the caller's
// string and never refers to it again.
class NamedEntry : public PlatformObject {
public:
    // A null name leaves name empty; the defaults make the elements of new NamedEntry[n].
    explicit NamedEntry(const char* name = nullptr, std::int32_t value = -1);
    ~NamedEntry() override;

    std::string name;
    std::int32_t value;
};

// A polymorphic holder of one text. Tag only keeps the instantiations distinct types, so
// that the holders below cannot be mixed up although they share their layout.
template <typename Tag>
class TextEntry : public PlatformObject {
public:
    ~TextEntry() override = default;

    std::string text;
};

struct PrimaryTextTag;
struct SecondaryTextTag;
using PrimaryTextEntry = TextEntry<PrimaryTextTag>;
using SecondaryTextEntry = TextEntry<SecondaryTextTag>;

// Holds nothing but its virtual table, so copying carries no state: a copy is a fresh
// object of this class and assignment leaves the target as it was.
class StatelessObject : public PlatformObject {
public:
    StatelessObject() = default;
    StatelessObject(const StatelessObject&) noexcept : PlatformObject() {}
    StatelessObject& operator=(const StatelessObject&) noexcept { return *this; }
    ~StatelessObject() override;
};

}  // namespace barcode
