// Decoding PNG bytes held in memory: for the tile sheet, and for a back-end that shows the icon
// from its PNG bytes. Not part of the contract itself: whoever decodes links it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/image.h"

// Decodes an 8-bit RGB PNG held in memory, samples exactly as stored (no gamma, background
// or colour-profile transformation). Anything else, or any decoding error, gives no image.
// Given alpha, an 8-bit RGBA PNG (the icon, whose corners are see-through) is decoded too, its
// alpha samples into *alpha, width * height bytes (all 255 for an RGB one).
std::optional<Image> DecodePng(const std::uint8_t* data, std::size_t size,
                               std::vector<std::uint8_t>* alpha = nullptr);
