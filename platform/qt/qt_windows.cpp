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
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) {
            Watch();
        } else if (watched == handle_ && event->type() == QEvent::WindowStateChange) {
            Given(handle_->windowStates());
        } else if (watched == window_ && event->type() == QEvent::Paint && returning_ &&
                   window_->size() != fixed_) {
            // The picture at the maximised size goes to the compositor once this paint is
            // done; only after that may the window ask to be put back.
            returning_ = false;
            QMetaObject::invokeMethod(this, &FixedSize::PutBack, Qt::QueuedConnection);
        }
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

    // Maximised by the compositor, the window shows itself at the size it was given and then
    // asks to be put back: a compositor takes the maximised state only with a picture of that
    // size, and weston would never answer a request to leave a state it has not taken yet. Put
    // back, the window is fixed again.
    void Given(Qt::WindowStates states) {
        if (states & Qt::WindowMaximized) {
            returning_ = loosened_;
        } else if (loosened_) {
            loosened_ = returning_ = false;
            window_->setFixedSize(fixed_);
        }
    }

    void PutBack() {
        if (handle_) handle_->setWindowStates(handle_->windowStates() & ~Qt::WindowMaximized);
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    QSize fixed_;
    bool loosened_ = false;   // the window may take any size
    bool returning_ = false;  // maximised, it asks to be put back after its next picture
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
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) new FixedSize(window);
}
