// The Linux window-system back-end: the game's window, canvas, menus and boxes on Qt 6 Widgets.
#include <QtGui/qguiapplication_platform.h>
#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/lost_display.h"
#include "toolkit/canvas_image.h"
#include "toolkit/pending_events.h"
#include "toolkit/png_decoding.h"
#include "toolkit/toolkit.h"

extern const char PLATFORM_NAME[] = "Qt 6";

namespace {

// Everything the window system reports waits for the game in the shared queue.
void Report(const Event& event) {
    QueueEvent(event);
}

void ReportOther() {
    Report(Event{});
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt reads '&' in menu texts as a mnemonic marker; the game's texts are meant literally.
QString MenuText(const std::string& text) {
    return FromUtf8(text).replace('&', "&&");
}

// Qt reads "[*]" in window titles as the unsaved-changes marker; doubled, it shows as written.
QString WindowTitle(const std::string& text) {
    return FromUtf8(text).replace("[*]", "[*][*]");
}

// The whole primary screen, not the part left free by panels: both windows centre on it.
QRect PrimaryScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 0, 0);
}

// Places a window so that its frame, of the given outer size, is centred on the primary screen,
// never above or left of the screen's edge: the one rule for the main window and the dialog.
// Qt positions top-level windows by their frame.
void CentreOnScreen(QWidget* window, QSize outer) {
    const QRect screen = PrimaryScreenRect();
    const int left = std::max(0, (screen.width() - outer.width()) / 2);
    const int top = std::max(0, (screen.height() - outer.height()) / 2);
    window->move(screen.x() + left, screen.y() + top);
}

