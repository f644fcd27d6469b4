// The Qt back-end's canvas: the picture the game draws into, shown on the main window.
#pragma once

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

    // Shows the part of the picture the drawing pass changed, and only that: Qt paints it at the
    // next turn of its event loop, which comes as soon as the game waits for its next event.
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

    CanvasImage drawn_;  // the game's pixels, and the part of them not yet on screen
    QImage picture_;     // the same, as the window holds them
    bool leftPressed_ = false;
};
