// Turning pictures into the bytes of the game's asset files: the PNGs and the Windows icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tilegen/picture.h"

namespace tilegen {

using Bytes = std::vector<std::uint8_t>;

// The sRGB IEC 61966-2.1 profile as Little CMS builds it, with a fixed creation date so that
// the bytes are the same on every run.
Bytes SrgbProfile();

// An 8-bit RGB PNG, RGBA when the picture has an alpha channel. With colourTags it also carries
// pHYs (72 dpi), iCCP (the sRGB profile), gAMA and cHRM, in that order, ahead of a single IDAT;
// without, only IHDR, IDAT and IEND.
Bytes EncodePng(const Picture& picture, bool colourTags);

// A Windows icon file holding the pictures as 32-bit images with their alpha (opaque without
// one), the AND mask set where a picture is fully see-through.
Bytes EncodeIco(const std::vector<Picture>& images);

// Writes bytes to a file; false when it cannot be written completely.
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace tilegen