QMargins FrameMargins(const QWidget* window) {
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

bool HasFrame(const QMargins& m) {
    return m.left() != 0 || m.top() != 0 || m.right() != 0 || m.bottom() != 0;
}

void SetGeometry(QWidget& widget, const LayoutRect& r) {
    widget.setGeometry(r.x, r.y, r.width, r.height);
}

QSize Grown(QSize size, const QMargins& m) {
    return QSize(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
}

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
                std::abs(first.x / scale - near.x()) <= 1 && std::abs(first.y / scale - near.y()) <= 1)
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
            if ((generic->eventType == INPUT_BUTTON_PRESS || generic->eventType == INPUT_BUTTON_RELEASE) &&
                generic->extension == InputOpcode())
                // Fixed point, 16 bits of fraction: the whole part is the device pixel.
                Remember({generic->time, generic->event, generic->eventX >> 16, generic->eventY >> 16});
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

// The canvas: an off-screen 24-bit picture that the game draws into and the window shows.
// What the window shows is kept in the window's own pixel format, so that a paint is a plain
// copy: Qt converts nothing, and starts none of the threads it would convert a large picture
// on. The game's own pixels are kept by the contract's canvas image, which tells what each
// drawing pass changed; only that part is converted and shown.
class Canvas : public QWidget {
  public:
    Canvas(QWidget* parent, int width, int height)
        : QWidget(parent),
          drawn_(MakeCanvasImage(width, height)),
          picture_(width, height, QImage::Format_RGB32) {
        picture_.fill(Qt::white);
        setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the picture
        setFocusPolicy(Qt::NoFocus);
    }

    // Copies an RGB image into the game's pixels at (x, y), clipped; nothing shows until Show().
    void Draw(const Image& image, int x, int y) { DrawOnCanvas(drawn_, image, x, y); }

    // Shows the part of the picture the drawing pass changed, and only that. Where the window
    // takes the picture's pixels as they are, they go to the window straight away, and Qt's own
    // copy of the window, which it shows again when the window is uncovered, follows at the next
    // turn of the event loop: a repaint through Qt first waits for the display to finish with
    // the last one, a round trip to the display on most clicks. Elsewhere Qt paints the part at
    // the next turn of the event loop, which comes as soon as the game waits for its next event.
    void Show() {
        const CanvasArea area = TakeChangedArea(drawn_);
        if (area.width <= 0 || area.height <= 0) return;
        const QRect changed(area.x, area.y, area.width, area.height);
        ConvertToPicture(changed);
        if (CanPutOnWindow()) PutOnWindow(changed);
        update(changed);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.drawImage(event->rect().topLeft(), picture_, event->rect());
    }

    // The canvas holds the mouse from a left press to its release (Qt grabs it for the widget
    // that got the press), so a release anywhere is seen here and only one inside counts.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) leftPressed_ = true;
        ReportOther();
    }

    // The second press of a double click is a press like any other: it gives a second click.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) leftPressed_ = true;
    }

  public:
    // A press that Qt, rounding, placed just off the canvas, where the window got it: one on a
    // device pixel of the canvas is the canvas's, as is the release of such a press, which
    // comes to the window too.
    void TakeStrayPress(QMouseEvent* event) {
        const QPointF at = PointerPosition(event);
        if (at.x() >= 0 && at.y() >= 0 && at.x() < width() && at.y() < height())
            mousePressEvent(event);
    }

    void TakeStrayRelease(QMouseEvent* event) {
        if (leftPressed_) mouseReleaseEvent(event);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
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

  private:
    // Where a press or release is, in canvas pixels: by the device pixel the display reported
    // where it is known, the pixel under that device pixel's top left corner; else where Qt says.
    QPointF PointerPosition(const QMouseEvent* event) const {
        const QWindow* handle = window()->windowHandle();
        const qreal scale = handle ? handle->devicePixelRatio() : 1.0;
        // The event's position in the window, whichever of its widgets it came to.
        const QPointF origin(mapTo(window(), QPoint(0, 0)));
        if (scale == 1.0) return event->scenePosition() - origin;
        const std::optional<DevicePointer::Seen> seen =
            devicePointer.Take(static_cast<xcb_timestamp_t>(event->timestamp()),
                               static_cast<xcb_window_t>(handle->winId()), event->scenePosition(), scale);
        if (!seen) return event->scenePosition() - origin;
        return QPointF(seen->x / scale, seen->y / scale) - origin;
    }

    // The game's pixels of the area, in the window's format.
    void ConvertToPicture(const QRect& area) {
        for (int row = area.top(); row <= area.bottom(); ++row) {
            const std::uint8_t* from =
                drawn_.image.pixels.data() +
                (static_cast<std::size_t>(row) * drawn_.image.width + area.left()) * 3;
            QRgb* shown = reinterpret_cast<QRgb*>(picture_.scanLine(row)) + area.left();
            for (int i = 0; i < area.width(); ++i, from += 3) shown[i] = WindowPixel(from);
        }
    }

    // Whether the window is on an X display that takes the picture's words as they are: 32 bits
    // a pixel in this machine's byte order, red, green and blue at Qt's places, and not scaled.
    // The display is asked once, when the window is first on screen.
    bool CanPutOnWindow() {
        const QWindow* handle = window()->windowHandle();
        if (!handle || !handle->isExposed() || handle->devicePixelRatio() != 1.0) return false;
        if (!askedDisplay_) {
            askedDisplay_ = true;
            AskDisplay(static_cast<xcb_window_t>(handle->winId()));
        }
        return x_ != nullptr;
    }

    void AskDisplay(xcb_window_t target) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* x = x11 ? x11->connection() : nullptr;
        if (!x) return;
        const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(x, target);
        const xcb_get_window_attributes_cookie_t attributesAsked =
            xcb_get_window_attributes(x, target);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x, geometryAsked, nullptr);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(x, attributesAsked, nullptr);
        const bool fits = geometry && attributes && TakesPicturePixels(x, *geometry, *attributes);
        if (fits) {
            x_ = x;
            target_ = target;
            depth_ = geometry->depth;
            gc_ = xcb_generate_id(x);
            const std::uint32_t noExposures = 0;
            xcb_create_gc(x, gc_, target, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        }
        std::free(geometry);
        std::free(attributes);
    }

    static bool TakesPicturePixels(xcb_connection_t* x, const xcb_get_geometry_reply_t& geometry,
                                   const xcb_get_window_attributes_reply_t& attributes) {
        const xcb_setup_t* setup = xcb_get_setup(x);
        const std::uint8_t hostOrder =
            Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
        if (setup->image_byte_order != hostOrder) return false;
        bool wordPixels = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == geometry.depth)
                wordPixels = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
        if (!wordPixels) return false;
        for (auto r = xcb_setup_roots_iterator(setup); r.rem; xcb_screen_next(&r))
            for (auto d = xcb_screen_allowed_depths_iterator(r.data); d.rem; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes.visual)
                        return d.data->depth == geometry.depth &&
                               v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                               v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                               v.data->blue_mask == 0xff;
        return false;
    }

    // Sends the part of the picture to the window, in bands that each fit in one request. The
    // rows of a part as wide as the picture follow each other in it already; those of a narrower
    // part are gathered first.
    void PutOnWindow(const QRect& area) {
        // A broken connection answers 0 for the longest request, and Qt may not have seen the
        // break yet: the game ends here as it would there.
        const std::uint32_t longest = xcb_get_maximum_request_length(x_);
        if (xcb_connection_has_error(x_) || longest == 0) EndOnLostDisplay();
        const QPoint at = mapTo(window(), area.topLeft());
        const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
        const std::size_t most = static_cast<std::size_t>(longest) * 4 - sizeof(xcb_put_image_request_t);
        const int bandRows = static_cast<int>(std::max<std::size_t>(1, most / rowBytes));
        const bool wholeRows = area.width() == picture_.width() &&
                               static_cast<std::size_t>(picture_.bytesPerLine()) == rowBytes;
        std::vector<std::uint8_t> gathered;
        for (int top = 0; top < area.height(); top += bandRows) {
            const int rows = std::min(bandRows, area.height() - top);
            const std::uint8_t* band = picture_.constScanLine(area.top() + top);
            if (!wholeRows) {
                gathered.resize(rowBytes * rows);
                for (int row = 0; row < rows; ++row)
                    std::memcpy(gathered.data() + rowBytes * row,
                                picture_.constScanLine(area.top() + top + row) +
                                    static_cast<std::size_t>(area.left()) * 4,
                                rowBytes);
                band = gathered.data();
            }
            xcb_put_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, target_, gc_,
                          static_cast<std::uint16_t>(area.width()),
                          static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(at.x()),
                          static_cast<std::int16_t>(at.y() + top), 0, depth_,
                          static_cast<std::uint32_t>(rowBytes * rows), band);
        }
        xcb_flush(x_);
    }

    CanvasImage drawn_;  // the game's pixels, and the part of them not yet on screen
    QImage picture_;     // the same, as the window holds them
    bool leftPressed_ = false;
    // The X window the picture goes to straight, once the display has been asked and takes it.
    bool askedDisplay_ = false;
    xcb_connection_t* x_ = nullptr;
    xcb_window_t target_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::uint8_t depth_ = 0;
};

