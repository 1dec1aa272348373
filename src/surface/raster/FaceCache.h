#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/raster/FontLibrary.h"

namespace barcode {

// Faces found earlier for a family name, one small file each in the font cache folder
// (see CacheFolder.h; none unless the host sets one), so that a later process opens its
// face without loading fontconfig. An entry holds while its checksum matches its whole
// text and its name, the identity it was stored under is the caller's, and every
// watched path, and the font file, look as they did then (same inode, size and times,
// or still missing). Neither call follows a symbolic link to the cache folder or a
// cache file, or uses either unless the user owns it; every failure is a miss, or a
// store that did not happen.

// What an entry holds: fontconfig's face, and the family name the font file itself
// gives, which the caller compares with the face it loads.
struct CachedFace {
    FaceReport face;
    std::string fileFamily;
};

// The face stored for family under identity; nullopt on any doubt. An empty identity
// is never cached.
[[nodiscard]] std::optional<CachedFace> findCachedFace(std::string_view identity, std::string_view family) noexcept;

// Replaces the entry for family under identity, atomically. Only Requested and Fallback
// faces are kept.
void storeCachedFace(std::string_view identity, std::string_view family, const CachedFace& face,
                     const std::vector<std::string>& watched) noexcept;

// The entry format, for the tests: the name an entry of family under identity has, and
// text (every line of an entry up to its "end" line) followed by its checksum line.
[[nodiscard]] std::string faceEntryName(std::string_view identity, std::string_view family);
[[nodiscard]] std::string sealedFaceEntry(std::string_view name, std::string_view text);

}  // namespace barcode
