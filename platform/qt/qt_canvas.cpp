// The Qt back-end's canvas: its picture, painted through Qt, and presses placed by device pixel.
#include "platform/qt/qt_canvas.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/qt/qt_windows.h"

namespace {

// A pixel as Qt's windows hold it on a 24- or 32-bit display: 0xffRRGGBB in one word.
QRgb WindowPixel(const std::uint8_t* rgb) {
    return qRgb(rgb[0], rgb[1], rgb[2]);
}

// Qt hands widgets pointer positions rounded to its own whole pixels, so on a screen scaled by
// 1.25 or 1.5 the last device pixel of a square would count as its neighbour's. On X the button
// events' device positions are kept as the display reports them, for the canvas to place its
// presses and releases by (Canvas::PointerPosition). Qt takes the pointer through the X Input
// extension (version 2), whose button events come as generic events; else the core ones.
class DevicePointer : public QAbstractNativeEventFilter {
  public:
    struct Seen {
        xcb_timestamp_t time = 0;
        xcb_window_t window = 0;
        int x = 0, y = 0;  // device pixels from the window's top left corner
    };

    // The device pixel of a button event Qt reports now: the oldest one seen with its time and
    // window that lies within a pixel of where Qt placed it. Qt reports button events in the
    // order they came, a moment after they pass here, and a burst of them can share a time;
    // those passed over went elsewhere (to a menu, say).
    std::optional<Seen> Take(xcb_timestamp_t time, xcb_window_t window, QPointF near, qreal scale) {
        while (!seen_.empty()) {
            const Seen first = seen_.front();
            seen_.pop_front();
            if (first.time == time && first.window == window &&
                std::abs(first.x / scale - near.x()) <= 1 &&
                std::abs(first.y / scale - near.y()) <= 1)
                return first;
        }
        return std::nullopt;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            Remember({button->time, button->event, button->event_x, button->event_y});
        } else if (kind == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const InputDeviceEvent*>(event);
            if ((generic->eventType == INPUT_BUTTON_PRESS ||
                 generic->eventType == INPUT_BUTTON_RELEASE) &&
                generic->extension == InputOpcode())
                // Fixed point, 16 bits of fraction: the whole part is the device pixel.
                Remember(
                    {generic->time, generic->event, generic->eventX >> 16, generic->eventY >> 16});
        }
        return false;
    }

  private:
    // A few are kept: those Qt has not reported yet, and the odd one it never reports.
    void Remember(const Seen& event) {
        if (seen_.size() == 64) seen_.pop_front();
        seen_.push_back(event);
    }

    std::deque<Seen> seen_;

    // The start of an X Input 2 device event, as the protocol lays it out.
    struct InputDeviceEvent {
        std::uint8_t responseType;
        std::uint8_t extension;
        std::uint16_t sequence;
        std::uint32_t length;
        std::uint16_t eventType;
        std::uint16_t device;
        xcb_timestamp_t time;
        std::uint32_t detail;
        xcb_window_t root;
        xcb_window_t event;
        xcb_window_t child;
        std::uint32_t fullSequence;
        std::int32_t rootX, rootY, eventX, eventY;
    };
    static constexpr std::uint16_t INPUT_BUTTON_PRESS = 4;
    static constexpr std::uint16_t INPUT_BUTTON_RELEASE = 5;

    // The X Input extension's major opcode, asked of the display at the first generic event.
    int InputOpcode() {
        if (inputOpcode_ < 0) {
            inputOpcode_ = 0;
            const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
            static constexpr char NAME[] = "XInputExtension";
            if (connection) {
                xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
                    connection, xcb_query_extension(connection, sizeof NAME - 1, NAME), nullptr);
                if (reply && reply->present) inputOpcode_ = reply->major_opcode;
                std::free(reply);
            }
        }
        return inputOpcode_;
    }

    int inputOpcode_ = -1;
};

DevicePointer devicePointer;  // on X, installed with the application

}  // namespace

void WatchDevicePointer() {
    qGuiApp->installNativeEventFilter(&devicePointer);
}

Canvas::Canvas(QWidget* parent, int width, int height)
    : QWidget(parent),
      drawn_(MakeCanvasImage(width, height)),
      picture_(width, height, QImage::Format_RGB32) {
    picture_.fill(Qt::white);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the picture
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::Show() {
    const CanvasArea area = TakeChangedArea(drawn_);
    if (area.width <= 0 || area.height <= 0) return;
    const QRect changed(area.x, area.y, area.width, area.height);
    ConvertToPicture(changed);
    update(changed);
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), picture_, event->rect());
}

// The canvas holds the mouse from a left press to its release (Qt grabs it for the widget
// that got the press), so a release anywhere is seen here and only one inside counts.
void Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    ReportOther();
}

// The second press of a double click is a press like any other: it gives a second click.
void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
}

void Canvas::TakeStrayPress(QMouseEvent* event) {
    const QPointF at = PointerPosition(event);
    if (at.x() >= 0 && at.y() >= 0 && at.x() < width() && at.y() < height()) mousePressEvent(event);
}

void Canvas::TakeStrayRelease(QMouseEvent* event) {
    if (leftPressed_) mouseReleaseEvent(event);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !leftPressed_) {
        ReportOther();
        return;
    }
    leftPressed_ = false;
    const QPointF at = PointerPosition(event);
    const int x = static_cast<int>(std::floor(at.x()));
    const int y = static_cast<int>(std::floor(at.y()));
    if (x >= 0 && y >= 0 && x < width() && y < height())
        Report(Event{EventKind::CanvasLeftClick, 0, x, y});
    else
        ReportOther();
}

// Where a press or release is, in canvas pixels: by the device pixel the display reported
// where it is known, the pixel under that device pixel's top left corner; else where Qt says.
QPointF Canvas::PointerPosition(const QMouseEvent* event) const {
    const QWindow* handle = window()->windowHandle();
    const qreal scale = handle ? handle->devicePixelRatio() : 1.0;
    // The event's position in the window, whichever of its widgets it came to.
    const QPointF origin(mapTo(window(), QPoint(0, 0)));
    if (scale == 1.0) return event->scenePosition() - origin;
    const std::optional<DevicePointer::Seen> seen = devicePointer.Take(
        static_cast<xcb_timestamp_t>(event->timestamp()),
        static_cast<xcb_window_t>(handle->winId()), event->scenePosition(), scale);
    if (!seen) return event->scenePosition() - origin;
    return QPointF(seen->x / scale, seen->y / scale) - origin;
}

// The game's pixels of the area, in the window's format.
void Canvas::ConvertToPicture(const QRect& area) {
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const std::uint8_t* from =
            drawn_.image.pixels.data() +
            (static_cast<std::size_t>(row) * drawn_.image.width + area.left()) * 3;
        QRgb* shown = reinterpret_cast<QRgb*>(picture_.scanLine(row)) + area.left();
        for (int i = 0; i < area.width(); ++i, from += 3) shown[i] = WindowPixel(from);
    }
}