// The main window: its close box asks the game instead of closing the window.
class MainWindow : public QWidget {
  public:
    MainWindow(int innerWidth, int innerHeight)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
          client_(this),
          askedHeight_(innerHeight) {
        setFixedSize(innerWidth, innerHeight);
        QPalette face = palette();
        face.setColor(QPalette::Window, face.color(QPalette::Button));
        setPalette(face);
        setAutoFillBackground(true);
        client_.setGeometry(0, 0, innerWidth, innerHeight);
    }

    // The area below the menu bar, where the canvas lives.
    QWidget* Client() { return &client_; }

    void SetCanvas(Canvas* canvas) { canvas_ = canvas; }

    // Gives the top band to the menu bar, as high as the desktop's font and style ask for: a
    // bar cut to MENU_BAR_HEIGHT would hide every title that does not fit (GTK's Cantarell 11
    // needs 23 pixels). It is never lower than MENU_BAR_HEIGHT, so where that fits the window
    // is as it always was. The area below the bar keeps the height it has under a bar of
    // MENU_BAR_HEIGHT: the window grows by the difference.
    void MakeRoomForMenuBar(QMenuBar* bar) {
        const int barHeight = std::max(MENU_BAR_HEIGHT, bar->sizeHint().height());
        const int below = askedHeight_ - MENU_BAR_HEIGHT;
        setFixedSize(width(), barHeight + below);
        bar->setGeometry(0, 0, width(), barHeight);
        bar->show();
        client_.setGeometry(0, barHeight, width(), below);
        CentreOnScreen(this, Grown(size(), FrameMargins(this)));
    }

  protected:
    // Presses and releases that come to the window itself, on none of its widgets.
    void mousePressEvent(QMouseEvent* event) override {
        if (canvas_) canvas_->TakeStrayPress(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (canvas_) canvas_->TakeStrayPress(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (canvas_) canvas_->TakeStrayRelease(event);
    }

    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        Report(Event{EventKind::CloseRequest});
    }

    // The window manager tells the size of its frame only once the window is on screen; then
    // the window moves once so that the whole frame, not just the inside, is centred.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (centredWithFrame_) return;
        const QMargins frame = FrameMargins(this);
        if (!HasFrame(frame)) return;
        centredWithFrame_ = true;
        CentreOnScreen(this, Grown(size(), frame));
    }

