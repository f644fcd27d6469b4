// The browser back-end: the game's window, canvas, menus and boxes as parts of a web page.
//
// The page shell (web/page.js) owns everything the player sees; this file hands it the game's
// calls. The game's loop blocks in WaitForEvent and in its boxes, so those calls await the
// page's promises through Asyncify: the WebAssembly stack is put aside while the browser runs,
// and the game carries on where it stopped once the page has an answer.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/toolkit.h"

namespace {

// The off-screen canvas image the game draws into, and the RGBA copy the page paints from.
Image canvasImage;
std::vector<std::uint8_t> canvasRgba;

}  // namespace

// The page's side of each call. Module.page is set up by web/page.js before the game starts.
// clang-format off
EM_JS(bool, WebOpenMainWindow, (const char* title), {
    return Module.page.openMainWindow(UTF8ToString(title));
});
EM_JS(void, WebCreateCanvas, (int width, int height), {
    Module.page.createCanvas(width, height);
});
EM_JS(bool, WebCreateMenuBar, (), {
    return Module.page.createMenuBar();
});
EM_JS(void, WebAddMenuTitle, (const char* title), {
    Module.page.addMenuTitle(UTF8ToString(title));
});
EM_JS(void, WebAddMenuItem, (int identifier, const char* text), {
    Module.page.addMenuItem(identifier, UTF8ToString(text));
});
EM_JS(void, WebAddMenuSeparator, (), {
    Module.page.addMenuSeparator();
});
EM_JS(void, WebSetWindowTitle, (const char* title), {
    Module.page.setWindowTitle(UTF8ToString(title));
});
EM_JS(void, WebPaintCanvas, (const std::uint8_t* rgba, int width, int height), {
    Module.page.paintCanvas(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// The event lands in out[0..3]: kind, menu identifier, x, y.
EM_ASYNC_JS(void, WebWaitForEvent, (int* out), {
    const event = await Module.page.nextEvent();
    HEAP32[(out >> 2) + 0] = event.kind;
    HEAP32[(out >> 2) + 1] = event.menuId;
    HEAP32[(out >> 2) + 2] = event.x;
    HEAP32[(out >> 2) + 3] = event.y;
});
EM_ASYNC_JS(void, WebShowMessageBox, (const char* title, const char* text, bool withAppIcon), {
    await Module.page.showMessageBox(UTF8ToString(title), UTF8ToString(text), withAppIcon);
});
// Returns the answer as a malloc'ed UTF-8 string that the caller frees.
EM_ASYNC_JS(char*, WebShowInputDialog, (const char* title, const char* prompt, const char* text), {
    const answer = await Module.page.showInputDialog(UTF8ToString(title), UTF8ToString(prompt),
                                                     UTF8ToString(text));
    return allocateUTF8(answer);
});
// The page shows that the game has ended, and the program waits for ever: nothing refers to
// this instance any more, so the browser frees it, and "Play again" starts a new one.
EM_ASYNC_JS(void, WebEndProcess, (int exitCode), {
    Module.page.endProcess(exitCode);
    await new Promise(() => {});
});
// clang-format on

bool OpenMainWindow(const std::string& title, int, int) {
    return WebOpenMainWindow(title.c_str());
}

void CreateCanvas(int, int, int width, int height) {
    canvasImage = MakeImage(width, height, 255, 255, 255);
    canvasRgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    WebCreateCanvas(width, height);
}

bool CreateMenuBar() {
    return WebCreateMenuBar();
}

void AddMenuTitle(const std::string& title) {
    WebAddMenuTitle(title.c_str());
}

void AddMenuItem(int identifier, const std::string& text) {
    WebAddMenuItem(identifier, text.c_str());
}

void AddMenuSeparator() {
    WebAddMenuSeparator();
}

void SetWindowTitle(const std::string& title) {
    WebSetWindowTitle(title.c_str());
}

Event WaitForEvent() {
    int fields[4] = {};
    WebWaitForEvent(fields);
    Event event;
    switch (fields[0]) {
        case 0:
            event.kind = EventKind::CloseRequest;
            break;
        case 1:
            event.kind = EventKind::MenuCommand;
            break;
        case 2:
            event.kind = EventKind::CanvasLeftClick;
            break;
        default:
            event.kind = EventKind::Other;
            break;
    }
    event.menuId = fields[1];
    event.x = fields[2];
    event.y = fields[3];
    return event;
}

void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon) {
    WebShowMessageBox(title.c_str(), text.c_str(), withAppIcon);
}

std::string ShowInputDialog(const std::string& title, const std::string& prompt,
                            const std::string& defaultText) {
    char* answer = WebShowInputDialog(title.c_str(), prompt.c_str(), defaultText.c_str());
    if (answer == nullptr) return std::string();
    std::string text(answer);
    std::free(answer);
    return text;
}

void BeginDrawing() {}

void DrawImage(const Image& image, int x, int y) {
    BlitImage(canvasImage, image, x, y);
}

// The page shows the whole pass at once: one putImageData of the finished image.
void EndDrawing() {
    const std::size_t count = static_cast<std::size_t>(canvasImage.width) * canvasImage.height;
    if (canvasRgba.size() != count * 4) return;
    for (std::size_t i = 0; i < count; ++i) {
        canvasRgba[i * 4 + 0] = canvasImage.pixels[i * 3 + 0];
        canvasRgba[i * 4 + 1] = canvasImage.pixels[i * 3 + 1];
        canvasRgba[i * 4 + 2] = canvasImage.pixels[i * 3 + 2];
    }
    WebPaintCanvas(canvasRgba.data(), canvasImage.width, canvasImage.height);
}

// A web page has no process to end: the game's run ends here, and nothing of it is kept.
void EndProcess(int exitCode) {
    canvasImage = Image{};
    canvasRgba.clear();
    WebEndProcess(exitCode);
    std::abort();  // not reached: WebEndProcess never returns
}
