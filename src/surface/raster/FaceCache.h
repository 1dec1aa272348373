#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/raster/FontLibrary.h"

namespace barcode {

// Faces found earlier for a family name, one small file each in the user's cache folder
// ($XDG_CACHE_HOME, or ~/.cache, then barcoderender/), so that a later process opens its
// face without loading fontconfig. An entry holds while the identity it was stored
// under is the caller's, and every watched path, and the font file, look as they did
// then (same inode, size and times, or still missing). Neither call follows a symbolic
// link to the cache folder or a cache file, or uses either unless the user owns it;
// every failure is a miss, or a store that did not happen.

// The face stored for family under identity; nullopt on any doubt. An empty identity
// is never cached.
[[nodiscard]] std::optional<FaceReport> findCachedFace(std::string_view identity, std::string_view family) noexcept;

// Replaces the entry for family under identity, atomically. Only Requested and Fallback
// faces are kept.
void storeCachedFace(std::string_view identity, std::string_view family, const FaceReport& face,
                     const std::vector<std::string>& watched) noexcept;

}  // namespace barcode