  private:
    QWidget client_;
    Canvas* canvas_ = nullptr;
    int askedHeight_;  // the client area's, with a bar of MENU_BAR_HEIGHT
    bool centredWithFrame_ = false;
};

// A text field that keeps its caret and selection as they were whenever it gets the focus back,
// as when the player returns to the dialog from another window: Qt would select all of it
// for some ways of arriving. A text pasted or dropped into it ends at its first line break, as
// in a one-line field of the other platforms; Qt would keep the break, which no seed holds.
class SeedField : public QLineEdit {
  public:
    explicit SeedField(QWidget* parent) : QLineEdit(parent) {
        connect(this, &QLineEdit::textEdited, this, [this] { EndInsertAtLineBreak(); });
    }

    void SetAnswer(const QString& text) {
        setText(text);
        before_ = text;
    }

  protected:
    void focusInEvent(QFocusEvent* event) override {
        const int caret = cursorPosition();
        const bool hadSelection = hasSelectedText();
        QLineEdit::focusInEvent(event);
        if (!hadSelection && hasSelectedText()) {
            deselect();
            setCursorPosition(caret);
        }
    }

  private:
    // Typing cannot put a line break in the field, so a break is in what the player just
    // inserted: the part of the new text between what it shares with the old at either end.
    void EndInsertAtLineBreak() {
        const QString now = text();
        qsizetype start = 0;
        while (start < now.size() && start < before_.size() && now[start] == before_[start])
            ++start;
        qsizetype tail = 0;
        while (tail < now.size() - start && tail < before_.size() - start &&
               now[now.size() - 1 - tail] == before_[before_.size() - 1 - tail])
            ++tail;
        const QString inserted = now.mid(start, now.size() - start - tail);
        qsizetype lineBreak = 0;
        while (lineBreak < inserted.size() && inserted[lineBreak] != u'\r' &&
               inserted[lineBreak] != u'\n')
            ++lineBreak;
        if (lineBreak < inserted.size()) {
            const QString kept = now.left(start) + inserted.left(lineBreak) + now.right(tail);
            setText(kept);
            setCursorPosition(static_cast<int>(start + lineBreak));
        }
        before_ = text();
    }

    QString before_;
};

// The one-line input dialog: a prompt, a text field and an OK button at fixed places.
class InputDialog : public QDialog {
  public:
    InputDialog(QWidget* owner, const std::string& title, const std::string& prompt,
                const std::string& defaultText)
        : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          prompt_(this),
          field_(this),
          ok_(QStringLiteral("OK"), this) {
        setWindowTitle(WindowTitle(title));
        setWindowModality(Qt::ApplicationModal);
        QPalette face = palette();
        face.setColor(QPalette::Window, face.color(QPalette::Button));
        setPalette(face);
        setAutoFillBackground(true);

        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        prompt_.setFont(font);
        prompt_.setTextFormat(Qt::PlainText);
        prompt_.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        prompt_.setText(FromUtf8(prompt));
        // The field is named by its prompt, as a stock input dialog's is.
        prompt_.setBuddy(&field_);
        SetGeometry(prompt_, INPUT_DIALOG_PROMPT);

        field_.setFont(font);
        field_.setFrame(true);
        // Any paste arrives whole: the seed rule keeps the last eight digits of a long answer,
        // so a cut at Qt's default 32,767 characters would give the wrong seed.
        field_.setMaxLength(std::numeric_limits<int>::max());
        field_.SetAnswer(FromUtf8(defaultText));
        SetGeometry(field_, INPUT_DIALOG_FIELD);

        // The button never takes the focus: Enter presses it from the field, and Tab has
        // nowhere to go.
        ok_.setFont(font);
        SetGeometry(ok_, INPUT_DIALOG_OK);
        ok_.setFocusPolicy(Qt::NoFocus);
        ok_.setAutoDefault(true);
        ok_.setDefault(true);
        connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    }

