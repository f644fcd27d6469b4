// What every back-end shows the same way: the menu bar's height, the seed dialog's layout and
// the application icon; and what each says of itself in the About box.
#pragma once

#include <cstddef>

// The menu bar the game lays its client area out for: the area it asks for holds a bar this
// high and the canvas below it exactly (game/game.h checks the sum). Each back-end keeps the
// canvas's place right under its bar: the Windows one's bar is one line of the system's menu
// font, this high, inside the size asked for; the browser page's is this high; the Qt one's is
// as high as the desktop's font and style ask for, and its window grows or shrinks by the
// difference, so the area below the bar stays as asked.
inline constexpr int MENU_BAR_HEIGHT = 20;

// A rectangle in a window's own pixels, from its top left corner.
struct LayoutRect {
    int x;
    int y;
    int width;
    int height;
};

// The one-line input dialog: its outer size, centred on the primary screen, and its controls
// inside it.
inline constexpr int INPUT_DIALOG_WIDTH = 300;
inline constexpr int INPUT_DIALOG_HEIGHT = 130;
inline constexpr LayoutRect INPUT_DIALOG_PROMPT{10, 10, 280, 22};
inline constexpr LayoutRect INPUT_DIALOG_FIELD{10, 32, 275, 21};
inline constexpr LayoutRect INPUT_DIALOG_OK{110, 67, 80, 25};

// What this build of the game runs on, as the About box names it ("Qt 6", "the Windows API",
// "WebAssembly in the browser"); each back-end defines it.
extern const char PLATFORM_NAME[];

// The application icon as PNG bytes, built into every program. A back-end whose platform keeps
// a program's icon elsewhere uses that copy of the same art instead (on Windows: icon resource 1,
// assets/icon.ico).
extern const unsigned char Icon32Png[];  // 32 x 32, the window and About box icon
extern const std::size_t Icon32PngSize;
extern const unsigned char Icon16Png[];  // 16 x 16, for captions and task bars
extern const std::size_t Icon16PngSize;
// The drawings for the 32-pixel places on screens of 1.5 and 2 device pixels to a pixel.
extern const unsigned char Icon48Png[];
extern const std::size_t Icon48PngSize;
extern const unsigned char Icon64Png[];
extern const std::size_t Icon64PngSize;
