// The least a Qt program with a menu does: a fixed 672 x 544 window with a one-item menu bar.
//
// bench/startup-time.py times the game against it: whatever the game does beyond this (the
// puzzle, the art, the canvas) is its own start-up cost.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.setFixedSize(672, 544);
    // The bar lies in the window's top band, as the game's does, not in a desktop's global menu.
    QMenuBar bar(&window);
    bar.setNativeMenuBar(false);
    bar.addMenu(QStringLiteral("Game"))
        ->addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    bar.setGeometry(0, 0, 672, 20);
    window.show();
    return application.exec();
}
