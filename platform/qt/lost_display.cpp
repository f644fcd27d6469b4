// The Qt game's ending when its X display goes away: one line and status 1, on every path.
#include "platform/qt/lost_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Xlib ends the process itself if the handler returns, so it never does.
int EndOnXlibIOError(Display*) {
    EndOnLostDisplay();
}

}  // namespace

void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

void TakeXlibIOErrors() {
    XSetIOErrorHandler(EndOnXlibIOError);
}

void EndOnLostDisplay() {
    static std::atomic_flag said = ATOMIC_FLAG_INIT;
    if (!said.test_and_set()) {
        std::fputs("wendrel09: lost the connection to the display\n", stderr);
        std::fflush(nullptr);
        // Nothing more is cleaned up: Qt's own globals would go while its windows still exist.
        std::_Exit(1);
    }
    for (;;) pause();
}
