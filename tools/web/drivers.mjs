// The small interface the browser scenarios play through, one implementation per protocol.
//
// An engine opens sessions; a session is one page of the game with the player's inputs: the
// pointer (move, press, release, click, wheel, chords of buttons), a tap and fingers, keys, typed
// and pasted text; the screen's size (and where the driver can, its pixel ratio, touch and media
// features); and scripts run in the page to read what it shows, or injected (axe-core).
// Coordinates are the page's CSS pixels. Chromium is driven over the DevTools protocol and
// Firefox over WebDriver BiDi, both by puppeteer-core; WebKit over W3C WebDriver by
// selenium-webdriver. Where an engine's driver lacks an input, `lacks` names the missing call
// and the nearest input the session uses instead.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { browserKind, launchBrowser } from "./browser.mjs";
import { launchWebKit } from "./webkit.mjs";

const require = createRequire(import.meta.url);
const { Key, Origin } = require("selenium-webdriver");

export const ENGINES = ["chromium", "firefox", "webkit"];
export const DEFAULT_VIEWPORT = { width: 800, height: 700 };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls fn in the page until it returns a true value, which is returned. A poll that meets a
// navigation (the page reloading) fails, and the next one asks the new page.
async function waitIn(session, fn, timeout, args) {
  const deadline = performance.now() + timeout;
  for (;;) {
    let failed = null;
    const value = await session.evaluate(fn, ...args).catch((error) => (failed = error, null));
    if (value) return value;
    if (performance.now() > deadline) {
      throw new Error(`timed out after ${timeout} ms waiting for ${fn.toString().slice(0, 120)}${failed ? `: ${failed.message}` : ""}`);
    }
    await sleep(20);
  }
}

// ---------------------------------------------------------------------------------------------
// Chromium (DevTools protocol) and Firefox (WebDriver BiDi), through puppeteer-core

class PuppeteerSession {
  constructor(engine, context, page) {
    this.engine = engine;
    this.context = context;
    this.page = page;
    this.requests = [];
    this.errors = [];
    page.on("request", (request) => this.requests.push(request.url()));
    page.on("pageerror", (error) => this.errors.push(error.message));
    page.on("console", (message) => message.type() === "error" && this.errors.push(message.text()));
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  waitFor(fn, timeout = 5000, ...args) {
    return waitIn(this, fn, timeout, args);
  }

  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  url() {
    return this.page.url();
  }

  move(x, y, steps = 1) {
    return this.page.mouse.move(x, y, { steps });
  }

  down(button = "left") {
    return this.page.mouse.down({ button });
  }

  up(button = "left") {
    return this.page.mouse.up({ button });
  }

  click(x, y, { button = "left", count = 1 } = {}) {
    return this.page.mouse.click(x, y, { button, count });
  }

  async wheel(x, y, deltaY) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.wheel({ deltaY });
  }

  tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  // Fingers on the screen: steps of ["down", finger, x, y], ["move", finger, x, y], ["up",
  // finger] and ["cancel"]. Chromium gets DevTools touch events, each listing every finger still
  // down (as a touch screen reports them); Firefox gets one WebDriver touch source a finger.
  async touch(steps) {
    if (this.engine.kind === "firefox") {
      const handles = new Map();
      for (const [kind, finger, x, y] of steps) {
        if (kind === "down") handles.set(finger, await this.page.touchscreen.touchStart(x, y));
        else if (kind === "move") await handles.get(finger).move(x, y);
        else if (kind === "up") await handles.get(finger).end();
        else throw new Error(this.engine.lacks.touchCancel);
      }
      return;
    }
    this.cdp ??= await this.page.createCDPSession();
    const down = new Map();
    const points = () => [...down.values()];
    for (const [kind, finger, x, y] of steps) {
      if (kind === "cancel") {
        await this.cdp.send("Input.dispatchTouchEvent", { type: "touchCancel", touchPoints: [] });
        down.clear();
      } else if (kind === "up") {
        down.delete(finger);
        await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: points() });
      } else {
        down.set(finger, { x, y, id: finger, radiusX: 1, radiusY: 1, force: 1 });
        await this.cdp.send("Input.dispatchTouchEvent", { type: kind === "down" ? "touchStart" : "touchMove", touchPoints: points() });
      }
    }
  }

  // The mouse's buttons pressed and released in turn: steps of ["down", button], ["up",
  // button] and ["move", x, y].
  async chord(steps) {
    for (const [kind, a, b] of steps) {
      if (kind === "move") await this.page.mouse.move(a, b, { steps: 3 });
      else await this.page.mouse[kind]({ button: a });
    }
  }

  // Keys by their DOM names ("Enter", "ArrowUp", "a"); "Control+KeyC" holds the first down.
  async press(...names) {
    for (const name of names) {
      const parts = name.split("+");
      const key = parts.pop();
      for (const modifier of parts) await this.page.keyboard.down(modifier);
      await this.page.keyboard.press(key, key === "KeyC" && parts.includes("Control") && this.engine.copyCommand ? { commands: ["Copy"] } : {});
      for (const modifier of parts.reverse()) await this.page.keyboard.up(modifier);
    }
  }

  type(text) {
    return this.page.keyboard.type(text);
  }

  // A real paste, with its paste event: neither protocol can put text on the clipboard, so the
  // page puts it there in the handler of a key the session presses (writing the clipboard needs
  // the player's input), and Ctrl+V pastes it.
  async paste(text) {
    await this.page.evaluate((t) => {
      window.__written = null;
      addEventListener("keydown", (e) => {
        e.preventDefault();
        e.stopImmediatePropagation();
        navigator.clipboard.writeText(t).then(() => (window.__written = true), (error) => (window.__written = String(error)));
      }, { capture: true, once: true });
    }, text);
    await this.page.keyboard.press("F9");
    const written = await this.waitFor(() => window.__written, 5000);
    if (written !== true) throw new Error(`the clipboard took no text: ${written}`);
    await this.page.keyboard.down("Control");
    await this.page.keyboard.press("KeyV", this.engine.kind === "chromium" ? { commands: ["Paste"] } : {});
    await this.page.keyboard.up("Control");
  }

  // The page shown at another size (rotated, resized, or on another screen).
  setViewport({ width, height, deviceScaleFactor = 1, touch = false }) {
    return this.page.setViewport({ width, height, deviceScaleFactor, hasTouch: touch, isMobile: touch });
  }

  // A script's source run in the page as it stands (axe-core).
  inject(source) {
    return this.page.evaluate(source);
  }

  // Media features the screen would report, for example forced colours (Chromium only).
  async emulateMedia(features) {
    this.cdp ??= await this.page.createCDPSession();
    await this.cdp.send("Emulation.setEmulatedMedia", { features });
  }

  // A PNG of the page's area as the browser painted it, base64.
  screenshot(clip) {
    return this.page.screenshot({ clip, encoding: "base64" });
  }

  // Another tab in front for a moment, then this one again.
  async visitOtherTab() {
    const other = await this.context.newPage();
    await other.bringToFront();
    await this.page.bringToFront();
    await other.close();
  }

  close() {
    return this.context.close();
  }
}

class PuppeteerEngine {
  constructor(kind, browser) {
    this.kind = kind;
    this.browser = browser;
    this.protocol = kind === "chromium" ? "DevTools protocol" : "WebDriver BiDi";
    // Ctrl+C becomes the Copy command only where the protocol can ask for editing commands.
    this.copyCommand = kind === "chromium";
    this.lacks = kind === "chromium" ? {} : {
      nul: "Firefox drops U+0000 from a pasted text before the page sees it, and WebDriver BiDi has no call that inserts text past the clipboard; the row is skipped",
      touchCancel: "WebDriver BiDi touch actions have no touch cancel; the row is skipped",
      touchScreen: "WebDriver BiDi, as puppeteer-core drives it, cannot emulate a touch screen (no coarse pointer, no touch viewport); the touch screen is measured as a mouse screen of its size",
      media: "WebDriver BiDi, as puppeteer-core drives it, has no call that emulates forced colours (DevTools' Emulation.setEmulatedMedia); the row is skipped",
    };
  }

