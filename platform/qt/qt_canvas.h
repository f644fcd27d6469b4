// The Qt back-end's canvas: the picture the game draws into, shown on the main window.
#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <cstdint>

#include "toolkit/canvas_image.h"
#include "toolkit/toolkit.h"

class QMouseEvent;
class QPaintEvent;

// On X, keeps the device positions of the display's button events for the canvas (see
// DevicePointer in qt_canvas.cpp). Called once the application is up on X.
void WatchDevicePointer();

// The canvas: an off-screen 24-bit picture that the game draws into and the window shows.
// What the window shows is kept in the window's own pixel format, so that a paint is a plain
// copy: Qt converts nothing, and starts none of the threads it would convert a large picture
// on. The game's own pixels are kept by the contract's canvas image, which tells what each
// drawing pass changed; only that part is converted and shown.
class Canvas : public QWidget {
  public:
    Canvas(QWidget* parent, int width, int height);

    // Copies an RGB image into the game's pixels at (x, y), clipped; nothing shows until Show().
    void Draw(const Image& image, int x, int y) { DrawOnCanvas(drawn_, image, x, y); }

    // Shows the part of the picture the drawing pass changed, and only that. Where the window
    // takes the picture's pixels as they are, they go to the window straight away, and Qt's own
    // copy of the window, which it shows again when the window is uncovered, follows at the next
    // turn of the event loop: a repaint through Qt first waits for the display to finish with
    // the last one, a round trip to the display on most clicks. Elsewhere Qt paints the part at
    // the next turn of the event loop, which comes as soon as the game waits for its next event.
    void Show();

    // A press that Qt, rounding, placed just off the canvas, where the window got it: one on a
    // device pixel of the canvas is the canvas's, as is the release of such a press, which
    // comes to the window too.
    void TakeStrayPress(QMouseEvent* event);
    void TakeStrayRelease(QMouseEvent* event);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPointF PointerPosition(const QMouseEvent* event) const;
    void ConvertToPicture(const QRect& area);
    bool CanPutOnWindow();
    void AskDisplay(xcb_window_t target);
    void PutOnWindow(const QRect& area);

    CanvasImage drawn_;  // the game's pixels, and the part of them not yet on screen
    QImage picture_;     // the same, as the window holds them
    bool leftPressed_ = false;
    // The X window the picture goes to straight, once the display has been asked and takes it.
    bool askedDisplay_ = false;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t target_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::uint8_t depth_ = 0;
};
