// What the Qt back-end's windows share: reporting events, the game's texts, placing windows and
// keeping their size.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string>

#include "toolkit/pending_events.h"
#include "toolkit/toolkit.h"
#include "toolkit/toolkit_look.h"

// Everything the window system reports waits for the game in the shared queue.
inline void Report(const Event& event) {
    QueueEvent(event);
}

inline void ReportOther() {
    Report(Event{});
}

QString FromUtf8(const std::string& text);

// Qt reads '&' in menu texts as a mnemonic marker; the game's texts are meant literally.
QString MenuText(const std::string& text);

// Qt reads "[*]" in window titles as the unsaved-changes marker; doubled, it shows as written.
QString WindowTitle(const std::string& text);

// Places a window so that its frame, of the given outer size, is centred on the primary screen,
// never above or left of the screen's edge: the one rule for the main window and the dialog.
// Qt positions top-level windows by their frame.
void CentreOnScreen(QWidget* window, QSize outer);

QMargins FrameMargins(const QWidget* window);

bool HasFrame(const QMargins& m);

void SetGeometry(QWidget& widget, const LayoutRect& r);

QSize Grown(QSize size, const QMargins& m);

// Keeps a fixed-size top-level window at its size when it is maximised on Wayland. Where Qt
// draws the decorations itself (compositors that leave them to their clients), their maximise
// button is always there, and the compositor answers it with the size the window must then take
// (weston ends a client whose window stays smaller). So the window takes the size it is given,
// shows one picture at it and asks to be put back; once it is, it is fixed again. On X the
// window manager draws the frame, and it offers no maximise for a fixed-size window.
void KeepFixedSize(QWidget* window);