    // Shows the dialog with the outer size outer, centred on the screen as the game wants,
    // and runs it until it is closed; true for OK or Enter.
    bool Run(QSize outer, QMargins assumedFrame) {
        outer_ = outer;
        assumedFrame_ = assumedFrame;
        FitFrame(assumedFrame);
        field_.setFocus(Qt::OtherFocusReason);
        field_.deselect();
        field_.setCursorPosition(static_cast<int>(field_.text().size()));
        return exec() == QDialog::Accepted;
    }

    std::string Text() const { return field_.text().toStdString(); }

  protected:
    // The dialog's frame may differ from the main window's; once the real one is known the
    // inside is resized so that the outer size stays as asked.
    void moveEvent(QMoveEvent* event) override {
        QDialog::moveEvent(event);
        const QMargins frame = FrameMargins(this);
        if (frame != assumedFrame_ && HasFrame(frame)) {
            assumedFrame_ = frame;
            FitFrame(frame);
        }
    }

  private:
    void FitFrame(QMargins frame) {
        const QSize inner(std::max(1, outer_.width() - frame.left() - frame.right()),
                          std::max(1, outer_.height() - frame.top() - frame.bottom()));
        setFixedSize(inner);
        CentreOnScreen(this, outer_);
    }

    QLabel prompt_;
    SeedField field_;
    QPushButton ok_;
    QSize outer_;
    QMargins assumedFrame_;
};

// The application's own style, but for the one icon nobody sees. The menu bar makes an icon
// for the button that would show the titles that do not fit, and the game's always fit; the
// style would look it up in the desktop's icon theme, which first scans and loads every one of
// Qt's image format plugins. So that button gets no icon, and the lookup waits until an icon
// is really needed (the seed field's context menu, say).
class GameStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton && qobject_cast<const QMenuBar*>(widget))
            return QIcon();
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

// The application lives from the opening of the main window to the end of the process.
QApplication* application = nullptr;
MainWindow* mainWindow = nullptr;
Canvas* canvas = nullptr;
QMenuBar* menuBar = nullptr;
QMenu* latestMenu = nullptr;
// Pixmaps may exist only while the application does, so these are made with it.
QIcon* appIcon = nullptr;
QPixmap* aboutIcon = nullptr;  // 32 x 32 on screen, in the screen's own pixels

// Qt chooses the platform, as for any Qt program: Wayland where the session offers it and the
// plugin is there, else X. When none of the platforms it tries can open a window (no display, no
// plugin, a socket that refuses) Qt ends the process from inside the application's constructor
// with a fatal message, and would abort. While Qt starts, what it notes on the way is kept:
// that is the cause, which the player is told instead, with the game's own line (the one it
// says when OpenMainWindow fails) and status 1.
bool qtStarting = false;
std::vector<std::string> startNotes;