  async open(url, { viewport = DEFAULT_VIEWPORT, beforeLoad } = {}) {
    const context = await this.browser.createBrowserContext();
    const page = await context.newPage();
    const { width, height, deviceScaleFactor = 1, touch = false } = viewport;
    await page.setViewport({ width, height, deviceScaleFactor, hasTouch: touch, isMobile: touch });
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    const session = this.adopt(context, page);
    await page.goto(url);
    return session;
  }

  // A session for a page the caller opened itself.
  adopt(context, page) {
    return new PuppeteerSession(this, context, page);
  }

  close() {
    return this.browser.close();
  }
}

// ---------------------------------------------------------------------------------------------
// WebKit (W3C WebDriver), through selenium-webdriver, with the X server's own input where the
// driver's falls short

const KEYS = {
  Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB, Backspace: Key.BACK_SPACE, " ": Key.SPACE,
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
  Control: Key.CONTROL, Shift: Key.SHIFT, KeyC: "c", KeyV: "v",
};
const X_BUTTONS = { left: 1, middle: 2, right: 3 };

class WebDriverSession {
  constructor(engine) {
    this.engine = engine;
    this.driver = engine.driver;
    this.errors = [];
    this.pressed = null; // the X button held since down(), for a press WebDriver cannot send
    this.offset = null; // screen position of the page's (0, 0)
    this.deathsBefore = engine.webkit.deaths(); // the browser's processes that died before it
  }

