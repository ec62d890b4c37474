#pragma once

#include <functional>
#include <string>

#include "core/color.h"
#include "export/region_spec.h"
#include "view/offscreen_surface.h"

namespace brindle {

// Row j (0 <= j < height) of a picture as `width` ColorValues. The pointer
// only has to stay valid until the next call. Must not throw.
using PngRowSource = std::function<const ColorValue*(int row)>;

// Synced: the new file reaches the disk before it replaces the old one, so
// that even a crash right after the save leaves one of the two whole. Worth
// its cost for a picture the user saves, not for a catalogue of hundreds.
enum class Durability { Cached, Synced };

// Writes a width x height, 8-bit RGB PNG with the chunks IHDR, bKGD (white),
// pHYs (3780 x 3780 per metre), IDAT and IEND, at libpng's default
// compression and filters.
//
// The save is safe: the picture goes to a temporary file next to fileName,
// which replaces fileName only when complete, with the permissions a new
// file gets. On failure no temporary file remains, an existing file of that
// name is untouched, and FileError(cause, fileName) is thrown: EINVAL for a
// width or height below 1, EFBIG beyond libpng's limits (1000000), otherwise
// the cause reported by the system.
void WritePng(const std::string& fileName, int width, int height, const PngRowSource& rows,
              Durability durability = Durability::Cached);

// Saves the region.width x region.height pixels whose top-left is surface
// pixel (region.x, region.y) with WritePng; pixels outside the surface are
// written white.
void ExportRegionPng(const OffscreenSurface& surface, const RegionSpec& region,
                     Durability durability = Durability::Cached);

}  // namespace brindle
