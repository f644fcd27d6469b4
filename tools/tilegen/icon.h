// The application icon: a green hooked pipe and a red pipe end on black, in the tiles' style.
#pragma once

#include "tools/tilegen/picture.h"

namespace tilegen {

// The icon drawn at 32 x 32 or 16 x 16 pixels.
Picture DrawIcon(int size);

}  // namespace tilegen
