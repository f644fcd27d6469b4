// The game's window system on Windows: the toolkit contract over the Win32 (W) API.
//
// Everything runs on the game's one thread. The window procedures only turn messages into
// events, queued until WaitForEvent hands them to the game; boxes and the seed dialog run
// their own message loops, during which the game takes no event.

// windows.h first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/menu_text.h"
#include "toolkit/canvas_image.h"
#include "toolkit/pending_events.h"
#include "toolkit/toolkit.h"

extern const char PLATFORM_NAME[] = "the Windows API";

namespace {

constexpr wchar_t MAIN_CLASS[] = L"Wendrel09Main";
constexpr wchar_t CANVAS_CLASS[] = L"Wendrel09Canvas";
constexpr wchar_t INPUT_CLASS[] = L"Wendrel09Input";
constexpr DWORD MAIN_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The seed dialog is an owned pop-up: caption, icon and close box as on any window, and
// window managers under Wine treat it as the game's dialog and hand it the focus.
constexpr DWORD INPUT_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int APP_ICON = 1;  // icon resource 1 of the game's resources

HINSTANCE instance = nullptr;
HWND mainWindow = nullptr;
HMENU menuBar = nullptr;
HMENU latestMenu = nullptr;
bool menuAttached = false;

// The canvas: a child window and the 24-bit top-down DIB section it shows, and the game's pixels
// in the contract's canvas image, which tells what each drawing pass changed; only that part is
// converted into the DIB and painted.
HWND canvasWindow = nullptr;
HDC canvasDc = nullptr;
HBITMAP canvasBitmap = nullptr;
HGDIOBJ canvasDcOldBitmap = nullptr;
std::uint8_t* canvasBits = nullptr;
int canvasWidth = 0;
int canvasHeight = 0;
int canvasStride = 0;  // DIB rows are padded to four bytes
CanvasImage drawn;
bool canvasPressed = false;

int modalDepth = 0;  // boxes and dialogs open; the game takes no event meanwhile

// The contract speaks UTF-8; Windows speaks UTF-16. Malformed UTF-8 becomes U+FFFD.
std::wstring Widen(const std::string& text) {
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    if (length == 0) return {};
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wideLength <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    const int length = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX));
    if (length == 0) return {};
    const int narrowLength =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrowLength <= 0) return {};
    std::string text(static_cast<std::size_t>(narrowLength), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), narrowLength, nullptr,
                        nullptr);
    return text;
}

// The top left corner of a window of that outer size centred on the whole primary screen (not
// the work area), never above or left of its edge: the one rule for the main window and the
// seed dialog.
POINT CentredOnScreen(int width, int height) {
    return {std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2),
            std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2)};
}

void Post(const Event& event) {
    if (modalDepth == 0) QueueEvent(event);
}

bool BelongsToGame(HWND window) {
    DWORD process = 0;
    return window != nullptr && GetWindowThreadProcessId(window, &process) != 0 &&
           process == GetCurrentProcessId();
}

// A modal window's owner: the foreground window when it is one of the game's, else none.
HWND GameForegroundWindow() {
    HWND foreground = GetForegroundWindow();
    return BelongsToGame(foreground) ? foreground : nullptr;
}

// The state of a game window that a modal window disabled, to be given back afterwards.
struct SuspendedWindow {
    HWND window;
    bool enabled;
    bool topmost;
};

struct SuspendSearch {
    HWND except;
    std::vector<SuspendedWindow>* found;
};

SuspendedWindow StateOf(HWND window) {
    const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    return {window, IsWindowEnabled(window) != FALSE, topmost};
}

