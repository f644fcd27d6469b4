// The headless back-end: plays a script of events and records what the game shows.
#include "platform/script/toolkit_script.h"

// The tests and tools that play the game without a window.
extern const char PLATFORM_NAME[] = "a script in place of a window";

ToolkitScript Script;

void ResetScript() {
    Script = ToolkitScript{};
}

Event ClickAt(int x, int y) {
    return Event{EventKind::CanvasLeftClick, 0, x, y};
}
Event MenuCommand(int identifier) {
    return Event{EventKind::MenuCommand, identifier, 0, 0};
}
Event CloseRequest() {
    return Event{EventKind::CloseRequest, 0, 0, 0};
}
Event OtherEvent() {
    return Event{EventKind::Other, 0, 0, 0};
}

bool OpenMainWindow(const std::string& title, int innerWidth, int innerHeight) {
    if (Script.windowFails || Script.windowOpen) return false;
    Script.windowOpen = true;
    Script.openingTitle = title;
    Script.innerWidth = innerWidth;
    Script.innerHeight = innerHeight;
    return true;
}

void CreateCanvas(int x, int y, int width, int height) {
    Script.canvasCreated = true;
    Script.canvasX = x;
    Script.canvasY = y;
    Script.canvas = MakeImage(width, height, 0xFF, 0xFF, 0xFF);
}

bool CreateMenuBar() {
    if (Script.menuBarFails || !Script.windowOpen || Script.menuBarCreated) return false;
    Script.menuBarCreated = true;
    return true;
}
void AddMenuTitle(const std::string& title) {
    Script.menu.push_back(title);
}
void AddMenuItem(int identifier, const std::string& text) {
    Script.menu.push_back(std::to_string(identifier) + " " + text);
}
void AddMenuSeparator() {
    Script.menu.push_back("-");
}

void SetWindowTitle(const std::string& title) {
    Script.titles.push_back(title);
}

Event WaitForEvent() {
    if (Script.events.empty()) {
        Script.ranDry = true;
        return CloseRequest();
    }
    const Event event = Script.events.front();
    Script.events.pop_front();
    return event;
}

void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon) {
    Script.boxes.push_back(ShownBox{title, text, withAppIcon, Script.canvas});
}

std::string ShowInputDialog(const std::string& title, const std::string& prompt,
                            const std::string& defaultText) {
    Script.dialogs.push_back(ShownDialog{title, prompt, defaultText});
    if (Script.dialogAnswers.empty()) return {};
    std::string answer = Script.dialogAnswers.front();
    Script.dialogAnswers.pop_front();
    return answer;
}

// Nothing is on a screen here, so a pass draws straight into the canvas; only the count of
// finished passes tells what a window would have shown.
void BeginDrawing() {
    Script.imagesDrawnInLastPass = 0;
}

void DrawImage(const Image& image, int x, int y) {
    BlitImage(Script.canvas, image, x, y);
    ++Script.imagesDrawnInLastPass;
}

void EndDrawing() {
    ++Script.drawPasses;
}

void EndProcess(int exitCode) {
    Script.windowOpen = false;
    throw ScriptEnded{exitCode};
}
