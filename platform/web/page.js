// The page side of the browser game: the window, menus, canvas, boxes and the seed dialog.
//
// The game runs in WebAssembly; its toolkit back-end (toolkit_web.cpp, in this folder) calls the
// page procedures of page_calls.js, which hand each call to the procedures of `page` below in
// plain JavaScript values. The calls that block in the game (the next event, a message box, the
// seed dialog) return promises here, which the game awaits.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const frame = $("frame");
  const windowPanel = $("window");
  const captionText = $("caption-text");
  const menubar = $("menubar");
  const canvas = $("canvas");
  // Nothing is drawn into the canvas before the game's first board, which covers all of it:
  // until then its white background (page.css) shows through, and the browser has made no
  // picture for it yet.
  const context = canvas.getContext("2d");
  const messageBox = $("message-box");
  const seedDialog = $("seed-dialog");
  const seedField = $("seed-field");
  const coarsePointer = matchMedia("(pointer: coarse)");

  // The shell's own title, shown until the game names its window.
  const pageTitle = document.title;

  // What the tests and the start-up benchmark read: where the game is, and when it drew.
  const status = {
    state: "starting", // then "running", "ended" or "failed"
    exitCode: null,
    paints: 0,
    firstPaint: null, // performance.now() of the first drawn board
    firstFrame: null, // and of the end of the browser's work on the frame that shows it
    lastPaint: null,
    waiting: false, // the game is waiting for the next event
    busy: 0, // milliseconds the game spent handling events
    runs: 0,
    memory: 0, // bytes of memory the running program has, once started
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

  // What the player did, named as the program's WaitForEvent knows it ("close", "menu" with the
  // item's identifier, "click" with the canvas pixel's x and y), with its numbers.
  function report(kind, ...values) {
    if (status.state !== "running") return;
    const event = { kind, values };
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
      fitIfPending();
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
  let returnTitle = null; // the title whose menu chose the command being handled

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

  // The chosen command goes to the game; the focus leaves the menus, as on the desktop, and a
  // box the command opens gives it back to the title that opened the menu when it closes.
  function choose(identifier) {
    returnTitle = titles[openIndex]?.button ?? null;
    closeMenu(false);
    leaveFocus();
    report("menu", identifier);
  }

  // What a screen reader says for a title whose text is a sign rather than a word.
  const SPOKEN_TITLES = { "?": "Help" };

  function addMenuTitle(text) {
    const spoken = SPOKEN_TITLES[text] ?? text;
    const wrap = document.createElement("div");
    wrap.className = "menu-title";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = text;
    button.setAttribute("role", "menuitem");
    button.setAttribute("aria-haspopup", "menu");
    button.setAttribute("aria-expanded", "false");
    if (spoken !== text) button.setAttribute("aria-label", spoken);
    const menu = document.createElement("div");
    menu.className = "menu";
    menu.setAttribute("role", "menu");
    menu.setAttribute("aria-label", spoken);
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

  // What a pointer event does to the left button (or a finger or pen's contact): "press",
  // "release" or nothing. A mouse button pressed or released while another one is held comes as
  // a pointermove whose button names the one that changed.
  function leftChange(e) {
    if (e.button !== 0) return null;
    if (e.type === "pointerdown") return "press";
    if (e.type === "pointerup") return "release";
    if (e.type === "pointermove") return e.buttons & 1 ? "press" : "release";
    return null;
  }

  // A press anywhere outside the open menu closes it, and does nothing else: the click that
  // follows it is not handed on either, so the close box or a button under it stays unpressed.
  let swallowClick = false;
  function pressOutsideMenu(e) {
    if (e.type === "pointerdown") swallowClick = false;
    if (openIndex < 0 || menubar.contains(e.target)) return;
    if (e.type !== "pointerdown" && leftChange(e) !== "press") return;
    closeMenu(false);
    swallowClick = true;
    e.preventDefault();
    e.stopPropagation();
  }
  document.addEventListener("pointerdown", pressOutsideMenu, true);
  document.addEventListener("pointermove", pressOutsideMenu, true);
  document.addEventListener(
    "click",
    (e) => {
      if (!swallowClick) return;
      swallowClick = false;
      e.preventDefault();
      e.stopPropagation();
    },
    true,
  );
  document.addEventListener("keydown", () => (swallowClick = false), true);

  // ---------------------------------------------------------------------------------------
  // The canvas: a left press released inside it is one click, at the release position. Each
  // pointer (each finger on a touch screen) has its own press, ended only by its own release or
  // cancel; what other buttons of the mouse do meanwhile does not matter, as on the desktop.

  const presses = new Set(); // the pointers whose left button is down after a press on the canvas

  // The canvas pixel under a pointer, whatever the panel's scale; null when outside.
  function canvasPoint(e) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - box.left) * canvas.width) / box.width);
    const y = Math.floor(((e.clientY - box.top) * canvas.height) / box.height);
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return null;
    return { x, y };
  }

  function canvasPointer(e) {
    const change = leftChange(e); // right and middle buttons do nothing
    if (change === "press" && !presses.has(e.pointerId)) {
      presses.add(e.pointerId);
      canvas.setPointerCapture(e.pointerId);
      e.preventDefault();
    } else if (change === "release" && presses.delete(e.pointerId)) {
      const point = canvasPoint(e);
      if (point) {
        returnTitle = null;
        report("click", point.x, point.y);
      }
    }
  }
  for (const type of ["pointerdown", "pointermove", "pointerup"]) canvas.addEventListener(type, canvasPointer);
  // The capture ends with the last button's release, and when the browser takes the pointer
  // away (a cancelled touch): either way only that pointer's press ends.
  canvas.addEventListener("pointercancel", (e) => presses.delete(e.pointerId));
  canvas.addEventListener("lostpointercapture", (e) => presses.delete(e.pointerId));
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("mousedown", (e) => e.button === 1 && e.preventDefault()); // no autoscroll

  $("close-box").addEventListener("click", () => report("close"));

  // ---------------------------------------------------------------------------------------
  // Modal boxes. While one is open the page behind it takes no input.

  // The focus rests on the window itself, so that Tab reaches the menu bar next.
  function leaveFocus() {
    windowPanel.focus({ preventScroll: true });
  }

  // Whether the player's last input was a key: a title given the focus back after a box is
  // then marked as the keyboard's focus is, which the browser would not do for a script's focus.
  let keyboardUsed = false;
  document.addEventListener("keydown", () => (keyboardUsed = true), true);
  // A pointer needs no mark: its first press takes away the one a box left behind.
  document.addEventListener("pointerdown", () => {
    keyboardUsed = false;
    document.querySelector(".focus-mark")?.classList.remove("focus-mark");
  }, true);

  // When a box closes the focus goes back where it was: the title whose menu opened it, or else
  // the window, which is marked so that the player sees where the keys now act.
  function returnFocus() {
    const target = returnTitle?.isConnected ? returnTitle : windowPanel;
    target.focus({ preventScroll: true });
    if (target === windowPanel || keyboardUsed) target.classList.add("focus-mark");
  }
  document.addEventListener("focusout", (e) => e.target.classList?.remove("focus-mark"));

  function runModal(dialog, focus, answer) {
    closeMenu(false);
    presses.clear();
    return new Promise((resolve) => {
      dialog.addEventListener(
        "close",
        () => {
          if (status.state !== "running") return; // closed by a failure: nothing is answered
          returnFocus();
          resolve(answer());
        },
        { once: true },
      );
      dialog.returnValue = "";
      dialog.showModal();
      fitBox(dialog);
      focus();
      settleIdle();
    });
  }

  // Ctrl+C in a message box copies its caption and text, laid out as the desktop game's boxes
  // copy theirs, so that what the game said can be pasted elsewhere.
  // With nothing selected, Firefox sends the copy to the body rather than to the focused OK
  // button, so the whole page listens; while the box is open nothing else can be copied.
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
    place(seedField, touchTarget(layout.field));
    place($("seed-ok"), touchTarget(layout.ok));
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

  // On a touch screen the field and OK grow to 24 CSS pixels high about their middles.
  function touchTarget(rect) {
    if (!coarsePointer.matches || rect.height >= 24) return rect;
    return { ...rect, y: rect.y - (24 - rect.height) / 2, height: 24 };
  }
  // The prompt's label would move the focus; the dialog has no keyboard movement of its own.
  seedDialog.addEventListener("keydown", (e) => e.key === "Tab" && e.preventDefault());

  // ---------------------------------------------------------------------------------------
  // Fitting the screen: the caption and menus keep their size, and the board shrinks until the
  // whole window fits the screen's width and height, in either orientation.

  const BOARD_WIDTH = canvas.width;
  const BOARD_HEIGHT = canvas.height;

  // The board's scale: at most one CSS pixel a game pixel. Where a whole number of device pixels
  // a game pixel is at most a tenth smaller than what fits, the board takes that, and its pixels
  // stay exact squares; at other ratios it is resampled smoothly (see page.css).
  function boardScale(roomWidth, roomHeight) {
    const ratio = window.devicePixelRatio || 1;
    const fits = Math.min(1, roomWidth / BOARD_WIDTH, roomHeight / BOARD_HEIGHT);
    const whole = Math.floor(fits * ratio + 1e-6);
    const scale = whole >= 1 && whole / (fits * ratio) >= 0.9 ? whole / ratio : fits;
    const device = scale * ratio;
    return { scale, exact: Math.abs(device - Math.round(device)) < 1e-6 };
  }

  function fit() {
    const root = document.documentElement;
    const screenWidth = root.clientWidth;
    const screenHeight = root.clientHeight;
    const chromeWidth = windowPanel.offsetWidth - windowPanel.clientWidth;
    const chromeHeight = windowPanel.offsetHeight - canvas.parentElement.offsetHeight;
    const spacious = screenWidth >= BOARD_WIDTH + chromeWidth + 48 && screenHeight >= BOARD_HEIGHT + chromeHeight + 48;
    const gap = spacious ? 24 : 2;
    const { scale, exact } = boardScale(screenWidth - 2 * gap - chromeWidth, screenHeight - 2 * gap - chromeHeight);
    const width = BOARD_WIDTH * scale;
    const height = BOARD_HEIGHT * scale;
    // Layout rounds a size to its own unit (a 64th of a CSS pixel in Chromium), which cannot
    // hold a third of one: drawn at such a size, the board's lower rows land a device pixel
    // off. Where that would be so, it is laid out at the game's size and scaled by a transform,
    // which is not rounded; its place in the window is laid out at the rounded size.
    const held = (length) => Math.round(length * 64) / 64 === length;
    const transformed = exact && !(held(width) && held(height));
    Object.assign(canvas.parentElement.style, { width: `${width}px`, height: `${height}px` });
    Object.assign(canvas.style, transformed
      ? { width: "", height: "", transform: `scale(${scale})` }
      : { width: `${width}px`, height: `${height}px`, transform: "" });
    canvas.classList.toggle("smooth", !exact);
    windowPanel.style.width = `${width}px`;
    const outerWidth = windowPanel.offsetWidth;
    const outerHeight = windowPanel.offsetHeight;
    frame.style.width = `${outerWidth}px`;
    frame.style.height = `${outerHeight}px`;
    // Centred across, and the board's corner on a whole device pixel.
    const ratio = window.devicePixelRatio || 1;
    const left = Math.max(0, (screenWidth - outerWidth) / 2);
    frame.style.margin = `${gap}px 0 ${gap}px ${left}px`;
    const box = canvas.getBoundingClientRect();
    const nudge = (at) => (Math.round(at * ratio) - at * ratio) / ratio;
    frame.style.margin = `${gap + nudge(box.top + window.scrollY)}px 0 ${gap}px ${left + nudge(box.left + window.scrollX)}px`;
    fitBoxes();
  }

  // The part of the page the player sees, in the page's CSS pixels: the visual viewport, which
  // an on-screen keyboard shrinks where the browser does not resize the page for it.
  function visibleArea() {
    const root = document.documentElement;
    const [width, height] = [root.clientWidth, root.clientHeight];
    const seen = window.visualViewport;
    if (!seen) return { left: 0, top: 0, width, height, whole: true };
    const left = Math.max(0, seen.offsetLeft);
    const top = Math.max(0, seen.offsetTop);
    const area = { left, top, width: Math.min(width - left, seen.width), height: Math.min(height - top, seen.height) };
    return { ...area, whole: left === 0 && top === 0 && area.width >= width - 0.5 && area.height >= height - 0.5 };
  }

  // A box keeps the desktop game's layout where it fits the visible area; a box too wide for it
  // reflows (its text wraps, its controls keep their size). On the whole screen the browser
  // centres it; in a smaller visible area (a keyboard over the page) it is centred there, or
  // where even that is too low, its foot (the field and OK) is kept in view.
  function fitBox(dialog) {
    dialog.classList.remove("reflowed");
    Object.assign(dialog.style, { margin: "", left: "", top: "", maxWidth: "" });
    const area = visibleArea();
    const room = area.width - 16;
    if (dialog.offsetWidth > room) {
      dialog.classList.add("reflowed");
      dialog.style.maxWidth = `${Math.max(0, room)}px`;
    }
    if (area.whole && dialog.offsetHeight <= area.height - 16) return;
    const [width, height] = [dialog.offsetWidth, dialog.offsetHeight];
    const spare = area.height - height;
    Object.assign(dialog.style, {
      margin: "0",
      left: `${area.left + Math.max(0, (area.width - width) / 2)}px`,
      top: `${area.top + (spare >= 16 ? spare / 2 : Math.min(0, spare))}px`,
    });
  }

  const fitBoxes = () => {
    for (const dialog of [messageBox, seedDialog]) if (dialog.open) fitBox(dialog);
  };
  window.visualViewport?.addEventListener("resize", fitBoxes);
  window.visualViewport?.addEventListener("scroll", fitBoxes);
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  coarsePointer.addEventListener("change", fit);

  // While the page and the game set up, the fitting waits for the next frame: the page is then
  // laid out once, with everything in it, instead of once for every change before the board is
  // drawn. Whoever asks whether the page has settled (whenIdle) gets it fitted at once.
  let fitPending = false;
  function fitBeforeNextFrame() {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(fitIfPending);
  }
  function fitIfPending() {
    if (!fitPending) return;
    fitPending = false;
    fit();
  }

  // ---------------------------------------------------------------------------------------
  // What the game calls, each through its page procedure in page_calls.js (openMainWindow
  // through PageOpenMainWindow, and so on), in plain JavaScript values.

  function pngAddress(bytes) {
    if (typeof bytes.toBase64 === "function") return `data:image/png;base64,${bytes.toBase64()}`;
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return `data:image/png;base64,${btoa(binary)}`;
  }

  // A message posted from a frame's animation callback arrives once the browser has done that
  // frame's layout and painting.
  function afterNextFrame(then) {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = then;
      channel.port2.postMessage(null);
    });
  }

  const page = {
    // The application icon comes from the game, 16 pixels for captions and 32 for the About box.
    // The page starts with the same 16-pixel icon; only a different one is loaded again.
    openMainWindow(title, icon16, icon32) {
      const small = pngAddress(icon16);
      for (const img of document.querySelectorAll(".caption-icon")) if (img.getAttribute("src") !== small) img.src = small;
      const link = $("page-icon");
      if (link.getAttribute("href") !== small) link.href = small;
      $("message-icon").src = pngAddress(icon32);
      page.setWindowTitle(title);
      return true;
    },
    // A canvas given its size again would be made anew; one of the size wanted is only cleared
    // of an earlier run's board, and its white background shows until the first board.
    createCanvas(width, height) {
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      context.clearRect(0, 0, width, height);
    },
    // The desktop game's bar height; on a touch screen page.css makes the bar higher.
    createMenuBar(height) {
      document.documentElement.style.setProperty("--game-bar-height", `${height}px`);
      fitBeforeNextFrame();
      return true;
    },
    addMenuTitle,
    addMenuItem,
    addMenuSeparator,
    // A title the page already shows is left as it is: each change reaches the browser's tab.
    setWindowTitle(title) {
      if (captionText.textContent !== title) captionText.textContent = title;
      if (document.title !== title) document.title = title;
    },
    // The pixels are the program's own memory, the canvas's size in RGBA; only the changed area
    // is put, and a drawing that changed nothing counts as a paint all the same.
    paintCanvas(rgba, width, height, changed) {
      if (canvas.width !== width || canvas.height !== height) return;
      if (changed.width > 0 && changed.height > 0) {
        context.putImageData(new ImageData(rgba, width, height), 0, 0, changed.left, changed.top, changed.width, changed.height);
      }
      status.paints += 1;
      status.lastPaint = performance.now();
      if (status.firstPaint === null) {
        status.firstPaint = status.lastPaint;
        afterNextFrame(() => (status.firstFrame = performance.now()));
      }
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
      showPanel($("ended"));
      $("play-again").focus();
      settleIdle();
    },
  };

  // ---------------------------------------------------------------------------------------
  // Starting the program: compiled once, a fresh instance for every run.

  // The ended or failed panel covers the whole window; nothing behind it can be reached.
  const covered = [windowPanel.querySelector(".caption"), menubar, canvas];
  function showPanel(panel) {
    for (const element of covered) element.inert = true;
    panel.hidden = false;
  }

  // Where the program stopped, the page ends it as the game ends: no box, menu or queued event
  // is left, and Reload (where reloading can help) starts the page afresh.
  function fail(text, reloadHelps) {
    status.state = "failed";
    status.waiting = false;
    taker = null;
    queue = [];
    presses.clear();
    for (const dialog of [messageBox, seedDialog]) if (dialog.open) dialog.close();
    closeMenu(false);
    menubar.replaceChildren();
    titles = [];
    $("ended").hidden = true;
    $("failure-text").textContent = text;
    $("reload").hidden = !reloadHelps;
    showPanel($("failure"));
    if (reloadHelps) $("reload").focus();
    settleIdle();
  }
  $("reload").addEventListener("click", () => location.reload());
  // An error that escapes the running program (or the page's own handling of it) would leave a
  // game that no longer answers: it ends the run as a failure instead.
  const internalError = "The game stopped because of an internal error. Reload the page to play again.";
  window.addEventListener("error", () => status.state === "running" && fail(internalError, true));
  window.addEventListener("unhandledrejection", () => status.state === "running" && fail(internalError, true));

  let compiled = null;

  function start() {
    // Play again may be activated twice before the next frame hides it (two quick Enters: the
    // focus stays on the hidden button until then); the program started first is the one.
    if (status.state === "running") return;
    status.state = "running";
    status.exitCode = null;
    status.runs += 1;
    page.setWindowTitle(pageTitle);
    $("ended").hidden = true;
    for (const element of covered) element.inert = false;
    createWendrel({
      page,
      // The instance is made there and then, as the module was, and the program starts before
      // the page's loop turns again. A browser that refuses that gets the background one.
      instantiateWasm(imports, done) {
        let made;
        try {
          made = Promise.resolve(new WebAssembly.Instance(compiled, imports));
        } catch {
          made = WebAssembly.instantiate(compiled, imports);
        }
        made.then(
          (instance) => {
            const memory = Object.values(instance.exports).find((value) => value instanceof WebAssembly.Memory);
            Object.defineProperty(status, "memory", { get: () => memory?.buffer.byteLength ?? 0, configurable: true });
            done(instance, compiled);
          },
          () => fail("The game could not be started: this browser refused to run its WebAssembly code.", true),
        );
        return {};
      },
      print: () => {},
      printErr: () => {},
      onAbort: () => fail(internalError, true),
    }).catch(() => {});
  }

  $("play-again").addEventListener("click", start);

  fitBeforeNextFrame();
  // The program has been compiling since the page's head (program-start.js).
  if (PROGRAM_MODULE === null) {
    fail("This game needs WebAssembly, which this browser does not offer or has turned off. " +
         "Turn it on, or open the page in a current browser.");
    return;
  }
  PROGRAM_MODULE.then(
    (module) => {
      compiled = module;
      start();
    },
    () => fail("This game needs WebAssembly, and this browser could not run the game's code. " +
               "Turn WebAssembly on, or open the page in a current browser."),
  );
})();
