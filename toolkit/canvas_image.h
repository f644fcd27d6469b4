// The canvas image every window back-end keeps, and the rectangle of it changed since it was shown.
#pragma once

#include "toolkit/image.h"

// A rectangle of the canvas in pixels, right and bottom edges excluded; empty when its width or
// height is 0.
struct CanvasArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CanvasArea&) const = default;
};

// The canvas as the game drew it, in the contract's RGB pixels, and the smallest rectangle that
// holds every row of a drawing whose pixels differ from what the window last showed. The game
// redraws every square after each click, and usually only a few of them look different: a
// back-end shows just this rectangle, converted to the window's own pixels.
struct CanvasImage {
    Image image;
    CanvasArea changed;
};

// A white width x height canvas. The window has shown none of it yet, so all of it counts as
// changed: the first showing puts the white the game leaves undrawn too.
CanvasImage MakeCanvasImage(int width, int height);

// DrawImage's copy: the image's pixels into the canvas with its top left corner at (x, y), clipped
// to the canvas, at its own size. A row that lands outside the changed rectangle is compared with
// what the canvas holds there first, and widens the rectangle only when its pixels differ.
void DrawOnCanvas(CanvasImage& canvas, const Image& image, int x, int y);

// The rectangle changed since the canvas was last shown (or made), for the back-end to show now;
// from here on the canvas counts as shown, with nothing changed.
CanvasArea TakeChangedArea(CanvasImage& canvas);
