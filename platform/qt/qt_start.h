// Starting Qt for the game, and ending it: the application, its notes, the font warm-up.
#pragma once

// Makes the application, with the game's message handler and its ending for a lost display;
// when no platform can open a window, says so and ends the process with status 1.
void StartQt();

// Whether the application exists: from StartQt until the process ends.
bool QtStarted();

// Ends the process with the status given, the application deleted first where that is safe;
// its windows must be gone already.
[[noreturn]] void EndQt(int exitCode);

// Reads fontconfig's configuration on a thread of its own (see qt_start.cpp), and waits for
// it before anything that may need a font.
void StartReadingFontConfiguration();
void FinishReadingFontConfiguration();
