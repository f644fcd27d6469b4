// The page side of the browser game: the window, menus, canvas, boxes and the seed dialog.
//
// The game runs in WebAssembly and calls the procedures of `page` below through its toolkit
// back-end (toolkit_web.cpp, in this folder). The calls that block in the game (the next event,
// a message box, the seed dialog) return promises here, which the game awaits. The event codes,
// the seed dialog's layout and the procedures' names come from boundary.json, which both sides
// are made from: its script, PAGE_BOUNDARY, runs before this one.
"use strict";

(() => {
  const { CloseRequest: EVENT_CLOSE, MenuCommand: EVENT_MENU, CanvasLeftClick: EVENT_CLICK } = PAGE_BOUNDARY.events;

  const $ = (id) => document.getElementById(id);
  const frame = $("frame");
  const windowPanel = $("window");
  const captionText = $("caption-text");
  const menubar = $("menubar");
  const canvas = $("canvas");
  const context = canvas.getContext("2d", { alpha: false });
  const messageBox = $("message-box");
  const seedDialog = $("seed-dialog");
  const seedField = $("seed-field");

  // The shell's own title, shown until the game names its window.
  const pageTitle = document.title;

  // What the tests and the start-up benchmark read: where the game is, and when it drew.
  const status = {
    state: "starting", // then "running", "ended" or "failed"
    exitCode: null,
    paints: 0,
    firstPaint: null, // performance.now() of the first drawn board
    lastPaint: null,
    waiting: false, // the game is waiting for the next event
    busy: 0, // milliseconds the game spent handling events
    runs: 0,
  };
  window.wendrel = status;

  // ---------------------------------------------------------------------------------------
  // Events: everything the player does, queued in order until the game takes it.

  let queue = [];
  let taker = null; // resolves the game's pending nextEvent
  let handlingSince = null; // when the game took the event it is handling
  let idleWaiters = [];
  // While a box or the seed dialog is open (showModal), the rest of the page is inert: nothing
  // behind it can be clicked, focused or typed into, so no event reaches the queue.
  const boxOpen = () => messageBox.open || seedDialog.open;

  function report(event) {
    if (status.state !== "running") return;
    if (taker) {
      const take = taker;
      taker = null;
      status.waiting = false;
      handlingSince = performance.now();
      take(event);
    } else {
      queue.push(event);
    }
  }

  // Resolves once the game has handled everything reported so far and waits for more.
  // A box or dialog that waits for the player counts as idle too.
  status.whenIdle = () =>
    new Promise((resolve) => {
      if (status.state !== "running" || boxOpen() || (status.waiting && queue.length === 0)) resolve();
      else idleWaiters.push(resolve);
    });

  function settleIdle() {
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const resolve of waiters) resolve();
  }

  // ---------------------------------------------------------------------------------------
  // Menus: a menubar of titles, each opening a menu of items, by mouse, touch or keyboard.

  let titles = []; // { button, menu }
  let openIndex = -1;

  function items(menu) {
    return [...menu.querySelectorAll('[role="menuitem"]')];
  }

  function openMenu(index, focusFirst) {
    if (openIndex !== index) closeMenu(false);
    const { button, menu } = titles[index];
    openIndex = index;
    menu.hidden = false;
    button.setAttribute("aria-expanded", "true");
    setRovingTitle(index);
    if (focusFirst) items(menu)[0]?.focus();
    else button.focus();
  }

  function closeMenu(focusTitle) {
    if (openIndex < 0) return;
    const { button, menu } = titles[openIndex];
    menu.hidden = true;
    button.setAttribute("aria-expanded", "false");
    openIndex = -1;
    if (focusTitle) button.focus();
  }

  // Only one title is in the Tab order; the arrow keys move between them.
  function setRovingTitle(index) {
    titles.forEach((t, i) => (t.button.tabIndex = i === index ? 0 : -1));
  }

  function moveTitle(from, step, keepOpen) {
    const to = (from + step + titles.length) % titles.length;
    if (keepOpen) openMenu(to, true);
    else {
      setRovingTitle(to);
      titles[to].button.focus();
    }
  }

  // The chosen command goes to the game; the focus leaves the menus, as on the desktop.
  function choose(identifier) {
    closeMenu(false);
    leaveFocus();
    report({ kind: EVENT_MENU, menuId: identifier, x: 0, y: 0 });
  }

  function addMenuTitle(text) {
    const wrap = document.createElement("div");
    wrap.className = "menu-title";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = text;
    button.setAttribute("role", "menuitem");
    button.setAttribute("aria-haspopup", "menu");
    button.setAttribute("aria-expanded", "false");
    const menu = document.createElement("div");
    menu.className = "menu";
    menu.setAttribute("role", "menu");
    menu.setAttribute("aria-label", text);
    menu.hidden = true;
    wrap.append(button, menu);
    menubar.append(wrap);
    const index = titles.length;
    titles.push({ button, menu });
    setRovingTitle(0);

    button.addEventListener("click", () => {
      if (openIndex === index) closeMenu(true);
      else openMenu(index, false);
    });
    // With one menu open, pointing at another title opens that one instead, as on the desktop.
    button.addEventListener("pointerenter", (e) => {
      if (e.pointerType === "mouse" && openIndex >= 0 && openIndex !== index) openMenu(index, false);
    });
    button.addEventListener("keydown", (e) => {
      switch (e.key) {
        case "Enter":
        case " ":
        case "ArrowDown":
          openMenu(index, true);
          break;
        case "ArrowUp": {
          openMenu(index, false);
          const list = items(menu);
          list[list.length - 1]?.focus();
          break;
        }
        case "ArrowRight":
          moveTitle(index, 1, openIndex >= 0);
          break;
        case "ArrowLeft":
          moveTitle(index, -1, openIndex >= 0);
          break;
        case "Escape":
          if (openIndex >= 0) closeMenu(true);
          else button.blur();
          break;
        default:
          return;
      }
      e.preventDefault();
    });
    menu.addEventListener("keydown", (e) => {
      const list = items(menu);
      const at = list.indexOf(document.activeElement);
      switch (e.key) {
        case "ArrowDown":
          list[(at + 1) % list.length].focus();
          break;
        case "ArrowUp":
          list[(at - 1 + list.length) % list.length].focus();
          break;
        case "Home":
          list[0].focus();
          break;
        case "End":
          list[list.length - 1].focus();
          break;
        case "ArrowRight":
          moveTitle(index, 1, true);
          break;
        case "ArrowLeft":
          moveTitle(index, -1, true);
          break;
        case "Escape":
          closeMenu(true);
          break;
        case "Tab":
          closeMenu(false);
          return; // the focus moves on as usual
        default:
          return; // Enter and Space press the focused item's button
      }
      e.preventDefault();
    });
  }

  function addMenuItem(identifier, text) {
    const menu = titles[titles.length - 1]?.menu;
    if (!menu) return;
    const item = document.createElement("button");
    item.type = "button";
    item.textContent = text;
    item.tabIndex = -1;
    item.setAttribute("role", "menuitem");
    item.addEventListener("click", () => choose(identifier));
    item.addEventListener("pointerenter", () => item.focus({ preventScroll: true }));
    menu.append(item);
  }

  function addMenuSeparator() {
    const menu = titles[titles.length - 1]?.menu;
    if (!menu) return;
    const line = document.createElement("div");
    line.setAttribute("role", "separator");
    menu.append(line);
  }

  // A press anywhere outside the open menu closes it, and does nothing else.
  document.addEventListener(
    "pointerdown",
    (e) => {
      if (openIndex >= 0 && !menubar.contains(e.target)) {
        closeMenu(false);
        e.preventDefault();
        e.stopPropagation();
        pressed = null;
      }
    },
    true,
  );

  // ---------------------------------------------------------------------------------------
  // The canvas: a left press released inside it is one click, at the release position.

  let pressed = null; // the pointer that pressed the left button on the canvas

  // The canvas pixel under a pointer, whatever the panel's scale; null when outside.
  function canvasPoint(e) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - box.left) * canvas.width) / box.width);
    const y = Math.floor(((e.clientY - box.top) * canvas.height) / box.height);
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return null;
    return { x, y };
  }

  canvas.addEventListener("pointerdown", (e) => {
    if (e.button !== 0 || !e.isPrimary) return; // right and middle buttons do nothing
    pressed = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    e.preventDefault();
  });
  canvas.addEventListener("pointerup", (e) => {
    if (e.button !== 0 || pressed !== e.pointerId) return;
    pressed = null;
    const point = canvasPoint(e);
    if (point) report({ kind: EVENT_CLICK, menuId: 0, x: point.x, y: point.y });
  });
  canvas.addEventListener("pointercancel", () => (pressed = null));
  canvas.addEventListener("lostpointercapture", () => (pressed = null));
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("mousedown", (e) => e.button === 1 && e.preventDefault()); // no autoscroll

  $("close-box").addEventListener("click", () => report({ kind: EVENT_CLOSE, menuId: 0, x: 0, y: 0 }));

  // ---------------------------------------------------------------------------------------
  // Modal boxes. While one is open the page behind it takes no input.

  // The focus rests on the window itself, so that Tab reaches the menu bar next.
  function leaveFocus() {
    windowPanel.focus({ preventScroll: true });
  }

  function runModal(dialog, focus, answer) {
    closeMenu(false);
    pressed = null;
    return new Promise((resolve) => {
      dialog.addEventListener(
        "close",
        () => {
          leaveFocus();
          resolve(answer());
        },
        { once: true },
      );
      dialog.returnValue = "";
      dialog.showModal();
      focus();
      settleIdle();
    });
  }

  // Ctrl+C in a message box copies its caption and text, laid out as the desktop game's boxes
  // copy theirs, so that what the game said can be pasted elsewhere. With nothing selected,
  // Firefox sends the copy to the body rather than to the focused OK button, so the whole page
  // listens; while the box is open nothing else on the page can be copied.
  document.addEventListener("copy", (e) => {
    if (!messageBox.open) return;
    if (String(window.getSelection() || "")) return; // a selection the player made is copied as it is
    const rule = "---------------------------\n";
    const caption = $("message-caption").textContent;
    const text = $("message-text").textContent;
    e.clipboardData.setData("text/plain", `${rule}${caption}\n${rule}${text}\n${rule}OK\n${rule}`);
    e.preventDefault();
  });

  // A press beside a box's controls (or on the page behind it) leaves the focus where it is.
  for (const dialog of [messageBox, seedDialog]) {
    dialog.addEventListener("mousedown", (e) => {
      if (e.target === dialog || e.target.closest(".caption, .box-body, .seed-prompt")) e.preventDefault();
    });
  }

  function showMessageBox(title, text, withAppIcon) {
    $("message-caption").textContent = title;
    $("message-text").textContent = text;
    $("message-icon").hidden = !withAppIcon;
    const ok = $("message-ok");
    return runModal(messageBox, () => ok.focus(), () => undefined);
  }

  // Puts an element at a place in its parent, in the parent's pixels.
  function place(element, { x, y, width, height }) {
    Object.assign(element.style, { left: `${x}px`, top: `${y}px`, width: `${width}px`, height: `${height}px` });
  }

  // OK or Enter answer with the field's text; Escape or the close box with the empty text. The
  // layout is the desktop dialog's: its outer size and its controls' places in its client area.
  function showInputDialog(title, prompt, text, layout) {
    seedDialog.style.width = `${layout.width}px`;
    seedDialog.style.height = `${layout.height}px`;
    place($("seed-prompt"), layout.prompt);
    place(seedField, layout.field);
    place($("seed-ok"), layout.ok);
    $("seed-caption").textContent = title;
    $("seed-prompt").textContent = prompt;
    seedField.value = text;
    const focusField = () => {
      seedField.focus();
      seedField.setSelectionRange(text.length, text.length);
    };
    return runModal(seedDialog, focusField, () => (seedDialog.returnValue === "ok" ? seedField.value : ""));
  }
  $("seed-close").addEventListener("click", () => seedDialog.close(""));
  // A one-line field takes a pasted text up to its first line break, as the desktop games'
  // fields do; browsers differ (some join the lines, some turn the breaks into spaces). A NUL is
  // kept, and makes the answer invalid.
  seedField.addEventListener("paste", (e) => {
    const text = e.clipboardData?.getData("text/plain");
    if (typeof text !== "string") return;
    e.preventDefault();
    const line = text.split(/[\r\n]/, 1)[0];
    if (!document.execCommand("insertText", false, line)) {
      seedField.setRangeText(line, seedField.selectionStart, seedField.selectionEnd, "end");
      seedField.dispatchEvent(new Event("input", { bubbles: true }));
    }
  });
  // The prompt's label would move the focus; the dialog has no keyboard movement of its own.
  seedDialog.addEventListener("keydown", (e) => e.key === "Tab" && e.preventDefault());

  // ---------------------------------------------------------------------------------------
  // Scaling: on a screen narrower than the window, the whole window shrinks to fit.

  function fit() {
    const width = windowPanel.offsetWidth;
    const height = windowPanel.offsetHeight;
    const room = document.documentElement.clientWidth - 16;
    const scale = Math.min(1, room / width);
    windowPanel.style.transform = scale < 1 ? `scale(${scale})` : "";
    frame.style.width = `${width * scale}px`;
    frame.style.height = `${height * scale}px`;
  }
  window.addEventListener("resize", fit);

  // ---------------------------------------------------------------------------------------
  // What the game calls (see toolkit_web.cpp), under the names boundary.json gives them.

  let imageData = null;

  function pngAddress(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return `data:image/png;base64,${btoa(binary)}`;
  }

  const page = {
    // The application icon comes from the game, 16 pixels for captions and 32 for the About box.
    openMainWindow(title, icon16, icon32) {
      const small = pngAddress(icon16);
      for (const img of document.querySelectorAll(".caption-icon")) img.src = small;
      $("page-icon").href = small;
      $("message-icon").src = pngAddress(icon32);
      page.setWindowTitle(title);
      return true;
    },
    createCanvas(width, height) {
      canvas.width = width;
      canvas.height = height;
      imageData = context.createImageData(width, height);
      context.fillStyle = "#ffffff";
      context.fillRect(0, 0, width, height);
    },
    createMenuBar(height) {
      menubar.style.height = `${height}px`;
      menubar.style.setProperty("--bar-height", `${height}px`);
      return true;
    },
    addMenuTitle,
    addMenuItem,
    addMenuSeparator,
    setWindowTitle(title) {
      captionText.textContent = title;
      document.title = title;
    },
    paintCanvas(rgba, width, height) {
      if (!imageData || imageData.width !== width || imageData.height !== height) return;
      imageData.data.set(rgba);
      context.putImageData(imageData, 0, 0);
      status.paints += 1;
      status.lastPaint = performance.now();
      if (status.firstPaint === null) status.firstPaint = status.lastPaint;
    },
    nextEvent() {
      const now = performance.now();
      if (handlingSince !== null) status.busy += now - handlingSince;
      handlingSince = null;
      if (queue.length) {
        handlingSince = now;
        return Promise.resolve(queue.shift());
      }
      return new Promise((resolve) => {
        taker = resolve;
        status.waiting = true;
        settleIdle();
      });
    },
    showMessageBox,
    showInputDialog,
    endProcess(exitCode) {
      status.state = "ended";
      status.exitCode = exitCode;
      status.waiting = false;
      taker = null;
      queue = [];
      closeMenu(false);
      menubar.replaceChildren();
      titles = [];
      $("ended").hidden = false;
      $("play-again").focus();
      settleIdle();
    },
  };

  // The page offers exactly the procedures the program calls: a name left out on either side
  // is a fault of the build, said at once rather than when the game first makes that call.
  const offered = Object.keys(page).sort().join();
  if (offered !== [...PAGE_BOUNDARY.pageProcedures].sort().join()) {
    throw new Error(`the page's procedures (${offered}) are not the ones the program calls`);
  }

  // ---------------------------------------------------------------------------------------
  // Starting the program: compiled once, a fresh instance for every run.

  function fail(text) {
    status.state = "failed";
    $("failure-text").textContent = text;
    $("failure").hidden = false;
    settleIdle();
  }

  function decodeBase64(text) {
    const binary = atob(text.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  let compiled = null;

  function start() {
    status.state = "running";
    status.exitCode = null;
    status.runs += 1;
    page.setWindowTitle(pageTitle);
    $("ended").hidden = true;
    createWendrel({
      page,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(compiled, imports).then(
          (instance) => done(instance, compiled),
          () => fail("The game could not be started: this browser refused to run its WebAssembly code."),
        );
        return {};
      },
      print: () => {},
      printErr: () => {},
      onAbort: () => fail("The game stopped because of an internal error. Reload the page to play again."),
    }).catch(() => {});
  }

  $("play-again").addEventListener("click", start);

  fit();
  if (typeof WebAssembly !== "object" || typeof WebAssembly.compile !== "function") {
    fail("This game needs WebAssembly, which this browser does not offer or has turned off. " +
         "Turn it on, or open the page in a current browser.");
    return;
  }
  WebAssembly.compile(decodeBase64($("program-wasm").textContent)).then(
    (module) => {
      compiled = module;
      start();
    },
    () => fail("This game needs WebAssembly, and this browser could not run the game's code. " +
               "Turn WebAssembly on, or open the page in a current browser."),
  );
})();
