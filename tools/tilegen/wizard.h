// The pictures on the Windows installer's welcome and finish pages, and their BMP files.
#pragma once

#include "tools/tilegen/files.h"
#include "tools/tilegen/picture.h"

namespace tilegen {

// The size of the picture on the left of the installer's welcome and finish pages.
inline constexpr int WIZARD_WIDTH = 164;
inline constexpr int WIZARD_HEIGHT = 314;

// A piece of the default seed's board around the source square, drawn with the game's tiles:
// as the player first sees it (scrambled, red and green) for the welcome page, solved and
// all green for the finish page.
Picture DrawWizardPicture(bool solved);

// An uncompressed 24-bit Windows bitmap, rows from the bottom up, as the installer shows it.
Bytes EncodeBmp(const Picture& picture);

}  // namespace tilegen