[[noreturn]] void SayNoWindow() {
    std::fputs("wendrel09: cannot open the main window (is there a display?)\n", stderr);
    for (const std::string& note : startNotes) std::fprintf(stderr, "wendrel09: Qt: %s\n", note.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

void SayDisplayLost();

// The game reports nothing but the win; Qt's own notes about its environment (a missing
// runtime directory, say) are dropped, but for those that explain a window that cannot open
// and Wayland's note that the compositor went away, which Qt follows with _exit(1) at once.
// Real failures still reach standard error.
void QuietQtNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qtStarting) {
        if (type == QtFatalMsg) SayNoWindow();
        const std::string_view category = context.category ? context.category : "";
        if (category.starts_with("qt.qpa") || type == QtCriticalMsg)
            startNotes.push_back(message.split(u'\n').first().toStdString());
        return;
    }
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The Wayland connection broke")))
        SayDisplayLost();
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Qt's display connection ends the whole process, with status 1, from inside its event
// processing when the display goes away (an X server that dies, say), and the warning it gives
// is one of the notes dropped above. The game itself never ends while the application exists:
// EndProcess deletes it first. So a process ending with the application still there is that
// loss, and the player is told so in one line.
void SayDisplayLost() {
    if (application != nullptr) EndOnLostDisplay();
}

// The first text on screen needs fontconfig's configuration, which takes several milliseconds
// to read. A thread reads it once Qt has started, while the main thread shows the window and
// builds the menu bar, and Qt's own call then finds it read. FcInit may be called from any
// thread, but a call that comes while another is still reading reads it all again, so the
// reader is waited for before anything that may need a font. (Started before Qt, it would slow
// down Qt's own start-up, which loads its plugins meanwhile.) Without a thread, Qt reads the
// configuration when it first needs it, as it always would.
std::thread fontConfigurationReader;

void StartReadingFontConfiguration() {
    try {
        fontConfigurationReader = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

void FinishReadingFontConfiguration() {
    if (fontConfigurationReader.joinable()) fontConfigurationReader.join();
}

// The icons are decoded by the PNG decoder the tile sheet goes through rather than by Qt, which
// would first look through its image format plugins; they come out as Qt's reader gives them.
QPixmap DecodeIcon(const unsigned char* png, std::size_t size) {
    std::vector<std::uint8_t> alpha;  // the icon's corners are see-through
    const std::optional<Image> icon = DecodePng(png, size, &alpha);
    if (!icon) return QPixmap();
    QImage picture(icon->width, icon->height, QImage::Format_ARGB32);
    const std::uint8_t* from = icon->pixels.data();
    const std::uint8_t* opacity = alpha.data();
    for (int row = 0; row < icon->height; ++row) {
        QRgb* to = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int column = 0; column < icon->width; ++column, from += 3)
            to[column] = qRgba(from[0], from[1], from[2], *opacity++);
    }
    return QPixmap::fromImage(std::move(picture));
}

// The application icon in the sizes the screen needs: 16 and 32 pixels, and where the screen
// has 1.5 or 2 device pixels to a pixel, the 48- or 64-pixel drawing for the 32-pixel places (the
// About box, the window) rather than the 32-pixel one blown up and blurred. The larger ones are
// decoded only for such a screen.
void MakeIcons() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    appIcon = new QIcon;
    const QPixmap icon32 = DecodeIcon(Icon32Png, Icon32PngSize);
    for (const QPixmap& icon : {DecodeIcon(Icon16Png, Icon16PngSize), icon32})
        if (!icon.isNull()) appIcon->addPixmap(icon);
    QPixmap large;
    if (scale >= 2)
        large = DecodeIcon(Icon64Png, Icon64PngSize);
    else if (scale >= 1.5)
        large = DecodeIcon(Icon48Png, Icon48PngSize);
    if (!large.isNull()) {
        appIcon->addPixmap(large);
        large.setDevicePixelRatio(large.width() / 32.0);
        aboutIcon = new QPixmap(large);
    } else {
        aboutIcon = new QPixmap(icon32);
    }
    QApplication::setWindowIcon(*appIcon);
}

// The main window is a plain widget, which Qt's accessibility takes for a filler; it is the
// game's frame, named by its title.
QAccessibleInterface* MainWindowAccessible(const QString&, QObject* object) {
    if (mainWindow != nullptr && object == mainWindow)
        return new QAccessibleWidget(mainWindow, QAccessible::Window);
    return nullptr;
}

// The main window goes on screen when the game first waits or opens a box: by then the menu
// bar has its height, so the window manager is never asked to resize a window it has placed
// already (which would undo its centring), and the first picture it shows is the board. Qt
// maps a window only at its next turn of the event loop in any case.
void ShowMainWindow() {
    if (mainWindow && !mainWindow->isVisible()) mainWindow->show();
}

}  // namespace

bool OpenMainWindow(const std::string& title, int innerWidth, int innerHeight) {
    if (!application) {
        // The game takes no command line; Qt is only told the program's name, which it keeps
        // for its lifetime.
        static char name[] = "wendrel09";
        static char* argv[2] = {name, nullptr};
        static int argc = 1;
        qInstallMessageHandler(QuietQtNotes);
        std::atexit(SayDisplayLost);
        IgnoreBrokenPipes();
        QGuiApplication::setDesktopFileName(QStringLiteral(WENDREL_APP_ID));
        // The menu bar stays inside the window even where the desktop offers a global menu;
        // said before the bar exists, Qt does not ask the desktop for one first.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        qtStarting = true;
        application = new QApplication(argc, argv);
        qtStarting = false;
        startNotes.clear();
        // A screen reader meets the main window as the frame a top-level Qt window is; asked
        // after Qt's own factory for widgets, which the application installs.
        QAccessible::installFactory(MainWindowAccessible);
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            TakeXlibIOErrors();
            application->installNativeEventFilter(&devicePointer);
        }
        StartReadingFontConfiguration();
        QApplication::setStyle(new GameStyle(QApplication::style()->name()));
        MakeIcons();
    }
    if (mainWindow) return false;  // there is one main window
    mainWindow = new MainWindow(innerWidth, innerHeight);
    mainWindow->setWindowTitle(WindowTitle(title));
    mainWindow->setWindowIcon(*appIcon);
    // Until the window manager has framed the window its frame is unknown: centre the inside
    // now, and the frame once it is known.
    CentreOnScreen(mainWindow, mainWindow->size());
    return true;
}

