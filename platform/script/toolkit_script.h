// The headless back-end: scripted events and dialog answers in; titles, boxes and canvas out.
//
// Tests and tools fill Script, run the game with RunScriptedGame (headless/headless_game.h) and
// read what it showed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

// What a modal box showed, with the canvas as it was on screen when the box opened.
struct ShownBox {
    std::string title;
    std::string text;
    bool withAppIcon = false;
    Image canvas;
};

struct ShownDialog {
    std::string title;
    std::string prompt;
    std::string defaultText;
};

struct ToolkitScript {
    // Set before a run.
    bool windowFails = false;
    bool menuBarFails = false;
    std::deque<Event> events;               // once empty, the run ends with a close request
    std::deque<std::string> dialogAnswers;  // once empty, every dialog answers empty text

    // Recorded during a run.
    bool windowOpen = false;
    bool menuBarCreated = false;
    std::string openingTitle;
    int innerWidth = 0;
    int innerHeight = 0;
    std::vector<std::string> titles;  // every title set, in order
    std::vector<std::string> menu;    // "Game", "1 Seed...", "-", ...: titles, items, separators
    std::vector<ShownBox> boxes;
    std::vector<ShownDialog> dialogs;
    bool canvasCreated = false;
    int canvasX = 0;
    int canvasY = 0;
    Image canvas;  // the canvas image
    int drawPasses = 0;
    int imagesDrawnInLastPass = 0;
    bool ranDry = false;  // the events ran out
};

extern ToolkitScript Script;

// Clears the script and everything recorded.
void ResetScript();

Event ClickAt(int x, int y);
Event MenuCommand(int identifier);
Event CloseRequest();
Event OtherEvent();

// EndProcess cannot end a process that runs tests; it throws this instead, and the runner
// that started the game catches it.
struct ScriptEnded {
    int exitCode;
};
