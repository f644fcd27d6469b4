// What the browser scenarios share: the browser, the page under test, render-board's pictures.
//
// The page is driven through the browser's own input (mouse, touch, keys) by one of the drivers in
// tools/web/drivers.mjs, and its canvas is read back with getImageData and compared pixel for
// pixel with render-board's picture of the game. tools/web/build-paths.mjs says where they are.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { PNG } from "pngjs";
import { browserKind, launchBrowser } from "../../tools/web/browser.mjs";
import { pagePath, renderBoardPath } from "../../tools/web/build-paths.mjs";
import { engineOf, launchEngine } from "../../tools/web/drivers.mjs";

export { browserKind, launchBrowser, launchEngine, pagePath };

// The tables and facts every end-to-end suite shares (see its "about" lines).
export const SCENARIOS = JSON.parse(readFileSync(new URL("../scenarios.json", import.meta.url), "utf8"));
const constants = SCENARIOS.constants;
export const TILE = constants.tile;
export const [CANVAS_WIDTH, CANVAS_HEIGHT] = constants.canvas;
export const BOARD_HEIGHT = constants.board_height;
export const START_SEED = constants.start_seed;
export const NEXT_SEED = constants.next_seed;

export const titleFor = (seedHex) => `${constants.game_title} seed:$${seedHex}`;
// The canvas pixel a click on square (column, row) lands on.
export const centre = (column, row) => [column * TILE + Math.floor(TILE / 2), row * TILE + Math.floor(TILE / 2)];
export const MARKER = centre(...constants.marker);

// The rows of one of the shared tables that the page can play.
export const scenarioRows = (table) => SCENARIOS[table].filter((row) => (row.only ?? ["web"]).includes("web"));

// A seed answer of the shared table as text: null keeps the default, a repeat is spelt out.
export const answerText = (answer) =>
  answer !== null && typeof answer === "object" ? answer.repeat.repeat(answer.times) + answer.then : answer;


// ---------------------------------------------------------------------------------------------
// render-board

const renders = new Map();
let renderDir = null;

function runRenderBoard(args) {
  const result = spawnSync(renderBoardPath(), args, { encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`render-board ${args.join(" ")} failed: ${result.stderr}`);
  return result.stdout;
}

// { rgb, title, boxes } of the game after entering seed (if any) and making the clicks.
export function render({ seed = null, clicks = [], solve = false } = {}) {
  const key = JSON.stringify([seed, clicks, solve]);
  if (renders.has(key)) return renders.get(key);
  renderDir ??= mkdtempSync(join(tmpdir(), "wendrel-web-"));
  const out = join(renderDir, `render-${renders.size}.png`);
  const clicksFile = join(renderDir, `render-${renders.size}.clicks`);
  writeFileSync(clicksFile, clicks.map(([x, y]) => `${x},${y}\n`).join(""));
  const args = [...(seed ? [seed] : []), ...(solve ? ["--solve"] : []), "--clicks-file", clicksFile, "-o", out];
  const stdout = runRenderBoard(args);
  let title = null;
  const boxes = [];
  for (const line of stdout.split("\n")) {
    const [kind, ...rest] = line.split(" ");
    if (kind === "title") title = rest.join(" ");
    else if (kind === "box") boxes.push(rest.join(" "));
  }
  const result = { rgb: readPngRgb(out), title, boxes };
  renders.set(key, result);
  return result;
}

export function solution(seed = null) {
  const stdout = runRenderBoard([...(seed ? [seed] : []), "--print-solution"]);
  return stdout.split(/\s+/).filter(Boolean).map((pair) => pair.split(",").map(Number));
}

// The page's About box: render-board's game name, version and description, and the last line
// naming what the browser build runs on.
export const WEB_PLATFORM_LINE = "Built on libpng and zlib, with WebAssembly in the browser.";
export function aboutLines() {
  const line = runRenderBoard(["--about"]).split("\n").find((l) => l.startsWith("box About: "));
  const lines = line.slice("box About: ".length).split("|");
  return [...lines.slice(0, -1), WEB_PLATFORM_LINE];
}

// A PNG's pixels as { width, height, rgb } with three bytes a pixel.
export function readPngRgb(path) {
  const png = PNG.sync.read(readFileSync(path));
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let i = 0, j = 0; i < png.data.length; i += 4, j += 3) {
    rgb[j] = png.data[i];
    rgb[j + 1] = png.data[i + 1];
    rgb[j + 2] = png.data[i + 2];
  }
  return { width: png.width, height: png.height, rgb };
}

