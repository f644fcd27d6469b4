// What the Qt back-end's windows share: the game's texts as Qt takes them, placing windows and
// keeping their size.
#include "platform/qt/qt_windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

// Watches one fixed-size window's native window (see KeepFixedSize). A request for a state
// reaches the native window at once, and Qt tells it with windowStateChanged before the
// compositor hears of it; the state the compositor has given comes later, as the native
// window's WindowStateChange event.
class FixedSize : public QObject {
  public:
    explicit FixedSize(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        Watch();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
            Watch();
        else if (watched == handle_ && event->type() == QEvent::WindowStateChange)
            Given(handle_->windowStates());
        return false;
    }

  private:
    void Watch() {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == handle_) return;
        if (handle_) {
            handle_->removeEventFilter(this);
            disconnect(handle_, nullptr, this, nullptr);
        }
        handle_ = handle;
        handle->installEventFilter(this);
        connect(handle, &QWindow::windowStateChanged, this, &FixedSize::Asked);
    }

    // Before the compositor hears of a maximise, the window may take any size, so that it
    // can take the one it will be given.
    void Asked(Qt::WindowState state) {
        if (state != Qt::WindowMaximized || loosened_) return;
        fixed_ = window_->size();
        loosened_ = true;
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    // Maximised by the compositor, the window asks to be put back at once; put back, it is
    // fixed again.
    void Given(Qt::WindowStates states) {
        if (states & Qt::WindowMaximized) {
            handle_->setWindowStates(states & ~Qt::WindowMaximized);
        } else if (loosened_) {
            loosened_ = false;
            window_->setFixedSize(fixed_);
        }
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    QSize fixed_;
    bool loosened_ = false;
};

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

void KeepFixedSize(QWidget* window) {
    new FixedSize(window);
}
