// The browser back-end: the game's window, canvas, menus and boxes as parts of a web page.
//
// The page (page.js, in this folder) owns everything the player sees; this file hands it the
// game's calls. What the two sides share (the event codes and record, the seed dialog's layout,
// the names of the page's procedures) is declared once in boundary.json, which boundary.py makes
// into page_boundary.h for this side and a script for the page. The game's loop blocks in
// WaitForEvent and in its boxes, so those calls await the page's promises through Asyncify: the
// WebAssembly stack is put aside while the browser runs, and the game carries on where it stopped
// once the page has an answer.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "page_boundary.h"
#include "toolkit/toolkit.h"

extern const char PLATFORM_NAME[] = "WebAssembly in the browser";

namespace {

// The off-screen canvas image the game draws into, and the RGBA copy the page paints from.
Image canvasImage;
std::vector<std::uint8_t> canvasRgba;
bool windowOpen = false;
bool menuBarMade = false;

}  // namespace

// The page's side of each call. Module.page is set up by page.js before the game starts.
// EM_JS quotes its body as it stands; going through these two macros first expands the
// PAGE_* procedure names of page_boundary.h inside it.
#define PAGE_JS(...) EM_JS(__VA_ARGS__)
#define PAGE_ASYNC_JS(...) EM_ASYNC_JS(__VA_ARGS__)
// clang-format off
PAGE_JS(bool, WebOpenMainWindow, (const char* title, const unsigned char* icon16, std::size_t size16,
                                 const unsigned char* icon32, std::size_t size32), {
    return Module.page.PAGE_OPEN_MAIN_WINDOW(UTF8ToString(title), HEAPU8.slice(icon16, icon16 + size16),
                                             HEAPU8.slice(icon32, icon32 + size32));
});
PAGE_JS(void, WebCreateCanvas, (int width, int height), {
    Module.page.PAGE_CREATE_CANVAS(width, height);
});
PAGE_JS(bool, WebCreateMenuBar, (int height), {
    return Module.page.PAGE_CREATE_MENU_BAR(height);
});
PAGE_JS(void, WebAddMenuTitle, (const char* title), {
    Module.page.PAGE_ADD_MENU_TITLE(UTF8ToString(title));
});
PAGE_JS(void, WebAddMenuItem, (int identifier, const char* text), {
    Module.page.PAGE_ADD_MENU_ITEM(identifier, UTF8ToString(text));
});
PAGE_JS(void, WebAddMenuSeparator, (), {
    Module.page.PAGE_ADD_MENU_SEPARATOR();
});
PAGE_JS(void, WebSetWindowTitle, (const char* title), {
    Module.page.PAGE_SET_WINDOW_TITLE(UTF8ToString(title));
});
PAGE_JS(void, WebPaintCanvas, (const std::uint8_t* rgba, int width, int height), {
    Module.page.PAGE_PAINT_CANVAS(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
PAGE_ASYNC_JS(void, WebWaitForEvent, (PageEventRecord* out), {
    const event = await Module.page.PAGE_NEXT_EVENT();
    PAGE_BOUNDARY.writeEventRecord(HEAP32, out >> 2, event);
});
PAGE_ASYNC_JS(void, WebShowMessageBox, (const char* title, const char* text, bool withAppIcon), {
    await Module.page.PAGE_SHOW_MESSAGE_BOX(UTF8ToString(title), UTF8ToString(text), withAppIcon);
});
// Returns the answer as a malloc'ed UTF-8 string the caller frees; a NUL the player pasted shows
// as U+FFFD, so it makes the answer invalid instead of ending it. An answer too long for the
// memory the program may grow to is refused the same way, and the dialog asks again.
PAGE_ASYNC_JS(char*, WebShowInputDialog,
              (const char* title, const char* prompt, const char* text, const PageDialogLayout* layout), {
    const answer = await Module.page.PAGE_SHOW_INPUT_DIALOG(
        UTF8ToString(title), UTF8ToString(prompt), UTF8ToString(text),
        PAGE_BOUNDARY.readDialogLayout(HEAP32, layout >> 2));
    const refused = String.fromCharCode(0xfffd);
    return allocateUTF8(answer.split(String.fromCharCode(0)).join(refused)) || allocateUTF8(refused);
});
// The page shows that the game has ended, and the program waits for ever: nothing refers to
// this instance any more, so the browser frees it, and "Play again" starts a new one.
PAGE_ASYNC_JS(void, WebEndProcess, (int exitCode), {
    Module.page.PAGE_END_PROCESS(exitCode);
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
    PageEventRecord record{};
    WebWaitForEvent(&record);
    Event event;
    switch (static_cast<PageEvent>(record.kind)) {
        case PageEvent::CloseRequest:
            event.kind = EventKind::CloseRequest;
            break;
        case PageEvent::MenuCommand:
            event.kind = EventKind::MenuCommand;
            break;
        case PageEvent::CanvasLeftClick:
            event.kind = EventKind::CanvasLeftClick;
            break;
        default:
            event.kind = EventKind::Other;
            break;
    }
    event.menuId = record.menuId;
    event.x = record.x;
    event.y = record.y;
    return event;
}

void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon) {
    WebShowMessageBox(title.c_str(), text.c_str(), withAppIcon);
}

std::string ShowInputDialog(const std::string& title, const std::string& prompt,
                            const std::string& defaultText) {
    static constexpr PageDialogLayout layout{INPUT_DIALOG_WIDTH, INPUT_DIALOG_HEIGHT,
                                             INPUT_DIALOG_PROMPT, INPUT_DIALOG_FIELD,
                                             INPUT_DIALOG_OK};
    char* answer = WebShowInputDialog(title.c_str(), prompt.c_str(), defaultText.c_str(), &layout);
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