export function writePngRgb(path, { width, height, rgb }) {
  const png = new PNG({ width, height });
  for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3) {
    png.data[i] = rgb[j];
    png.data[i + 1] = rgb[j + 1];
    png.data[i + 2] = rgb[j + 2];
    png.data[i + 3] = 255;
  }
  writeFileSync(path, PNG.sync.write(png));
}

// ---------------------------------------------------------------------------------------------
// The game in a page

// The game in one session of an engine (drivers.mjs). With Chromium and Firefox, `page` and
// `context` are puppeteer's, for the checks that only those drivers can make.
export class Game {
  // new Game(session), or new Game(browser, page, context) for a puppeteer page already open.
  constructor(session, page = null, context = null) {
    if (page) session = engineOf(session).adopt(context, page);
    this.session = session;
    this.engine = session.engine;
    this.page = session.page ?? null;
    this.context = session.context ?? null;
    this.errors = session.errors;
  }

  // A fresh page showing the game at url (the built page by default). The first argument is an
  // engine from launchEngine, or a puppeteer browser.
  static async open(engine, { url = pathToFileURL(pagePath()).href, viewport, beforeLoad } = {}) {
    if (typeof engine.open !== "function") engine = engineOf(engine);
    const shape = viewport && { ...viewport, touch: viewport.touch ?? viewport.hasTouch ?? false };
    return new Game(await engine.open(url, { viewport: shape, beforeLoad }));
  }

  close() {
    return this.session.close();
  }

  evaluate(fn, ...args) {
    return this.session.evaluate(fn, ...args);
  }

  waitFor(fn, timeout, ...args) {
    return this.session.waitFor(fn, timeout, ...args);
  }

  reload() {
    return this.session.reload();
  }

