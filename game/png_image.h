// The built-in art as images: decoding its PNG bytes, and cutting tiles out of the sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "toolkit/image.h"

// Decodes an 8-bit RGB PNG held in memory, samples exactly as stored (no gamma, background
// or colour-profile transformation). Anything else, or any decoding error, gives no image.
std::optional<Image> DecodePng(const std::uint8_t* data, std::size_t size);

// A new image holding the width x height rectangle of source at (x, y); no image when the
// rectangle does not lie wholly inside the source.
std::optional<Image> CopyImageRect(const Image& source, int x, int y, int width, int height);
