#pragma once

#include <functional>
#include <string>

#include "core/color.h"
#include "export/region_spec.h"
#include "export/whole_file.h"
#include "view/offscreen_surface.h"

namespace brindle {

// Row j (0 <= j < height) of a picture as `width` ColorValues. The pointer
// only has to stay valid until the next call. Must not throw.
using PngRowSource = std::function<const ColorValue*(int row)>;

// Writes a width x height, 8-bit RGB PNG with the chunks IHDR, bKGD (white),
// pHYs (3780 x 3780 per metre), IDAT and IEND, at libpng's default
// compression and filters.
//
// The file is written whole or not at all, as WriteWholeFile says for its
// kind. On failure FileError(cause, fileName) is thrown: EINVAL for a width
// or height below 1, EFBIG beyond libpng's limits (1000000), otherwise the
// cause WriteWholeFile reports.
void WritePng(const std::string& fileName, int width, int height, const PngRowSource& rows,
              FileKind kind = FileKind::Batch);

// Saves the region.width x region.height pixels whose top-left is surface
// pixel (region.x, region.y) with WritePng; pixels outside the surface are
// written white.
void ExportRegionPng(const OffscreenSurface& surface, const RegionSpec& region, FileKind kind = FileKind::Batch);

}  // namespace brindle
