// The small interface the browser scenarios play through, one implementation per protocol.
//
// An engine opens sessions; a session is one page of the game with the player's inputs: the
// pointer (move, press, release, click, wheel), a tap, keys, typed and pasted text, and scripts
// run in the page to read what it shows. Coordinates are the page's CSS pixels. Chromium is
// driven over the DevTools protocol and Firefox over WebDriver BiDi, both by puppeteer-core;
// WebKit over W3C WebDriver by selenium-webdriver. Where an engine's driver lacks an input,
// `lacks` names the missing call and the nearest input the session uses instead.
import { execFileSync, spawn } from "node:child_process";
import { createRequire } from "node:module";

import { browserKind, launchBrowser } from "../../scripts/lib/browser.mjs";
import { launchWebKit } from "../../scripts/lib/webkit.mjs";

const require = createRequire(import.meta.url);
const { Key, Origin } = require("selenium-webdriver");

export const ENGINES = ["chromium", "firefox", "webkit"];
export const DEFAULT_VIEWPORT = { width: 800, height: 700 };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls fn in the page until it returns a true value, which is returned.
async function waitIn(session, fn, timeout, args) {
  const deadline = performance.now() + timeout;
  for (;;) {
    const value = await session.evaluate(fn, ...args);
    if (value) return value;
    if (performance.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${fn.toString().slice(0, 120)}`);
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
  }

  // The function runs as it would in puppeteer: its arguments passed in, its promise awaited.
  async evaluate(fn, ...args) {
    const result = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${fn.toString()}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
         .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e && e.stack || e) }));`,
      ...args,
    );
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

  actions() {
    return this.driver.actions({ async: true });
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

  async close() {}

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
    this.lacks = {
      beforeLoad: "W3C WebDriver has no call that runs a script before the page's own (BiDi's script.addPreloadScript); the row is skipped",
      scale: "W3C WebDriver has no call that sets the device pixel ratio (DevTools' Emulation.setDeviceMetricsOverride); the row runs at 1x",
      narrow: "MiniBrowser's window is at least 447 px wide; the narrow screen is 447 px",
      tap: "WebKitWebDriver sends touch actions as mouse events; the tap is sent as the left press and release it becomes",
      nul: "the X clipboard gives WebKitGTK a pasted text only up to its first U+0000, and no WebDriver key types U+0000; the row is skipped",
      buttons: "a right or middle button sent through WebDriver comes back up as the left one, with no pointerup, and stops the session's pointer; those presses, and the wheel, go through the X server (xdotool)",
      paste: "W3C WebDriver has no call that puts text on the clipboard; the X clipboard (xclip) holds it and Ctrl+V pastes it",
    };
    this.noted = new Set();
  }

  // One window, reused: the page is opened afresh in it for every session.
  async open(url, { viewport = DEFAULT_VIEWPORT, beforeLoad } = {}) {
    if (beforeLoad) throw new Error(this.lacks.beforeLoad);
    const width = Math.max(viewport.width, 447);
    this.chrome ??= await this.measureChrome();
    await this.driver.manage().window().setRect({ x: 0, y: 0, width: width + this.chrome[0], height: viewport.height + this.chrome[1] });
    await this.driver.get("about:blank");
    const session = new WebDriverSession(this);
    await this.driver.get(url);
    return session;
  }

  async measureChrome() {
    await this.driver.manage().window().setRect({ x: 0, y: 0, width: 800, height: 700 });
    const [w, h] = await this.driver.executeScript("return [innerWidth, innerHeight]");
    return [800 - w, 700 - h];
  }

  close() {
    return this.webkit.close();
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
