// The Qt back-end's look: the application's style and its icons.
#pragma once

#include <QIcon>
#include <QPixmap>

// Gives the application the game's style (GameStyle in qt_look.cpp), a proxy of its own.
void UseGameStyle();

// Makes the application icon and the About box's once the application exists, and sets the
// former as every window's icon.
void MakeIcons();

// The icons MakeIcons made, until DropIcons.
const QIcon& AppIcon();
const QPixmap& AboutIcon();

// Deletes the icons, which must go before the application does.
void DropIcons();
