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

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "page_boundary.h"
#include "toolkit/toolkit.h"

extern const char PLATFORM_NAME[] = "WebAssembly in the browser";

namespace {

// The canvas as the page's canvas holds it, one RGBA pixel a word: the game draws straight into
// it, and the page paints from this memory itself, so a drawing is converted once and copied by
// nobody. What changed since the last paint is kept as the rows and columns it spans.
int canvasWidth = 0;
int canvasHeight = 0;
std::vector<std::uint32_t> canvasPixels;
struct ChangedArea {
    int left, top, right, bottom;
};
constexpr ChangedArea NOTHING_CHANGED{0, 0, 0, 0};
ChangedArea changed = NOTHING_CHANGED;
bool windowOpen = false;
bool menuBarMade = false;

// An RGB pixel as a canvas word: red, green, blue and an opaque alpha, in memory order.
std::uint32_t CanvasPixel(const std::uint8_t* rgb) {
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16 | 0xff000000u;
}

std::uint32_t LoadWord(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Converts one clipped row of a drawn image into the canvas. The game redraws every square after
// each click, though few of them look different; only rows whose pixels changed count towards
// what the page puts on screen. Four pixels go at a time: their twelve bytes, read as three
// words (memory is little-endian), make four canvas words, which the page's first board and
// every click wait for.
void DrawRow(int left, int row, const std::uint8_t* from, int count) {
    std::uint32_t* to = canvasPixels.data() + static_cast<std::size_t>(row) * canvasWidth + left;
    constexpr std::uint32_t OPAQUE = 0xff000000u;
    std::uint32_t differs = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4, from += 12) {
        const std::uint32_t a = LoadWord(from), b = LoadWord(from + 4), c = LoadWord(from + 8);
        const std::uint32_t pixels[4] = {a | OPAQUE, a >> 24 | b << 8 | OPAQUE,
                                         b >> 16 | c << 16 | OPAQUE, c >> 8 | OPAQUE};
        for (int k = 0; k < 4; ++k) {
            differs |= to[i + k] ^ pixels[k];
            to[i + k] = pixels[k];
        }
    }
    for (; i < count; ++i, from += 3) {
        const std::uint32_t pixel = CanvasPixel(from);
        differs |= to[i] ^ pixel;
        to[i] = pixel;
    }
    if (!differs) return;
    if (changed.right == changed.left) {
        changed = {left, row, left + count, row + 1};
        return;
    }
    changed.left = std::min(changed.left, left);
    changed.top = std::min(changed.top, row);
    changed.right = std::max(changed.right, left + count);
    changed.bottom = std::max(changed.bottom, row + 1);
}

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
// The pixels are handed over as a view of the program's memory, made afresh for each paint
// because the memory is replaced when it grows.
PAGE_JS(void, WebPaintCanvas, (const std::uint32_t* pixels, int width, int height,
                               int left, int top, int right, int bottom), {
    Module.page.PAGE_PAINT_CANVAS(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                  width, height, {left, top, width: right - left, height: bottom - top});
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
    canvasWidth = std::max(0, width);
    canvasHeight = std::max(0, height);
    // White is every bit set, so the whole canvas is one fill of bytes, which the browser does
    // natively; word by word it was the program's own loop, slow where WebAssembly is
    // interpreted before it is compiled.
    const std::size_t count = static_cast<std::size_t>(canvasWidth) * canvasHeight;
    if (canvasPixels.size() != count) canvasPixels = std::vector<std::uint32_t>(count);
    std::memset(canvasPixels.data(), 0xff, count * sizeof(std::uint32_t));
    // The page's canvas holds nothing yet (its white is only its background): the first drawing
    // puts all of it, the white the game leaves undrawn too.
    changed = {0, 0, canvasWidth, canvasHeight};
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
    ForEachClippedRow(image, x, y, canvasWidth, canvasHeight, DrawRow);
}

// The page shows the whole pass at once: one putImageData of the part that changed.
void EndDrawing() {
    if (canvasPixels.empty()) return;
    WebPaintCanvas(canvasPixels.data(), canvasWidth, canvasHeight, changed.left, changed.top,
                   changed.right, changed.bottom);
    changed = NOTHING_CHANGED;
}

// A web page has no process to end: the game's run ends here, and nothing of it is kept.
void EndProcess(int exitCode) {
    canvasPixels.clear();
    canvasWidth = canvasHeight = 0;
    WebEndProcess(exitCode);
    std::abort();  // not reached: WebEndProcess never returns
}
