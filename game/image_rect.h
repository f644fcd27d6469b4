// Cutting a rectangle out of an image: each tile out of the decoded tile sheet.
#pragma once

#include "toolkit/image.h"

// Makes copy the width x height rectangle of source at (x, y), reusing copy's memory when it
// already has that size; false, and copy left as it was, when the rectangle does not lie wholly
// inside the source.
bool CopyImageRect(const Image& source, int x, int y, int width, int height, Image& copy);
