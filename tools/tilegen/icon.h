// The application icon: a green hooked pipe and a red pipe end on black, in the tiles' style.
#pragma once

#include "tools/tilegen/picture.h"

namespace tilegen {

// The sizes the icon is drawn in: 16 and 32 for the game's own windows, all of them for the
// desktop's icon theme.
inline constexpr int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

// The sizes the browser game's web app manifest names, beside its maskable icon.
inline constexpr int WEB_ICON_SIZES[] = {192, 512};
inline constexpr int MASKABLE_SIZE = 512;

// The icon drawn at one of the sizes in ICON_SIZES or WEB_ICON_SIZES, square, on a black tile
// whose rounded corners are see-through (the picture has alpha).
Picture DrawIcon(int size);

// The icon for a phone's home screen, which cuts it to a shape of its own: the same pipes,
// smaller, on MASKABLE_SIZE pixels of black, opaque to the edges.
Picture DrawMaskableIcon();

}  // namespace tilegen
