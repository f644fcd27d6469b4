// Starting Qt for the game: its platform, its notes filtered, the display lost at exit, fonts.
#include "platform/qt/qt_start.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/qt/lost_display.h"

namespace {

// The application lives from the opening of the main window to the end of the process.
QApplication* application = nullptr;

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
    for (const std::string& note : startNotes)
        std::fprintf(stderr, "wendrel09: Qt: %s\n", note.c_str());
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

}  // namespace

void StartQt() {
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
}

bool QtStarted() {
    return application != nullptr;
}

void EndQt(int exitCode) {
    std::fflush(nullptr);
    // On Wayland, Qt 6.4 can wait for ever as it takes its display connection down: its event
    // thread waits in libwayland for a read that another reader prepared and never makes (about
    // one ending in a hundred on a busy machine). A compositor lets go of everything a client
    // had once its connection closes, so there the process ends with the application as it is;
    // nothing of the game's is left to write.
    if (application && QGuiApplication::platformName() == QLatin1String("wayland"))
        std::_Exit(exitCode);
    delete application;
    application = nullptr;
    std::fflush(nullptr);
    std::exit(exitCode);
}

void StartReadingFontConfiguration() {
    try {
        fontConfigurationReader = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

void FinishReadingFontConfiguration() {
    if (fontConfigurationReader.joinable()) fontConfigurationReader.join();
}