  // The function runs as it would in puppeteer: its arguments passed in, its promise awaited.
  async evaluate(fn, ...args) {
    const result = await this.engine.guard(this, this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${fn.toString()}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
         .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e && e.stack || e) }));`,
      ...args,
    ));
    if (result.error) throw new Error(`in the page: ${result.error}`);
    return result.value;
  }

  waitFor(fn, timeout = 5000, ...args) {
    return waitIn(this, fn, timeout, args);
  }

  goto(url) {
    return this.driver.get(url);
  }

  reload() {
    return this.driver.navigate().refresh();
  }

  url() {
    return this.driver.getCurrentUrl();
  }

  // A chain of inputs; performed, it fails saying so when the browser's page process has died.
  actions() {
    const actions = this.driver.actions({ async: true });
    const perform = actions.perform.bind(actions);
    actions.perform = () => this.engine.guard(this, perform());
    return actions;
  }

  // WebDriver wants whole pixels.
  static at(x, y) {
    return { x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT };
  }

  move(x, y, steps = 1) {
    if (this.pressed) return this.xInput(["mousemove", ...this.screen(x, y)]);
    const actions = this.actions();
    this.last ??= [x, y];
    for (let i = 1; i <= steps; i++) {
      const [fx, fy] = this.last;
      actions.move({ ...WebDriverSession.at(fx + ((x - fx) * i) / steps, fy + ((y - fy) * i) / steps), duration: 0 });
    }
    this.last = [x, y];
    return actions.perform();
  }

  // A right or middle button sent through WebDriver comes back up as the left one, with no
  // pointerup, and the session's pointer is dead after it: those buttons go through the X server.
  async down(button = "left") {
    if (button !== "left" || this.pressed) {
      this.note("right and middle buttons", this.engine.lacks.buttons);
      await this.calibrate();
      await this.xInput(["mousemove", ...this.screen(...this.last)]);
      await this.xInput(["mousedown", String(X_BUTTONS[button])]);
      this.pressed = (this.pressed ?? []).concat(button);
      return;
    }
    await this.actions().press().perform();
  }

  async up(button = "left") {
    if (this.pressed) {
      await this.xInput(["mouseup", String(X_BUTTONS[button])]);
      this.pressed = this.pressed.filter((b) => b !== button);
      if (this.pressed.length === 0) this.pressed = null;
      return;
    }
    await this.actions().release().perform();
  }

  async click(x, y, { button = "left", count = 1 } = {}) {
    await this.move(x, y);
    if (button !== "left") {
      this.note("right and middle buttons", this.engine.lacks.buttons);
      await this.calibrate();
      await this.xInput(["mousemove", ...this.screen(x, y)]);
      await this.xInput(["click", "--repeat", String(count), String(X_BUTTONS[button])]);
      return;
    }
    const actions = this.actions();
    for (let i = 0; i < count; i++) actions.press().release();
    await actions.perform();
  }

  // The X server's wheel: one click of button 4 (up) or 5 (down) a notch.
  async wheel(x, y, deltaY) {
    this.note("the wheel", this.engine.lacks.buttons);
    await this.move(x, y);
    await this.calibrate();
    await this.xInput(["mousemove", ...this.screen(x, y)]);
    await this.xInput(["click", "--repeat", String(Math.max(1, Math.round(Math.abs(deltaY) / 120))), deltaY < 0 ? "4" : "5"]);
  }

  // WebKitWebDriver sends touch actions as mouse events; a tap is sent as the press it becomes.
  tap(x, y) {
    return this.click(x, y);
  }

  // Fingers of their own it has not got: its touch is the one mouse (a tap is its click).
  touch() {
    throw new Error(this.engine.lacks.fingers);
  }

  // A chord is the X server's: its buttons all pressed there, so that each release matches its
  // own press (a left press through WebDriver would be unknown to the X server).
  async chord(steps) {
    this.note("right and middle buttons", this.engine.lacks.buttons);
    await this.calibrate();
    await this.xInput(["mousemove", ...this.screen(...(this.last ?? [0, 0]))]);
    for (const [kind, a, b] of steps) {
      if (kind === "move") {
        for (let i = 1; i <= 3; i++) {
          const [fx, fy] = this.last;
          await this.xInput(["mousemove", ...this.screen(fx + ((a - fx) * i) / 3, fy + ((b - fy) * i) / 3)]);
        }
        this.last = [a, b];
      } else await this.xInput([kind === "down" ? "mousedown" : "mouseup", String(X_BUTTONS[a])]);
    }
  }

  // The window resized so that its page is the size asked; it cannot be narrower than 447 px.
  async setViewport({ width, height }) {
    await this.engine.resize(width, height);
  }

  inject(source) {
    return this.driver.executeScript(source);
  }

  emulateMedia() {
    throw new Error(this.engine.lacks.media);
  }

  // The whole window's picture: WebKitWebDriver's element screenshots lose their top rows.
  screenshot() {
    return this.driver.takeScreenshot();
  }

  async press(...names) {
    for (const name of names) {
      const parts = name.split("+").map((part) => KEYS[part] ?? part);
      const key = parts.pop();
      const actions = this.actions();
      for (const modifier of parts) actions.keyDown(modifier);
      actions.keyDown(key).keyUp(key);
      for (const modifier of parts.reverse()) actions.keyUp(modifier);
      await actions.perform();
    }
  }

  // Capitals are typed with Shift held, as a keyboard types them: WebKitWebDriver types a capital
  // sent alone in lower case.
  async type(text) {
    const actions = this.actions();
    for (const c of text) {
      if (c !== c.toLowerCase()) actions.keyDown(Key.SHIFT).keyDown(c.toLowerCase()).keyUp(c.toLowerCase()).keyUp(Key.SHIFT);
      else actions.keyDown(c).keyUp(c);
    }
    await actions.perform();
  }

  // A real paste: the text offered on the X clipboard, then Ctrl+V; the paste event comes once
  // the browser has fetched the text from the clipboard's owner.
  async paste(text) {
    this.note("pastes", this.engine.lacks.paste);
    const clip = spawn("xclip", ["-selection", "clipboard", "-i"], { env: { ...process.env, DISPLAY: this.engine.display }, stdio: ["pipe", "ignore", "ignore"] });
    try {
      await new Promise((resolve, reject) => {
        clip.once("error", reject);
        clip.stdin.end(text, resolve);
      });
      await sleep(100);
      await this.evaluate(() => {
        window.__pasted = false;
        addEventListener("paste", () => setTimeout(() => (window.__pasted = true)), { once: true, capture: true });
      });
      await this.press("Control+KeyV");
      await this.waitFor(() => window.__pasted, 5000);
    } finally {
      clip.kill();
    }
  }

  // MiniBrowser shows one page at a time: another page is opened in a second window.
  async visitOtherTab() {
    const here = await this.driver.getWindowHandle();
    await this.driver.switchTo().newWindow("window");
    await this.driver.close();
    await this.driver.switchTo().window(here);
  }

  // Where the page's (0, 0) is on the X screen: the X pointer is moved onto the window and the
  // page reports where the move arrived.
  async calibrate() {
    if (this.offset) return;
    await this.evaluate(() => {
      window.__xMove = null;
      addEventListener("mousemove", (e) => (window.__xMove = [e.screenX - e.clientX, e.screenY - e.clientY]), { once: true, capture: true });
    });
    for (const [sx, sy] of [[400, 300], [420, 320]]) {
      this.xInput(["mousemove", String(sx), String(sy)]);
      const offset = await this.waitFor(() => window.__xMove, 1000).catch(() => null);
      if (offset) {
        this.offset = offset;
        return;
      }
    }
    throw new Error("the X pointer's moves do not reach the page");
  }

  screen(x, y) {
    return [String(Math.round(x + this.offset[0])), String(Math.round(y + this.offset[1]))];
  }

  xInput(args) {
    execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: this.engine.display } });
  }

  // The window stays open for the next session; a page process that died under this one fails it.
  async close() {
    const death = this.engine.webkit.died(this.deathsBefore);
    if (death) throw new Error(`WebKit's web process died during the session: ${death}`);
  }

  // Says once per run which input a row is played with instead of the driver's own.
  note(what, reason) {
    if (this.engine.noted.has(what)) return;
    this.engine.noted.add(what);
    console.log(`# webkit: ${what}: ${reason}`);
  }
}

