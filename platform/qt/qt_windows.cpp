// What the Qt back-end's windows share: the game's texts as Qt takes them, placing windows.
#include "platform/qt/qt_windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

// The whole primary screen, not the part left free by panels: both windows centre on it.
QRect PrimaryScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 0, 0);
}

}  // namespace

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString MenuText(const std::string& text) {
    return FromUtf8(text).replace('&', "&&");
}

QString WindowTitle(const std::string& text) {
    return FromUtf8(text).replace("[*]", "[*][*]");
}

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
