// The seed dialog of the Qt back-end: the contract's one-line input dialog.
#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <string>

// Runs the modal input dialog, owned by owner, with the outer size outer, centred on the screen
// as the game wants; assumedFrame is the frame it is placed by until its own is known. Returns
// the field's text for OK or Enter, and an empty text when it is closed otherwise.
std::string RunInputDialog(QWidget* owner, const std::string& title, const std::string& prompt,
                           const std::string& defaultText, QSize outer, QMargins assumedFrame);