class WebDriverEngine {
  constructor(webkit) {
    this.kind = "webkit";
    this.protocol = "W3C WebDriver";
    this.driver = webkit.driver;
    this.display = webkit.display;
    this.webkit = webkit;
    this.chrome = null; // the window's height above the page, and its width beside it
    this.fieldLimit = 524288; // the most characters WebKit's text fields hold, as in Safari
    this.lacks = {
      scale: "W3C WebDriver has no call that sets the device pixel ratio (DevTools' Emulation.setDeviceMetricsOverride); the row runs at 1x",
      narrow: "MiniBrowser's window is at least 447 px wide; the narrow screen is 447 px",
      tap: "WebKitWebDriver sends touch actions as mouse events; the tap is sent as the left press and release it becomes",
      nul: "the X clipboard gives WebKitGTK a pasted text only up to its first U+0000, and no WebDriver key types U+0000; the row is skipped",
      buttons: "a right or middle button sent through WebDriver comes back up as the left one, with no pointerup, and stops the session's pointer; those presses, and the wheel, go through the X server (xdotool)",
      paste: "W3C WebDriver has no call that puts text on the clipboard; the X clipboard (xclip) holds it and Ctrl+V pastes it",
      fieldLimit: "WebKit's text fields hold at most 524,288 characters and cut a longer paste there (as Safari does), so the long pastes are 524,288 characters",
      touchScreen: "W3C WebDriver has no call that emulates a touch screen, so (pointer: coarse) never holds; the touch screen is measured as a mouse screen of its size",
      fingers: "WebKitWebDriver sends touch actions as one mouse, and the X server (Xvfb, XTest) has one core pointer and no touch device: no two fingers can be down at once; the row is skipped",
      touchCancel: "WebKitWebDriver's touch actions are mouse events, which have no cancel, and the X server has no touch device; the row is skipped",
      media: "W3C WebDriver has no call that emulates forced colours (DevTools' Emulation.setEmulatedMedia); the row is skipped",
      beforeLoad: "W3C WebDriver has no call that runs a script before the page's own (BiDi's script.addPreloadScript); a copy of the page runs it first, in a script placed before the page's policy",
      burst: "WebKitGTK's web process dies now and then (heap corruption, a failed assertion) when clicks that repaint the canvas come as fast as WebDriver sends them (docs/webkit-click-storm.md); in a burst, each click waits for the page to draw the frame of the one before",
    };
    this.noted = new Set();
    this.copies = []; // folders of the page's copies with a script first, removed at the end
  }

