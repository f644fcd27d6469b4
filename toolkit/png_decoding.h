// Decoding PNG bytes held in memory: for the tile sheet, and for a back-end that shows the icon
// from its PNG bytes. Not part of the contract itself: whoever decodes links it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "toolkit/image.h"

// Decodes an 8-bit RGB PNG held in memory, samples exactly as stored (no gamma, background
// or colour-profile transformation). Anything else, or any decoding error, gives no image.
std::optional<Image> DecodePng(const std::uint8_t* data, std::size_t size);