  // Every address the page asked for, but its own and data: ones.
  async requests() {
    const page = new URL(await this.session.url()).href;
    const asked = this.session.requests ?? (await this.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name)));
    return asked.filter((url) => url !== page && !url.startsWith("data:"));
  }

  // Resolves once the game has taken and handled everything sent so far.
  async idle() {
    await this.evaluate(() => window.wendrel.whenIdle());
  }

  async started() {
    await this.waitFor(() => window.wendrel && window.wendrel.state !== "starting" && window.wendrel.paints > 0, 10000);
    await this.idle();
  }

  status() {
    return this.evaluate(() => {
      const { state, exitCode, paints, runs } = window.wendrel;
      return { state, exitCode, paints, runs };
    });
  }

  title() {
    return this.evaluate(() => ({ document: document.title, caption: document.getElementById("caption-text").textContent }));
  }

  // The canvas's pixels, read back with getImageData, as three bytes a pixel.
  async canvas() {
    const text = await this.evaluate(() => {
      const canvas = document.getElementById("canvas");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      const rgb = new Uint8Array((data.length / 4) * 3);
      for (let i = 0, j = 0; i < data.length; i += 4, j += 3) {
        rgb[j] = data[i];
        rgb[j + 1] = data[i + 1];
        rgb[j + 2] = data[i + 2];
      }
      let binary = "";
      for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
      return btoa(binary);
    });
    return { width: CANVAS_WIDTH, height: CANVAS_HEIGHT, rgb: Buffer.from(text, "base64") };
  }

  // Null when the canvas shows exactly the expected picture, else what differs.
  async mismatch(expected) {
    const actual = await this.canvas();
    if (actual.rgb.length !== expected.rgb.length) return `the canvas has ${actual.rgb.length / 3} pixels, expected ${expected.rgb.length / 3}`;
    let count = 0;
    let first = -1;
    for (let i = 0; i < actual.rgb.length; i += 3) {
      if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] || actual.rgb[i + 2] !== expected.rgb[i + 2]) {
        if (first < 0) first = i / 3;
        count++;
      }
    }
    if (count === 0) return null;
    const dir = mkdtempSync(join(tmpdir(), "wendrel-web-mismatch-"));
    writePngRgb(join(dir, "actual.png"), actual);
    writePngRgb(join(dir, "expected.png"), expected);
    return `${count} pixels differ, the first at (${first % CANVAS_WIDTH}, ${Math.floor(first / CANVAS_WIDTH)}); see ${dir}`;
  }

  // Fails unless the canvas shows render-board's picture of seed after the clicks.
  async expect(what, options = {}) {
    await this.idle();
    const problem = await this.mismatch(render(options).rgb);
    if (problem) throw new Error(`${what}: ${problem}`);
  }

  // The page position of canvas pixel (x, y), through whatever scale the page shows it at: the
  // middle of the screen area that shows the pixel, never its corner, which is on the edge of
  // the pixels beside it (a tap on the top row's corner is as near the menu title above, and
  // the browser's adjustment of a tap's place may move it there).
  async point(x, y) {
    const box = await this.rect("#canvas");
    return [
      this.within(box.x + (x * box.width) / CANVAS_WIDTH, box.width / CANVAS_WIDTH),
      this.within(box.y + (y * box.height) / CANVAS_HEIGHT, box.height / CANVAS_HEIGHT),
    ];
  }

  // A page position on the screen area [start, start + size) that shows one canvas pixel: its
  // middle, or where the driver sends whole pixels only (WebDriver BiDi and W3C WebDriver), the
  // whole pixel nearest the middle inside it, or when there is none (a scale below 1) the one
  // just before the middle, which shows a neighbour on the same square for the pixels clicked.
  within(start, size) {
    const middle = start + size / 2;
    if (this.engine?.kind === "chromium") return middle;
    const first = Math.ceil(start + 1e-6), last = Math.ceil(start + size - 1e-6) - 1;
    if (first <= last) return Math.min(Math.max(Math.round(middle), first), last);
    return Math.floor(middle);
  }

  async click(x, y, options = {}) {
    const [px, py] = await this.point(x, y);
    await this.session.click(px, py, options);
  }

  async tap(x, y) {
    const [px, py] = await this.point(x, y);
    await this.session.tap(px, py);
  }

  // Press at one page position, release at another.
  async drag([fromX, fromY], [toX, toY], button = "left") {
    await this.session.move(fromX, fromY);
    await this.session.down(button);
    await this.session.move(toX, toY, 4);
    await this.session.up(button);
  }

  // The pointer moved to a page position, and a wheel turned there.
  move(x, y) {
    return this.session.move(x, y);
  }

  wheel(x, y, deltaY) {
    return this.session.wheel(x, y, deltaY);
  }

  // Clicks in a row, as fast as the driver sends them; where the engine cannot take that
  // (lacks.burst), one a frame: each after the page has run the next frame's callbacks.
  async clicks(points) {
    const paced = this.engine.lacks?.burst;
    if (paced) this.session.note("bursts of clicks", paced);
    for (const [x, y] of points) {
      await this.click(x, y);
      if (paced) await this.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    }
  }

  // Keys by their DOM names; "Control+KeyC" is a chord.
  async keys(...names) {
    await this.session.press(...names);
  }

  type(text) {
    return this.session.type(text);
  }

  paste(text) {
    return this.session.paste(text);
  }

  // Page rectangle of the element matching selector.
  rect(selector) {
    return this.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    }, selector);
  }

  async clickElement(selector) {
    const r = await this.rect(selector);
    await this.session.click(r.x + r.width / 2, r.y + r.height / 2);
  }

  // Opens a menu by clicking its title, then chooses the item by its text.
  async choose(title, item) {
    await this.clickElement(`#menubar > .menu-title:nth-child(${title === "Game" ? 1 : 2}) > button`);
    const r = await this.waitFor((text) => {
      const found = [...document.querySelectorAll('#menubar [role="menu"]:not([hidden]) [role="menuitem"]')].find((b) => b.textContent === text);
      const box = found?.getBoundingClientRect();
      return box && box.width > 0 && { x: box.left, y: box.top, width: box.width, height: box.height };
    }, 3000, item);
    await this.session.click(r.x + r.width / 2, r.y + r.height / 2);
  }

  // The open modal box: { id, caption, text } or null.
  openBox() {
    return this.evaluate(() => {
      const dialog = document.querySelector("dialog[open]");
      if (!dialog) return null;
      return {
        id: dialog.id,
        caption: dialog.querySelector(".caption-text").textContent,
        text: dialog.id === "message-box" ? document.getElementById("message-text").innerText : null,
        focus: document.activeElement?.id || null,
      };
    });
  }

  async waitBox(id, timeout = 5000) {
    await this.waitFor((i) => !!document.querySelector(`dialog[open]#${i}`), timeout, id);
    return this.openBox();
  }

  async waitNoBox(timeout = 5000) {
    await this.waitFor(() => !document.querySelector("dialog[open]"), timeout);
    await this.idle();
  }

  // Answers the seed dialog: replaces the default text (null: keeps it) and presses Enter. The
  // text is typed key by key, or pasted from the clipboard with Ctrl+V, as the player does.
  async answerSeed(text, { how = "type" } = {}) {
    await this.waitBox("seed-dialog");
    if (text !== null) {
      await this.evaluate(() => document.getElementById("seed-field").select());
      if (how === "paste") await this.paste(text);
      else await this.type(text);
    }
    await this.keys("Enter");
  }
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// ---------------------------------------------------------------------------------------------
// Touch, layout and accessibility, for the phone and tablet scenarios