  // The driver's answer to a session's command, or when the browser's page process has died since
  // the session began (the driver then fails with an empty error), a failure that says so.
  async guard(session, command) {
    try {
      return await command;
    } catch (error) {
      const death = this.webkit.died(session.deathsBefore);
      if (death) throw new Error(`WebKit's web process died: ${death}; the driver said: ${error.message || error.name}`);
      throw error;
    }
  }

  // One window, reused: the page is opened afresh in it for every session. Once a web process has
  // died the driver's session is gone with it, and every later opening fails saying why.
  async open(url, options = {}) {
    try {
      return await this.openPage(url, options);
    } catch (error) {
      const death = this.webkit.died();
      if (death) throw new Error(`WebKit's web process died earlier in this run, and WebDriver's session with it: ${death}; the driver said: ${error.message || error.name}`);
      throw error;
    }
  }

  async openPage(url, { viewport = DEFAULT_VIEWPORT, beforeLoad }) {
    await this.resize(viewport.width, viewport.height);
    await this.driver.get("about:blank");
    const session = new WebDriverSession(this);
    if (beforeLoad) {
      session.note("scripts before the page's", this.lacks.beforeLoad);
      url = this.withScriptFirst(url, beforeLoad);
    }
    await this.driver.get(url);
    return session;
  }

  // A copy of the page at a file: URL with fn run first, before the policy (which then governs
  // only the page's own scripts, as it does unaltered).
  withScriptFirst(url, fn) {
    const html = readFileSync(fileURLToPath(url), "utf8");
    const charset = '<meta charset="utf-8">';
    if (!html.includes(charset)) throw new Error(`the page has no ${charset} to put a script after`);
    const dir = mkdtempSync(join(tmpdir(), "wendrel-webkit-"));
    this.copies.push(dir);
    const copy = join(dir, basename(fileURLToPath(url)));
    writeFileSync(copy, html.replace(charset, `${charset}\n<script>(${fn.toString()})();</script>`));
    return pathToFileURL(copy).href;
  }

  async resize(width, height) {
    this.chrome ??= await this.measureChrome();
    await this.driver.manage().window().setRect({ x: 0, y: 0, width: Math.max(width, 447) + this.chrome[0], height: height + this.chrome[1] });
  }

  async measureChrome() {
    await this.driver.manage().window().setRect({ x: 0, y: 0, width: 800, height: 700 });
    const [w, h] = await this.driver.executeScript("return [innerWidth, innerHeight]");
    return [800 - w, 700 - h];
  }

  async close() {
    await this.webkit.close();
    for (const dir of this.copies) rmSync(dir, { recursive: true, force: true });
  }
}

// The engine named by WENDREL_BROWSER (chromium, firefox or webkit).
export async function launchEngine(kind = browserKind()) {
  if (kind === "webkit") return new WebDriverEngine(await launchWebKit());
  if (kind === "chromium" || kind === "firefox") return new PuppeteerEngine(kind, await launchBrowser());
  throw new Error(`no driver for the browser ${kind}; the engines are ${ENGINES.join(", ")}`);
}

// A puppeteer browser launched by a test file of its own, used as an engine.
export function engineOf(browser, kind = browserKind()) {
  return new PuppeteerEngine(kind, browser);
}
