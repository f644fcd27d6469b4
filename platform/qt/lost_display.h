// The Qt game's ending when its X display goes away: one line and status 1, on every path.
#pragma once

// Writes to a display connection that the server has closed fail instead of raising SIGPIPE,
// which would end the game without a word. Called before Qt connects to the display.
void IgnoreBrokenPipes();

// Xlib's fatal I/O errors end the game through EndOnLostDisplay, before Xlib would print its
// own lines ("X connection to ... broken", "XIO: fatal IO error ...") and exit. Called once Qt
// has opened its display connection, which sets a handler of its own.
void TakeXlibIOErrors();

// Says "wendrel09: lost the connection to the display" on standard error and ends the process
// with status 1. Qt's event thread and the main thread may both find the loss: the first call
// says it and ends the process, a later one only waits for that end.
[[noreturn]] void EndOnLostDisplay();