// Disables one window; with dropTopmost a topmost one also stops being topmost, so that the
// modal window can come above it.
void Suspend(const SuspendedWindow& w, bool dropTopmost) {
    EnableWindow(w.window, FALSE);
    if (dropTopmost && w.topmost)
        SetWindowPos(w.window, HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Gives a suspended window back its enabled and topmost states, if it still exists.
void Restore(const SuspendedWindow& w) {
    if (!IsWindow(w.window)) return;
    EnableWindow(w.window, w.enabled ? TRUE : FALSE);
    if (w.topmost)
        SetWindowPos(w.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL CALLBACK CollectGameWindow(HWND window, LPARAM search) {
    auto* s = reinterpret_cast<SuspendSearch*>(search);
    if (window != s->except && IsWindowVisible(window) && BelongsToGame(window))
        s->found->push_back(StateOf(window));
    return TRUE;
}

// Disables the game's visible top-level windows other than except (see Suspend).
std::vector<SuspendedWindow> SuspendGameWindows(HWND except, bool dropTopmost) {
    std::vector<SuspendedWindow> windows;
    SuspendSearch search{except, &windows};
    EnumWindows(CollectGameWindow, reinterpret_cast<LPARAM>(&search));
    for (const SuspendedWindow& w : windows) Suspend(w, dropTopmost);
    return windows;
}

void RestoreGameWindows(const std::vector<SuspendedWindow>& windows) {
    for (const SuspendedWindow& w : windows) Restore(w);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The close box, Alt+F4 and the system menu's Close all arrive here; the game
            // decides, so the window stays.
            Post({EventKind::CloseRequest, 0, 0, 0});
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0 && lParam == 0) {
                Post({EventKind::MenuCommand, LOWORD(wParam), 0, 0});
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (canvasDc != nullptr) {
                const RECT& r = paint.rcPaint;
                BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, canvasDc, r.left,
                       r.top, SRCCOPY);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the image covers the whole canvas
        case WM_LBUTTONDOWN:
            // The canvas holds the mouse from press to release, so a release anywhere comes
            // here and only one inside the canvas counts.
            canvasPressed = true;
            SetCapture(window);
            return 0;
        case WM_LBUTTONUP:
            if (canvasPressed) {
                canvasPressed = false;
                ReleaseCapture();
                const int x = GET_X_LPARAM(lParam);
                const int y = GET_Y_LPARAM(lParam);
                if (x >= 0 && x < canvasWidth && y >= 0 && y < canvasHeight)
                    Post({EventKind::CanvasLeftClick, 0, x, y});
            }
            return 0;
        case WM_CAPTURECHANGED:
            canvasPressed = false;  // a box took the mouse away: that press gives no click
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The seed dialog's state while it is open.
struct InputDialog {
    HWND window = nullptr;
    HWND field = nullptr;
    bool done = false;
    std::string answer;
};
InputDialog* openInput = nullptr;

void AcceptInput(InputDialog& dialog) {
    const int length = GetWindowTextLengthW(dialog.field);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(dialog.field, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    dialog.answer = Narrow(text);
    dialog.done = true;
}

void CancelInput(InputDialog& dialog) {
    dialog.answer.clear();
    dialog.done = true;
}

// The edit control's own window procedure, under the one of the seed field below.
WNDPROC editProc = nullptr;

// Replaces the field's selection with the clipboard's text up to its first line break, as a
// one-line field's own paste does. The edit control's own paste also ends at the first NUL, and
// the answer would then be the digits before it; but a NUL is not a digit, so it shows as U+FFFD
// and makes the answer invalid, as any other non-digit does.
void PasteWhole(HWND field) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(field)) return;
    std::wstring text;
    bool got = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const SIZE_T units = GlobalSize(data) / sizeof(wchar_t);
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text.assign(chars, units);
            got = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (!got) return;  // as the edit control's own paste: no text, no change
    // The block ends with the text's terminating NUL, and may be a little larger than needed.
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    text.resize(std::min(text.find_first_of(L"\r\n"), text.size()));
    std::replace(text.begin(), text.end(), L'\0', L'\xFFFD');
    SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT CALLBACK SeedFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    // Ctrl+V and the context menu send WM_PASTE; Shift+Insert pastes without it.
    const bool shiftInsert = message == WM_KEYDOWN && wParam == VK_INSERT &&
                             GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0;
    if (message == WM_PASTE || shiftInsert) {
        PasteWhole(field);
        return 0;
    }
    return CallWindowProcW(editProc, field, message, wParam, lParam);
}

LRESULT CALLBACK InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (openInput != nullptr && openInput->window == window) {
        switch (message) {
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
                    AcceptInput(*openInput);
                    return 0;
                }
                break;
            case WM_CLOSE:  // the close box and Alt+F4
                CancelInput(*openInput);
                return 0;
            case WM_ACTIVATE:
                // Left alone, activation puts the focus on the dialog window itself and typing
                // would go nowhere; the field keeps its caret and selection.
                if (LOWORD(wParam) != WA_INACTIVE && openInput->field != nullptr) {
                    SetFocus(openInput->field);
                    return 0;
                }
                break;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterClasses() {
    static bool registered = false;
    if (registered) return true;
    instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // No CS_DBLCLKS anywhere: the second press of a double click stays a press.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = MAIN_CLASS;
    if (RegisterClassExW(&windowClass) == 0) return false;

    windowClass.lpfnWndProc = InputProc;
    windowClass.lpszClassName = INPUT_CLASS;
    if (RegisterClassExW(&windowClass) == 0) return false;

    windowClass.lpfnWndProc = CanvasProc;
    windowClass.hIcon = nullptr;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = CANVAS_CLASS;
    if (RegisterClassExW(&windowClass) == 0) return false;

    registered = true;
    return true;
}

// A visible child control of parent at the place the layout gives it.
HWND CreateControl(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                   const LayoutRect& r, HWND parent, HMENU identifier) {
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.x,
                           r.y, r.width, r.height, parent, identifier, instance, nullptr);
}

void SetControlFont(HWND control) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
}

}  // namespace

bool OpenMainWindow(const std::string& title, int innerWidth, int innerHeight) {
    if (mainWindow != nullptr || !RegisterClasses()) return false;
    RECT outer{0, 0, innerWidth, innerHeight};
    if (!AdjustWindowRectEx(&outer, MAIN_STYLE, FALSE, 0)) return false;
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const POINT corner = CentredOnScreen(width, height);
    mainWindow = CreateWindowExW(0, MAIN_CLASS, Widen(title).c_str(), MAIN_STYLE, corner.x,
                                 corner.y, width, height, nullptr, nullptr, instance, nullptr);
    if (mainWindow == nullptr) return false;
    ShowWindow(mainWindow, SW_SHOW);
    UpdateWindow(mainWindow);
    return true;
}

void CreateCanvas(int x, int y, int width, int height) {
    if (mainWindow == nullptr || canvasWindow != nullptr || width <= 0 || height <= 0 ||
        width > 16384 || height > 16384)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like the game's images
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvasBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    canvasDc = CreateCompatibleDC(nullptr);
    if (canvasBitmap == nullptr || canvasDc == nullptr || bits == nullptr) {
        if (canvasDc != nullptr) DeleteDC(canvasDc);
        if (canvasBitmap != nullptr) DeleteObject(canvasBitmap);
        canvasDc = nullptr;
        canvasBitmap = nullptr;
        return;
    }
    canvasDcOldBitmap = SelectObject(canvasDc, canvasBitmap);
    canvasBits = static_cast<std::uint8_t*>(bits);
    canvasWidth = width;
    canvasHeight = height;
    canvasStride = (width * 3 + 3) & ~3;
    std::memset(canvasBits, 0xFF, static_cast<std::size_t>(canvasStride) * height);  // white
    drawn = MakeCanvasImage(width, height);
    canvasWindow = CreateWindowExW(0, CANVAS_CLASS, L"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                                   mainWindow, nullptr, instance, nullptr);
}

bool CreateMenuBar() {
    if (mainWindow == nullptr || menuBar != nullptr) return false;
    menuBar = CreateMenu();
    return menuBar != nullptr;
}

void AddMenuTitle(const std::string& title) {
    if (menuBar == nullptr) return;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    if (!AppendMenuW(menuBar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu),
                     MenuLabel(Widen(title)).c_str())) {
        DestroyMenu(menu);
        return;
    }
    latestMenu = menu;
    if (!menuAttached) {
        // The bar takes its height from the client area: the window keeps its outer size.
        RECT before;
        GetWindowRect(mainWindow, &before);
        menuAttached = SetMenu(mainWindow, menuBar) != FALSE;
        RECT after;
        GetWindowRect(mainWindow, &after);
        if (after.right - after.left != before.right - before.left ||
            after.bottom - after.top != before.bottom - before.top)
            SetWindowPos(mainWindow, nullptr, 0, 0, before.right - before.left,
                         before.bottom - before.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    DrawMenuBar(mainWindow);
}

void AddMenuItem(int identifier, const std::string& text) {
    if (latestMenu == nullptr) return;
    AppendMenuW(latestMenu, MF_STRING, static_cast<UINT_PTR>(identifier),
                MenuLabel(Widen(text)).c_str());
}

void AddMenuSeparator() {
    if (latestMenu != nullptr) AppendMenuW(latestMenu, MF_SEPARATOR, 0, nullptr);
}

void SetWindowTitle(const std::string& title) {
    if (mainWindow != nullptr) SetWindowTextW(mainWindow, Widen(title).c_str());
}

Event WaitForEvent() {
    if (!EventsPending()) {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // The message queue is ending or broken: the game can only close.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            return {EventKind::CloseRequest, 0, 0, 0};
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (!EventsPending()) return {};  // nothing for the game in that message
    }
    return TakeEvent();
}

void ShowMessageBox(const std::string& title, const std::string& text, bool withAppIcon) {
    const std::wstring wideTitle = Widen(title);
    const std::wstring wideText = Widen(text);
    // The box disables its owner itself; any other window of the game is disabled here.
    HWND owner = GameForegroundWindow();
    ++modalDepth;
    const std::vector<SuspendedWindow> others = SuspendGameWindows(owner, false);
    if (withAppIcon) {
        MSGBOXPARAMSW params{};
        params.cbSize = sizeof(params);
        params.hwndOwner = owner;
        params.hInstance = GetModuleHandleW(nullptr);
        params.lpszText = wideText.c_str();
        params.lpszCaption = wideTitle.c_str();
        params.dwStyle = MB_USERICON;
        params.lpszIcon = MAKEINTRESOURCEW(APP_ICON);
        params.dwContextHelpId = 0;
        params.lpfnMsgBoxCallback = nullptr;
        params.dwLanguageId = 0;
        MessageBoxIndirectW(&params);
    } else {
        MessageBoxW(owner, wideText.c_str(), wideTitle.c_str(), MB_OK);
    }
    RestoreGameWindows(others);
    --modalDepth;
}

namespace {

// The prompt, the field with the default text and the OK button; false when one is missing.
bool CreateInputControls(InputDialog& dialog, const std::string& prompt,
                         const std::string& defaultText) {
    HWND label = CreateControl(0, L"STATIC", Widen(prompt), SS_SIMPLE, INPUT_DIALOG_PROMPT,
                               dialog.window, nullptr);
    dialog.field = CreateControl(WS_EX_CLIENTEDGE, L"EDIT", Widen(defaultText), ES_AUTOHSCROLL,
                                 INPUT_DIALOG_FIELD, dialog.window, nullptr);
    HWND button = CreateControl(0, L"BUTTON", L"OK", BS_DEFPUSHBUTTON, INPUT_DIALOG_OK,
                                dialog.window, reinterpret_cast<HMENU>(IDOK));
    if (label == nullptr || dialog.field == nullptr || button == nullptr) return false;
    SetControlFont(label);
    SetControlFont(dialog.field);
    SetControlFont(button);
    // No length limit: any paste arrives whole (the seed rule keeps the last eight digits of a
    // long answer), and pastes keep what comes after a NUL.
    SendMessageW(dialog.field, EM_SETLIMITTEXT, 0, 0);
    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog.field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SeedFieldProc)));
    return true;
}

// Shows the dialog with the focus in the field and runs its messages until it is answered.
void RunInputDialog(InputDialog& dialog) {
    ShowWindow(dialog.window, SW_SHOW);
    SetForegroundWindow(dialog.window);
    SetFocus(dialog.field);
    // The caret after the last character, nothing selected.
    const int end = GetWindowTextLengthW(dialog.field);
    SendMessageW(dialog.field, EM_SETSEL, static_cast<WPARAM>(end), end);
    while (!dialog.done) {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // Leave the ending queue to the main loop, which will close the game.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            CancelInput(dialog);
            return;
        }
        // Enter and Escape are the dialog's only keys, wherever its focus is.
        if (message.message == WM_KEYDOWN &&
            (message.hwnd == dialog.window || IsChild(dialog.window, message.hwnd))) {
            if (message.wParam == VK_RETURN) {
                AcceptInput(dialog);
                continue;
            }
            if (message.wParam == VK_ESCAPE) {
                CancelInput(dialog);
                continue;
            }
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

std::string ShowInputDialog(const std::string& title, const std::string& prompt,
                            const std::string& defaultText) {
    if (!RegisterClasses() || openInput != nullptr) return {};
    HWND owner = GameForegroundWindow();
    ++modalDepth;
    // The owner is suspended first and given back first (see below).
    std::optional<SuspendedWindow> ownerState;
    if (owner != nullptr) {
        ownerState = StateOf(owner);
        Suspend(*ownerState, true);
    }
    const std::vector<SuspendedWindow> others = SuspendGameWindows(owner, true);

    InputDialog dialog;
    const POINT corner = CentredOnScreen(INPUT_DIALOG_WIDTH, INPUT_DIALOG_HEIGHT);
    dialog.window = CreateWindowExW(0, INPUT_CLASS, Widen(title).c_str(), INPUT_STYLE, corner.x,
                                    corner.y, INPUT_DIALOG_WIDTH, INPUT_DIALOG_HEIGHT, owner,
                                    nullptr, instance, nullptr);
    if (dialog.window != nullptr) {
        openInput = &dialog;
        if (CreateInputControls(dialog, prompt, defaultText))
            RunInputDialog(dialog);
        else
            CancelInput(dialog);
        openInput = nullptr;
    }

    // The owner comes back first, so that it is the window activated when the dialog goes.
    if (ownerState) Restore(*ownerState);
    RestoreGameWindows(others);
    if (dialog.window != nullptr) DestroyWindow(dialog.window);
    --modalDepth;
    return dialog.answer;
}

void BeginDrawing() {}

void DrawImage(const Image& image, int x, int y) {
    if (canvasBits != nullptr) DrawOnCanvas(drawn, image, x, y);
}

// Converts the part the pass changed into the DIB and paints just that, now rather than when the
// loop next runs.
void EndDrawing() {
    if (canvasWindow == nullptr) return;
    const CanvasArea area = TakeChangedArea(drawn);
    if (area.width <= 0 || area.height <= 0) return;
    // GDI may still be working on the bitmap; the pixels are written directly from here on.
    GdiFlush();
    for (int row = area.y; row < area.y + area.height; ++row) {
        const std::uint8_t* from =
            drawn.image.pixels.data() + (static_cast<std::size_t>(row) * canvasWidth + area.x) * 3;
        std::uint8_t* to = canvasBits + static_cast<std::size_t>(row) * canvasStride + area.x * 3;
        for (int i = 0; i < area.width; ++i, from += 3, to += 3) {
            // The image is red, green, blue; a DIB pixel is blue, green, red.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    const RECT changed{area.x, area.y, area.x + area.width, area.y + area.height};
    InvalidateRect(canvasWindow, &changed, FALSE);
    UpdateWindow(canvasWindow);
}

void EndProcess(int exitCode) {
    if (canvasWindow != nullptr) DestroyWindow(canvasWindow);
    if (canvasDc != nullptr) {
        SelectObject(canvasDc, canvasDcOldBitmap);
        DeleteDC(canvasDc);
    }
    if (canvasBitmap != nullptr) DeleteObject(canvasBitmap);
    // An attached menu bar goes with its window; one never attached is destroyed here.
    if (menuBar != nullptr && !menuAttached) DestroyMenu(menuBar);
    if (mainWindow != nullptr) DestroyWindow(mainWindow);
    canvasWindow = nullptr;
    canvasDc = nullptr;
    canvasBitmap = nullptr;
    canvasBits = nullptr;
    menuBar = nullptr;
    latestMenu = nullptr;
    mainWindow = nullptr;
    ExitProcess(static_cast<UINT>(exitCode));
}
