// The Linux window-system back-end: the contract's procedures and the main window, on Qt 6.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <string>

#include "platform/qt/lost_display.h"
#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_input_dialog.h"
#include "platform/qt/qt_look.h"
#include "platform/qt/qt_start.h"
#include "platform/qt/qt_windows.h"
#include "toolkit/pending_events.h"
#include "toolkit/toolkit.h"

extern const char PLATFORM_NAME[] = "Qt 6";

namespace {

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
        KeepFixedSize(this);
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

// The main window and what it holds live from OpenMainWindow to EndProcess.
MainWindow* mainWindow = nullptr;
Canvas* canvas = nullptr;
QMenuBar* menuBar = nullptr;
QMenu* latestMenu = nullptr;

// The main window goes on screen when the game first waits or opens a box: by then the menu
// bar has its height, so the window manager is never asked to resize a window it has placed
// already (which would undo its centring), and the first picture it shows is the board. Qt
// maps a window only at its next turn of the event loop in any case.
void ShowMainWindow() {
    if (mainWindow && !mainWindow->isVisible()) mainWindow->show();
}

}  // namespace

bool OpenMainWindow(const std::string& title, int innerWidth, int innerHeight) {
    if (!QtStarted()) {
        StartQt();
        InstallAccessibility();
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            TakeXlibIOErrors();
            WatchDevicePointer();
        }
        StartReadingFontConfiguration();
        UseGameStyle();
        MakeIcons();
    }
    if (mainWindow) return false;  // there is one main window
    mainWindow = new MainWindow(innerWidth, innerHeight);
    // A plain widget, which Qt's accessibility would take for a filler: it is the game's frame.
    SpeakAsFrame(mainWindow);
    mainWindow->setWindowTitle(WindowTitle(title));
    mainWindow->setWindowIcon(AppIcon());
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
    // A screen reader names a menu that drops down, and its title in the bar, by the title's
    // spoken name: "?" shows as it is and is read "Help".
    latestMenu->setAccessibleName(SpokenMenuTitle(FromUtf8(title)));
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
    if (!QtStarted()) return Event{EventKind::CloseRequest};
    ShowMainWindow();
    FinishReadingFontConfiguration();
    while (!EventsPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return TakeEvent();
}

void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon) {
    if (!QtStarted()) return;
    ShowMainWindow();
    FinishReadingFontConfiguration();
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(WindowTitle(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(FromUtf8(text));
    box.setStandardButtons(QMessageBox::Ok);
    if (withAppIcon && !AboutIcon().isNull())
        box.setIconPixmap(AboutIcon());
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
    if (!QtStarted()) return {};
    ShowMainWindow();
    FinishReadingFontConfiguration();
    // The dialog gets the same decorations as the main window; their size is known by now.
    return RunInputDialog(QApplication::activeWindow(), title, prompt, defaultText,
                          QSize(INPUT_DIALOG_WIDTH, INPUT_DIALOG_HEIGHT), FrameMargins(mainWindow));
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
    DropIcons();
    EndQt(exitCode);
}