// Fingers on the canvas: steps of ["down", finger, x, y], ["move", finger, x, y], ["up", finger]
// and ["cancel"], positions in canvas pixels (drivers.mjs says how each engine sends them).
export async function fingers(game, steps) {
  const onPage = [];
  for (const [kind, finger, x, y] of steps) {
    onPage.push(kind === "down" || kind === "move" ? [kind, finger, ...(await game.point(x, y))] : [kind, finger]);
  }
  await game.session.touch(onPage);
}

// A tap at a page position, as one finger: in Chromium a DevTools touch of its own.
export async function tapAt(game, x, y) {
  if (game.engine.kind !== "chromium") return game.session.tap(x, y);
  await game.session.touch([["down", 1, x, y], ["up", 1]]);
}

// The page rectangles of everything a player sees or touches, with the screen's size.
export function layoutOf(game) {
  return game.evaluate(() => {
    const rect = (element) => {
      const r = element.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
    };
    const shown = (element) => element.checkVisibility() && element.getBoundingClientRect().width > 0;
    const controls = [...document.querySelectorAll("button, input, [role='menuitem']")].filter(shown).map((element) => ({
      name: element.id || element.textContent.trim() || element.getAttribute("aria-label"),
      fontSize: parseFloat(getComputedStyle(element).fontSize),
      ...rect(element),
    }));
    const canvas = document.getElementById("canvas");
    const dialog = document.querySelector("dialog[open]");
    const menu = document.querySelector('#menubar [role="menu"]:not([hidden])');
    return {
      screen: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
      scroll: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
      ratio: window.devicePixelRatio,
      coarse: matchMedia("(pointer: coarse)").matches,
      window: rect(document.getElementById("window")),
      canvas: { ...rect(canvas), rendering: getComputedStyle(canvas).imageRendering },
      box: dialog && rect(dialog),
      menu: menu && rect(menu),
      controls,
    };
  });
}

// The WCAG 2.2 A and AA violations axe-core finds on the page as it is now.
const axeSource = readFileSync(new URL("../../node_modules/axe-core/axe.min.js", import.meta.url), "utf8");
export async function accessibilityViolations(game) {
  if (!(await game.evaluate(() => typeof window.axe === "object"))) await game.session.inject(axeSource);
  return game.evaluate(async () => {
    const tags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa"];
    const result = await window.axe.run(document, { runOnly: { type: "tag", values: tags }, resultTypes: ["violations"] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
}

// Pastes text over the seed field's whole text, as the player does: the text goes on the
// clipboard, then Ctrl+V (drivers.mjs says how each engine fills the clipboard).
export async function pasteIntoSeedField(game, text) {
  await game.evaluate(() => document.getElementById("seed-field").select());
  await game.paste(text);
}
