// The one contract a window-system back-end fulfils for the game; it knows nothing of pipes.
//
// The game calls these procedures from its single thread. Each back-end (Qt on Linux, Win32 on
// Windows, a web page in the browser, a scripted one in the tests) implements all of them;
// docs/architecture.md says who calls each one and what the game relies on. A back-end sees
// only this header and what it includes: the images (toolkit/image.h), and the menu bar height,
// the input dialog's layout and the application icon (toolkit/toolkit_look.h). The game never
// passes the icon: each back-end shows it on the main window, the input dialog and the About
// box by itself.
//
// Losing the display (an X server that goes away) is the one ending the game does not choose:
// whichever call is waiting on the window system does not return. The back-end writes the one
// line "wendrel09: lost the connection to the display" on standard error and ends the process
// with status 1. (Under Wine the Windows program never hears of it: Wine's X11 driver ends the
// process with status 1 and says so in its own words.)
#pragma once

#include <string>

#include "toolkit/image.h"
#include "toolkit/toolkit_look.h"

enum class EventKind {
    CloseRequest,     // the close box, Alt+F4 or the system menu's Close
    MenuCommand,      // a menu item was chosen; Event::menuId holds its identifier
    CanvasLeftClick,  // left press on the canvas released inside it; Event::x/y at the release
    Other,            // anything else the window system reports; the game ignores it
};

struct Event {
    EventKind kind = EventKind::Other;
    int menuId = 0;
    int x = 0;  // canvas pixels from its top left corner
    int y = 0;
};

// Opens and shows the fixed-size main window (caption, close box, minimise box, the application
// icon, button-face background), sized for a client area of innerWidth x innerHeight without a
// menu bar and centred on the primary screen, never above or left of its edge. False when the
// window cannot be opened (on Linux: no display); then EndProcess is the only call left. There
// is one main window: a second call opens nothing and returns false.
bool OpenMainWindow(const std::string& title, int innerWidth, int innerHeight);

// Creates the canvas: a borderless child of the main window at (x, y) showing an off-screen
// 24-bit image that starts white and repaints itself whenever it is uncovered.
void CreateCanvas(int x, int y, int width, int height);

// Creates the (empty) menu bar; false when it cannot be created, when there is no main window,
// and for a second call, which leaves the bar there is as it was. The bar is attached as soon
// as its first title is added, without changing the window's outer size.
bool CreateMenuBar();
void AddMenuTitle(const std::string& title);                // starts a new drop-down menu
void AddMenuItem(int identifier, const std::string& text);  // into the latest menu
void AddMenuSeparator();                                    // into the latest menu

void SetWindowTitle(const std::string& title);

// Blocks until the next event. While a box or dialog is open no event is taken.
Event WaitForEvent();

// Modal box with a title, a text and one OK button; the game's windows are disabled while it is
// open. withAppIcon shows the application icon in it (the About box); otherwise no icon.
void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon);

// The modal one-line input dialog: returns the field's text for OK or Enter, empty text for
// Escape, the close box, Alt+F4 or a dialog that cannot be shown. The field has no length limit
// and keeps a pasted NUL as a character that is no digit; whenever the dialog is activated the
// focus goes back to the field with its caret and selection as they were.
std::string ShowInputDialog(const std::string& title, const std::string& prompt,
                            const std::string& defaultText);

// A drawing pass on the canvas: the images drawn between the two calls show only at the end,
// all at once. DrawImage is a plain pixel copy at the image's own size, clipped to the canvas.
// A window back-end keeps its canvas as a CanvasImage (toolkit/canvas_image.h), which tells what
// the pass changed, and converts and shows only that.
void BeginDrawing();
void DrawImage(const Image& image, int x, int y);
void EndDrawing();

// Releases the canvas, the menu bar and the main window (whatever of them exists) and ends
// the process with exitCode: 0 after every normal ending, 1 when the main window cannot be
// opened (a lost display ends the process with 1 too, without coming here).
[[noreturn]] void EndProcess(int exitCode);
