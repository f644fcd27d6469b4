// Cutting a rectangle out of an image: each tile out of the decoded tile sheet.
#pragma once

#include <optional>

#include "toolkit/image.h"

// A new image holding the width x height rectangle of source at (x, y); no image when the
// rectangle does not lie wholly inside the source.
std::optional<Image> CopyImageRect(const Image& source, int x, int y, int width, int height);
