// What a screen reader hears of the Qt back-end's windows where Qt's own accessibility says less.
#pragma once

#include <QString>
#include <QWidget>

// Installs the game's accessibility factories, which Qt asks before its own; once Qt has started.
void InstallAccessibility();

// A screen reader meets this plain widget as the frame a top-level Qt window is, named by its
// title. Called before anything asks for the widget's accessible interface.
void SpeakAsFrame(QWidget* window);

// What a screen reader says for a menu title: the title itself, or a word for one that is a sign
// ("?" is read "Help"). A menu named so names its title in the menu bar too.
QString SpokenMenuTitle(const QString& title);