void CreateCanvas(int x, int y, int width, int height) {
    if (!mainWindow || canvas || width <= 0 || height <= 0) return;
    canvas = new Canvas(mainWindow->Client(), width, height);
    canvas->setAccessibleName(QStringLiteral("Board"));
    canvas->setGeometry(x, y, width, height);
    canvas->show();
    mainWindow->SetCanvas(canvas);
}

bool CreateMenuBar() {
    if (!mainWindow || menuBar) return false;
    menuBar = new QMenuBar(mainWindow);
    // The bar stays inside the window even where the desktop offers a global menu.
    menuBar->setNativeMenuBar(false);
    menuBar->hide();
    return true;
}

void AddMenuTitle(const std::string& title) {
    if (!menuBar) return;
    FinishReadingFontConfiguration();
    latestMenu = menuBar->addMenu(MenuText(title));
    // A screen reader names a menu that drops down by its title.
    latestMenu->setAccessibleName(FromUtf8(title));
    // Attached with its first title; each further one may ask for a taller bar.
    mainWindow->MakeRoomForMenuBar(menuBar);
}

void AddMenuItem(int identifier, const std::string& text) {
    if (!latestMenu) return;
    QAction* item = latestMenu->addAction(MenuText(text));
    QObject::connect(item, &QAction::triggered, [identifier] {
        Report(Event{EventKind::MenuCommand, identifier});
    });
}

void AddMenuSeparator() {
    if (latestMenu) latestMenu->addSeparator();
}

void SetWindowTitle(const std::string& title) {
    if (mainWindow) mainWindow->setWindowTitle(WindowTitle(title));
}

Event WaitForEvent() {
    // Without a window nothing can ever come; ending the game is the only sensible answer.
    if (!application) return Event{EventKind::CloseRequest};
    ShowMainWindow();
    FinishReadingFontConfiguration();
    while (!EventsPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return TakeEvent();
}

void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon) {
    if (!application) return;
    ShowMainWindow();
    FinishReadingFontConfiguration();
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(WindowTitle(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(FromUtf8(text));
    box.setStandardButtons(QMessageBox::Ok);
    if (withAppIcon && !aboutIcon->isNull())
        box.setIconPixmap(*aboutIcon);
    else
        box.setIcon(QMessageBox::NoIcon);
    box.setWindowModality(Qt::ApplicationModal);
    // Ctrl+C copies the box's caption and text, laid out as Windows message boxes copy theirs,
    // so that what the game said can be pasted elsewhere.
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, [&] {
        const QString rule = QStringLiteral("---------------------------\n");
        QGuiApplication::clipboard()->setText(rule + box.windowTitle() + "\n" + rule + box.text() +
                                              "\n" + rule + "OK\n" + rule);
    });
    box.exec();
}

std::string ShowInputDialog(const std::string& title, const std::string& prompt,
                            const std::string& defaultText) {
    if (!application) return {};
    ShowMainWindow();
    FinishReadingFontConfiguration();
    InputDialog dialog(QApplication::activeWindow(), title, prompt, defaultText);
    // The dialog gets the same decorations as the main window; their size is known by now.
    if (!dialog.Run(QSize(INPUT_DIALOG_WIDTH, INPUT_DIALOG_HEIGHT), FrameMargins(mainWindow)))
        return {};
    return dialog.Text();
}

void BeginDrawing() {}

void DrawImage(const Image& image, int x, int y) {
    if (canvas) canvas->Draw(image, x, y);
}

void EndDrawing() {
    if (canvas) canvas->Show();
}

void EndProcess(int exitCode) {
    FinishReadingFontConfiguration();
    // The window owns the canvas and the menu bar.
    delete mainWindow;
    mainWindow = nullptr;
    canvas = nullptr;
    menuBar = nullptr;
    latestMenu = nullptr;
    delete appIcon;
    appIcon = nullptr;
    delete aboutIcon;
    aboutIcon = nullptr;
    delete application;
    application = nullptr;
    std::fflush(nullptr);
    std::exit(exitCode);
}
