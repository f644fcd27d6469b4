// The page procedures the program calls, linked into it as an Emscripten JavaScript library.
//
// toolkit_web.cpp, in this folder, declares each of them with the C prototype given above it
// here; the linker joins the two by name, so a name missing or misspelt on either side fails
// the build. Each one turns the program's C values (pointers into its memory, UTF-8 strings)
// into plain JavaScript values and hands them to the page, Module.page, which page.js makes;
// answers come back the same way. The four that wait for the player (PageNextEvent,
// PageShowMessageBox, PageShowInputDialog, PageEndProcess) await the page's promises through
// Asyncify, which is told their names in CMakeLists.txt.
//
// Library entries are written as "name: function (...)", the form Emscripten names them by.
mergeInto(LibraryManager.library, {
  // bool PageOpenMainWindow(const char* title, const unsigned char* icon16, size_t size16,
  //                         const unsigned char* icon32, size_t size32);
  // The icons are PNG bytes, copied out of the program's memory.
  PageOpenMainWindow: function (title, icon16, size16, icon32, size32) {
    return Module.page.openMainWindow(UTF8ToString(title), HEAPU8.slice(icon16, icon16 + size16),
                                      HEAPU8.slice(icon32, icon32 + size32));
  },

  // void PageCreateCanvas(int width, int height);
  PageCreateCanvas: function (width, height) {
    Module.page.createCanvas(width, height);
  },

  // bool PageCreateMenuBar(int height);
  PageCreateMenuBar: function (height) {
    return Module.page.createMenuBar(height);
  },

  // void PageAddMenuTitle(const char* title);
  PageAddMenuTitle: function (title) {
    Module.page.addMenuTitle(UTF8ToString(title));
  },

  // void PageAddMenuItem(int identifier, const char* text);
  PageAddMenuItem: function (identifier, text) {
    Module.page.addMenuItem(identifier, UTF8ToString(text));
  },

  // void PageAddMenuSeparator(void);
  PageAddMenuSeparator: function () {
    Module.page.addMenuSeparator();
  },

  // void PageSetWindowTitle(const char* title);
  PageSetWindowTitle: function (title) {
    Module.page.setWindowTitle(UTF8ToString(title));
  },

  // void PagePaintCanvas(const uint32_t* pixels, int width, int height,
  //                      int left, int top, int right, int bottom);
  // The pixels are handed over as a view of the program's memory, made afresh for each paint
  // because the memory is replaced when it grows.
  PagePaintCanvas: function (pixels, width, height, left, top, right, bottom) {
    Module.page.paintCanvas(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                            width, height, { left, top, width: right - left, height: bottom - top });
  },

  // void PageNextEvent(char* kind, int kindSize, int* values);
  // Waits for the player's next action. The page names its kind ("close", "menu" or "click",
  // written into kind as a NUL-terminated string of at most kindSize bytes) and gives its
  // numbers: the menu item's identifier, or the click's x and y (values holds two ints).
  PageNextEvent: function (kind, kindSize, values) {
    return Asyncify.handleAsync(async () => {
      const event = await Module.page.nextEvent();
      stringToUTF8(event.kind, kind, kindSize);
      HEAP32[values >> 2] = event.values[0] ?? 0;
      HEAP32[(values >> 2) + 1] = event.values[1] ?? 0;
    });
  },

  // void PageShowMessageBox(const char* title, const char* text, bool withAppIcon);
  PageShowMessageBox: function (title, text, withAppIcon) {
    return Asyncify.handleAsync(async () => {
      await Module.page.showMessageBox(UTF8ToString(title), UTF8ToString(text), withAppIcon);
    });
  },

  // char* PageShowInputDialog(const char* title, const char* prompt, const char* text,
  //                           int width, int height,
  //                           int promptX, int promptY, int promptWidth, int promptHeight,
  //                           int fieldX, int fieldY, int fieldWidth, int fieldHeight,
  //                           int okX, int okY, int okWidth, int okHeight);
  // The layout is the dialog's outer size and its controls' rectangles. Returns the answer as a
  // malloc'ed UTF-8 string the caller frees; a NUL the player pasted shows as U+FFFD, so it
  // makes the answer invalid instead of ending it. An answer too long for the memory the
  // program may grow to is refused the same way, and the dialog asks again.
  PageShowInputDialog: function (title, prompt, text, width, height,
                                 promptX, promptY, promptWidth, promptHeight,
                                 fieldX, fieldY, fieldWidth, fieldHeight,
                                 okX, okY, okWidth, okHeight) {
    return Asyncify.handleAsync(async () => {
      const answer = await Module.page.showInputDialog(UTF8ToString(title), UTF8ToString(prompt), UTF8ToString(text), {
        width,
        height,
        prompt: { x: promptX, y: promptY, width: promptWidth, height: promptHeight },
        field: { x: fieldX, y: fieldY, width: fieldWidth, height: fieldHeight },
        ok: { x: okX, y: okY, width: okWidth, height: okHeight },
      });
      const refused = String.fromCharCode(0xfffd);
      return allocateUTF8(answer.split(String.fromCharCode(0)).join(refused)) || allocateUTF8(refused);
    });
  },

  // void PageEndProcess(int exitCode);
  // The page shows that the game has ended, and the program waits for ever: nothing refers to
  // this instance any more, so the browser frees it, and "Play again" starts a new one.
  PageEndProcess: function (exitCode) {
    return Asyncify.handleAsync(async () => {
      Module.page.endProcess(exitCode);
      await new Promise(() => {});
    });
  },
});
