// The browser back-end: the game's window, canvas, menus and boxes as parts of a web page.
//
// The page (page.js, in this folder) owns everything the player sees; this file hands it the
// game's calls through the page procedures of page_calls.js, declared below with their C
// prototypes. The game's loop blocks in WaitForEvent and in its boxes, so those calls await the
// page's promises through Asyncify: the WebAssembly stack is put aside while the browser runs,
// and the game carries on where it stopped once the page has an answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "toolkit/canvas_image.h"
#include "toolkit/toolkit.h"

extern const char PLATFORM_NAME[] = "WebAssembly in the browser";

namespace {

// The canvas: the game's pixels in the contract's canvas image, which tells what each drawing
// pass changed, and the same pixels as the page's canvas holds them, one RGBA pixel a word, into
// which only the changed part is converted. The page paints from this memory itself, so a
// drawing is copied by nobody else.
CanvasImage drawn;
std::vector<std::uint32_t> canvasPixels;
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

// Converts a row of count pixels into canvas words. Four pixels go at a time: their twelve
// bytes, read as three words (memory is little-endian), make four canvas words, which the page's
// first board, all of the canvas, waits for.
void ConvertRow(std::uint32_t* to, const std::uint8_t* from, int count) {
    constexpr std::uint32_t OPAQUE = 0xff000000u;
    int i = 0;
    for (; i + 4 <= count; i += 4, from += 12) {
        const std::uint32_t a = LoadWord(from), b = LoadWord(from + 4), c = LoadWord(from + 8);
        to[i] = a | OPAQUE;
        to[i + 1] = a >> 24 | b << 8 | OPAQUE;
        to[i + 2] = b >> 16 | c << 16 | OPAQUE;
        to[i + 3] = c >> 8 | OPAQUE;
    }
    for (; i < count; ++i, from += 3) to[i] = CanvasPixel(from);
}

}  // namespace

// The page procedures this side calls: page_calls.js, linked in as a JavaScript library, gives
// each of them a body that hands it to the page. The linker joins them by name, so a name
// missing on either side fails the build. The four that wait for the player return once the
// page has an answer; Asyncify sets the program's stack aside meanwhile.
extern "C" {
bool PageOpenMainWindow(const char* title, const unsigned char* icon16, std::size_t size16,
                        const unsigned char* icon32, std::size_t size32);
void PageCreateCanvas(int width, int height);
bool PageCreateMenuBar(int height);
void PageAddMenuTitle(const char* title);
void PageAddMenuItem(int identifier, const char* text);
void PageAddMenuSeparator(void);
void PageSetWindowTitle(const char* title);
void PagePaintCanvas(const std::uint32_t* pixels, int width, int height, int left, int top,
                     int right, int bottom);
// The next event's kind as the page names it ("close", "menu" or "click"), and its numbers.
void PageNextEvent(char* kind, int kindSize, int* values);
void PageShowMessageBox(const char* title, const char* text, bool withAppIcon);
// A malloc'ed answer the caller frees; null only where the page could not hand one over.
char* PageShowInputDialog(const char* title, const char* prompt, const char* text, int width,
                          int height, int promptX, int promptY, int promptWidth, int promptHeight,
                          int fieldX, int fieldY, int fieldWidth, int fieldHeight, int okX, int okY,
                          int okWidth, int okHeight);
// Never returns: the page shows that the game has ended, and "Play again" starts a new run.
void PageEndProcess(int exitCode);
}

// The page's window is the main window; its icon is the application icon, handed over here.
bool OpenMainWindow(const std::string& title, int, int) {
    if (windowOpen) return false;
    windowOpen =
        PageOpenMainWindow(title.c_str(), Icon16Png, Icon16PngSize, Icon32Png, Icon32PngSize);
    return windowOpen;
}

void CreateCanvas(int, int, int width, int height) {
    // The page's canvas holds nothing yet (its white is only its background): the first drawing
    // puts all of it, the white the game leaves undrawn too.
    drawn = MakeCanvasImage(width, height);
    canvasPixels = std::vector<std::uint32_t>(static_cast<std::size_t>(drawn.image.width) *
                                              drawn.image.height);
    PageCreateCanvas(width, height);
}

bool CreateMenuBar() {
    if (!windowOpen || menuBarMade) return false;
    menuBarMade = PageCreateMenuBar(MENU_BAR_HEIGHT);
    return menuBarMade;
}

void AddMenuTitle(const std::string& title) {
    PageAddMenuTitle(title.c_str());
}

void AddMenuItem(int identifier, const std::string& text) {
    PageAddMenuItem(identifier, text.c_str());
}

void AddMenuSeparator() {
    PageAddMenuSeparator();
}

void SetWindowTitle(const std::string& title) {
    PageSetWindowTitle(title.c_str());
}

// The page names what the player did; the kinds it does not name are the toolkit's Other.
Event WaitForEvent() {
    char kind[8] = {};
    int values[2] = {};
    PageNextEvent(kind, sizeof kind, values);
    const std::string_view named(kind);
    if (named == "close") return {EventKind::CloseRequest};
    if (named == "menu") return {EventKind::MenuCommand, values[0]};
    if (named == "click") return {EventKind::CanvasLeftClick, 0, values[0], values[1]};
    return {EventKind::Other};
}

void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon) {
    PageShowMessageBox(title.c_str(), text.c_str(), withAppIcon);
}

std::string ShowInputDialog(const std::string& title, const std::string& prompt,
                            const std::string& defaultText) {
    constexpr LayoutRect label = INPUT_DIALOG_PROMPT, field = INPUT_DIALOG_FIELD,
                         ok = INPUT_DIALOG_OK;
    char* answer = PageShowInputDialog(title.c_str(), prompt.c_str(), defaultText.c_str(),
                                       INPUT_DIALOG_WIDTH, INPUT_DIALOG_HEIGHT, label.x, label.y,
                                       label.width, label.height, field.x, field.y, field.width,
                                       field.height, ok.x, ok.y, ok.width, ok.height);
    if (answer == nullptr) return std::string();
    std::string text(answer);
    std::free(answer);
    return text;
}

void BeginDrawing() {}

void DrawImage(const Image& image, int x, int y) {
    DrawOnCanvas(drawn, image, x, y);
}

// The page shows the whole pass at once: one putImageData of the part that changed, converted
// just before. A pass that changed nothing is handed over all the same, as a paint of nothing.
void EndDrawing() {
    if (canvasPixels.empty()) return;
    const CanvasArea area = TakeChangedArea(drawn);
    for (int row = area.y; row < area.y + area.height; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * drawn.image.width + area.x;
        ConvertRow(canvasPixels.data() + at, drawn.image.pixels.data() + at * 3, area.width);
    }
    PagePaintCanvas(canvasPixels.data(), drawn.image.width, drawn.image.height, area.x, area.y,
                    area.x + area.width, area.y + area.height);
}

// A web page has no process to end: the game's run ends here, and nothing of it is kept.
void EndProcess(int exitCode) {
    canvasPixels.clear();
    PageEndProcess(exitCode);
    std::abort();  // not reached: PageEndProcess never returns
}
