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
bool windowOpen = false;
bool menuBarMade = false;

}  // namespace

// The page's side of each call. Module.page is set up by web/page.js before the game starts.
// clang-format off
EM_JS(bool, WebOpenMainWindow, (const char* title, const unsigned char* icon16, std::size_t size16,
                               const unsigned char* icon32, std::size_t size32), {
    return Module.page.openMainWindow(UTF8ToString(title), HEAPU8.slice(icon16, icon16 + size16),
                                      HEAPU8.slice(icon32, icon32 + size32));
});
EM_JS(void, WebCreateCanvas, (int width, int height), {
    Module.page.createCanvas(width, height);
});
EM_JS(bool, WebCreateMenuBar, (int height), {
    return Module.page.createMenuBar(height);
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
// layout holds the dialog's outer width and height, then x, y, width and height of the prompt,
// the field and the OK button. Returns the answer as a malloc'ed UTF-8 string the caller frees;
// a NUL the player pasted shows as U+FFFD, so it makes the answer invalid instead of ending it.
EM_ASYNC_JS(char*, WebShowInputDialog,
            (const char* title, const char* prompt, const char* text, const int* layout), {
    const at = (i) => HEAP32[(layout >> 2) + i];
    const place = (i) => ({ x: at(i), y: at(i + 1), width: at(i + 2), height: at(i + 3) });
    const answer = await Module.page.showInputDialog(
        UTF8ToString(title), UTF8ToString(prompt), UTF8ToString(text),
        { width: at(0), height: at(1), prompt: place(2), field: place(6), ok: place(10) });
    return allocateUTF8(answer.split(String.fromCharCode(0)).join(String.fromCharCode(0xfffd)));
});
// The page shows that the game has ended, and the program waits for ever: nothing refers to
// this instance any more, so the browser frees it, and "Play again" starts a new one.
EM_ASYNC_JS(void, WebEndProcess, (int exitCode), {
    Module.page.endProcess(exitCode);
    await new Promise(() => {});
});
// clang-format on

// The page's window is the main window; its icon is the application icon, handed over here.
bool OpenMainWindow(const std::string& title, int, int) {
    if (windowOpen) return false;
    windowOpen =
        WebOpenMainWindow(title.c_str(), Icon16Png, Icon16PngSize, Icon32Png, Icon32PngSize);
    return windowOpen;
}

void CreateCanvas(int, int, int width, int height) {
    canvasImage = MakeImage(width, height, 255, 255, 255);
    canvasRgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    WebCreateCanvas(width, height);
}

bool CreateMenuBar() {
    if (!windowOpen || menuBarMade) return false;
    menuBarMade = WebCreateMenuBar(MENU_BAR_HEIGHT);
    return menuBarMade;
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
    static constexpr LayoutRect parts[] = {INPUT_DIALOG_PROMPT, INPUT_DIALOG_FIELD,
                                           INPUT_DIALOG_OK};
    int layout[14] = {INPUT_DIALOG_WIDTH, INPUT_DIALOG_HEIGHT};
    for (int i = 0; i < 3; ++i) {
        layout[2 + i * 4] = parts[i].x;
        layout[3 + i * 4] = parts[i].y;
        layout[4 + i * 4] = parts[i].width;
        layout[5 + i * 4] = parts[i].height;
    }
    char* answer = WebShowInputDialog(title.c_str(), prompt.c_str(), defaultText.c_str(), layout);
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
