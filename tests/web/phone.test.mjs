// The browser game on phones, tablets and keyboards: fit, touch, chorded buttons, long pastes.
//
// Run by tests/web/run after game.test.mjs. Every screen is measured against its viewport and
// checked with axe-core; taps, two thumbs and chorded mouse buttons go through the browser's own
// input, and the canvas is compared with render-board's picture afterwards. Every engine plays
// it through its driver (drivers.mjs); where one cannot show a screen or send an input, it plays
// the nearest and prints why, or skips the row with the reason printed.
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { PNG } from "pngjs";

import {
  CANVAS_HEIGHT, CANVAS_WIDTH, Game, MARKER, START_SEED, WEB_PLATFORM_LINE, accessibilityViolations, browserKind,
  centre, check, fingers, launchEngine, layoutOf, pagePath, pasteIntoSeedField, render, solution, tapAt, titleFor,
} from "./harness.mjs";
import { renderBoardPath, versionBeside } from "../../tools/web/build-paths.mjs";

// What an engine's driver cannot do is in its `lacks` (drivers.mjs), printed where a row meets it.
const everywhere = {};

// The screens the page must fit: phones and tablets with touch, desktops with a mouse, and a
// desktop browser zoomed to 200 % (half the CSS pixels, twice the device pixels each).
const SCREENS = [
  { name: "phone 320 × 568", width: 320, height: 568, deviceScaleFactor: 3, touch: true },
  { name: "phone 390 × 844", width: 390, height: 844, deviceScaleFactor: 3, touch: true },
  { name: "phone 844 × 390", width: 844, height: 390, deviceScaleFactor: 3, touch: true },
  { name: "tablet 768 × 1024", width: 768, height: 1024, deviceScaleFactor: 2, touch: true },
  { name: "tablet 1024 × 768", width: 1024, height: 768, deviceScaleFactor: 2, touch: true },
  { name: "desktop 1280 × 800", width: 1280, height: 800, deviceScaleFactor: 1 },
  { name: "desktop 1280 × 800 at 200 %", width: 640, height: 400, deviceScaleFactor: 2 },
];
const viewportOf = ({ width, height, deviceScaleFactor, touch }) =>
  ({ width, height, deviceScaleFactor, hasTouch: !!touch, isMobile: !!touch });

let engine;
before(async () => {
  engine = await launchEngine();
});
after(async () => {
  await engine?.close();
});

// Where the engine's driver lacks an input or a setting: the reason, printed once a run.
const printed = new Set();
function lacking(what, reason) {
  if (printed.has(what)) return;
  printed.add(what);
  console.log(`# ${browserKind()}: ${what}: ${reason}`);
}

// Skips test t, saying why, where the engine lacks what it needs.
function skipWithout(t, what, need) {
  if (!engine.lacks[need]) return false;
  lacking(what, engine.lacks[need]);
  t.skip(engine.lacks[need]);
  return true;
}

// The screen as the engine can show it: without touch emulation as a mouse screen of its size,
// without a device pixel ratio at 1, and no narrower than the engine's window can be.
function asPlayed(screen) {
  const played = { ...screen };
  if (screen.touch && engine.lacks.touchScreen) {
    lacking("touch screens", engine.lacks.touchScreen);
    played.touch = false;
  }
  if (screen.deviceScaleFactor !== 1 && engine.lacks.scale) {
    lacking("dense screens", engine.lacks.scale);
    played.deviceScaleFactor = 1;
  }
  if (screen.width < 447 && engine.lacks.narrow) {
    lacking("narrow screens", engine.lacks.narrow);
    played.width = 447;
  }
  return played;
}

async function startGame(options) {
  const game = await Game.open(engine, options);
  await game.started();
  return game;
}

async function finish(game) {
  check(game.errors.length === 0, `the page reported errors: ${game.errors.join("; ")}`);
  await game.close();
}

const inside = (r, screen, slack = 0.5) =>
  r.x >= -slack && r.y >= -slack && r.right <= screen.width + slack && r.bottom <= screen.height + slack;
const show = (r) => `${r.width.toFixed(1)} × ${r.height.toFixed(1)} at (${r.x.toFixed(1)}, ${r.y.toFixed(1)})`;

async function centreOf(game, selector) {
  const r = await game.rect(selector);
  return [r.x + r.width / 2, r.y + r.height / 2];
}

// Presses a control as the screen's player would: a tap on a touch screen, else a click.
async function press(game, screen, selector) {
  const [x, y] = await centreOf(game, selector);
  if (screen.touch) await tapAt(game, x, y);
  else await game.session.click(x, y);
}

async function openMenu(game, screen, index) {
  await press(game, screen, `#menubar > .menu-title:nth-child(${index}) > button`);
  await game.waitFor(() => !!document.querySelector('#menubar [role="menu"]:not([hidden])'), 3000);
}

async function pressItem(game, screen, text) {
  const index = await game.evaluate(
    (t) => [...document.querySelectorAll('#menubar [role="menu"]:not([hidden]) [role="menuitem"]')].findIndex((b) => b.textContent === t),
    text,
  );
  check(index >= 0, `no menu item ${text} is shown`);
  await press(game, screen, `#menubar [role="menu"]:not([hidden]) > button:nth-of-type(${index + 1})`);
}

// Everything shown fits the screen; on a touch screen every control is 24 × 24 CSS px or more
// and the menus' text at least 14 px.
let smallest = null; // the smallest control seen on a touch screen, for the log

function checkFits(what, layout, screen) {
  check(layout.scroll.width <= layout.screen.width && layout.scroll.height <= layout.screen.height,
    `${what}: the page scrolls (${layout.scroll.width} × ${layout.scroll.height})`);
  check(inside(layout.window, layout.screen), `${what}: the window is ${show(layout.window)}`);
  if (layout.box) check(inside(layout.box, layout.screen), `${what}: the box is ${show(layout.box)}`);
  if (layout.menu) check(inside(layout.menu, layout.screen), `${what}: the menu is ${show(layout.menu)}`);
  for (const control of layout.controls) {
    check(inside(control, layout.screen), `${what}: ${control.name} is ${show(control)}`);
    if (!screen.touch) continue;
    if (!smallest || Math.min(control.width, control.height) < Math.min(smallest.width, smallest.height)) smallest = { what, ...control };
    check(control.width >= 24 && control.height >= 24, `${what}: ${control.name} is only ${show(control)}`);
    if (control.name !== "OK" && !/^(seed-|message-|reload|play-again)/.test(control.name)) {
      check(control.fontSize >= 14, `${what}: ${control.name}'s text is ${control.fontSize} px`);
    }
  }
}

async function checkAccessible(game, what) {
  const violations = await accessibilityViolations(game);
  check(violations.length === 0, `${what}: axe-core finds ${violations.join("; ")}`);
}

// The board takes the most room the screen leaves it: its scale is what fits, or a whole number
// of device pixels a game pixel at most a tenth below that. At a whole ratio its pixels are
// exact and its corner on a device pixel; at any other it is resampled smoothly.
function checkBoard(what, layout) {
  const { window: frame, canvas, screen, ratio } = layout;
  const roomWidth = screen.width - (frame.width - canvas.width);
  const roomHeight = screen.height - (frame.height - canvas.height);
  const fits = Math.min(1, roomWidth / CANVAS_WIDTH, roomHeight / CANVAS_HEIGHT);
  const scale = canvas.width / CANVAS_WIDTH;
  check(Math.abs(canvas.height / CANVAS_HEIGHT - scale) < 1e-3, `${what}: the board is stretched: ${show(canvas)}`);
  check(scale <= fits + 1e-6 && scale >= 0.9 * fits - 0.02, `${what}: the board's scale is ${scale.toFixed(3)}, ${fits.toFixed(3)} fits`);
  const device = scale * ratio;
  const whole = Math.abs(device - Math.round(device)) < 1e-3;
  if (whole) {
    check(canvas.rendering === "pixelated", `${what}: ${device} device px a game pixel, drawn ${canvas.rendering}`);
    const onPixel = (v) => Math.abs(v * ratio - Math.round(v * ratio)) < 0.01;
    check(onPixel(canvas.x) && onPixel(canvas.y), `${what}: the board's corner (${canvas.x}, ${canvas.y}) is between device pixels`);
  } else {
    check(canvas.rendering !== "pixelated", `${what}: ${device.toFixed(3)} device px a game pixel, drawn pixelated (stair-steps)`);
  }
  return device;
}

// The smallest text the player sees, in CSS pixels as drawn (a scaled box's text is smaller than
// its font size), and the seed field's; null where no field is shown.
let smallestText = null; // { size, what } over every screen, for the log

function textSizes(game) {
  return game.evaluate(() => {
    // The font size times every transform's scale on the way up.
    const drawn = (element) => {
      let scale = 1;
      for (let e = element; e; e = e.parentElement) {
        const transform = getComputedStyle(e).transform;
        if (transform && transform !== "none") scale *= Math.hypot(new DOMMatrix(transform).a, new DOMMatrix(transform).b);
      }
      return parseFloat(getComputedStyle(element).fontSize) * scale;
    };
    const open = document.querySelector("dialog[open]");
    const sizes = [];
    const walker = document.createTreeWalker(open ?? document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!node.textContent.trim() || element.closest("script, style, noscript, [hidden]") || !element.checkVisibility()) continue;
      sizes.push({ size: drawn(element), name: element.id || element.className || element.tagName, text: node.textContent.trim().slice(0, 20) });
    }
    const field = document.getElementById("seed-field");
    if (open?.contains(field)) sizes.push({ size: drawn(field), name: "seed-field", text: field.value });
    sizes.sort((a, b) => a.size - b.size);
    return { smallest: sizes[0] ?? null, field: open?.contains(field) ? drawn(field) : null };
  });
}

// No text under 12 CSS px anywhere, and on a touch screen none under 16 px in a field.
async function checkText(game, what, screen) {
  const { smallest, field } = await textSizes(game);
  if (!smallest) return;
  if (!smallestText || smallest.size < smallestText.size) smallestText = { ...smallest, what };
  check(smallest.size >= 12 - 1e-3, `${what}: ${smallest.name} ("${smallest.text}") is drawn at ${smallest.size.toFixed(2)} px`);
  if (screen.touch && field !== null) check(field >= 16 - 1e-3, `${what}: the seed field's text is ${field.toFixed(2)} px on a touch screen`);
}

// Every target at least 24 × 24 CSS px, or one whose 24-px circle about its middle meets no other
// target and no other such circle (WCAG 2.2's 2.5.8 and its spacing exception). The targets are
// the open box's controls, or else the window's and the board.
function targetsOf(game) {
  return game.evaluate(() => {
    const open = document.querySelector("dialog[open]");
    const scope = open ?? document.getElementById("window");
    const elements = [...scope.querySelectorAll("button, input, [role='menuitem'], canvas")]
      .filter((e) => e.checkVisibility() && !e.closest("[inert]") && e.getBoundingClientRect().width > 0);
    return [...new Set(elements)].map((e) => {
      const r = e.getBoundingClientRect();
      return { name: e.id || e.textContent.trim() || e.getAttribute("aria-label"), x: r.left, y: r.top, width: r.width, height: r.height };
    });
  });
}

async function checkTargets(game, what) {
  const targets = await targetsOf(game);
  const small = targets.filter((t) => t.width < 24 - 1e-3 || t.height < 24 - 1e-3);
  const middle = (t) => [t.x + t.width / 2, t.y + t.height / 2];
  const distance = ([px, py], t) => Math.hypot(Math.max(t.x - px, 0, px - t.x - t.width), Math.max(t.y - py, 0, py - t.y - t.height));
  for (const t of small) {
    for (const other of targets) {
      if (other === t) continue;
      const d = distance(middle(t), other);
      check(d >= 12 - 1e-3, `${what}: ${t.name} is ${show({ ...t, right: 0, bottom: 0 })}, and ${other.name} is ${d.toFixed(1)} px from its middle`);
      if (small.includes(other)) {
        const [a, b] = [middle(t), middle(other)];
        check(Math.hypot(a[0] - b[0], a[1] - b[1]) >= 24 - 1e-3, `${what}: the circles of ${t.name} and ${other.name} meet`);
      }
    }
  }
  return small;
}

// At a whole number of device pixels a game pixel, the screen shows render-board's picture
// scaled by that number, every device pixel of it, from the board's corner.
async function checkBoardPixels(game, what, layout, device) {
  if (Math.abs(device - Math.round(device)) > 1e-3) return;
  const factor = Math.round(device);
  const shot = PNG.sync.read(Buffer.from(await game.session.screenshot(), "base64"));
  const ratio = shot.width / layout.screen.width;
  check(Math.abs(ratio - layout.ratio) < 1e-3, `${what}: the screenshot is ${shot.width} wide at ${layout.ratio} device px`);
  const [left, top] = [Math.round(layout.canvas.x * ratio), Math.round(layout.canvas.y * ratio)];
  const { rgb } = render({}).rgb;
  let differ = 0;
  let first = null;
  for (let y = 0; y < CANVAS_HEIGHT * factor; y++) {
    for (let x = 0; x < CANVAS_WIDTH * factor; x++) {
      const at = ((top + y) * shot.width + left + x) * 4;
      const want = (Math.floor(y / factor) * CANVAS_WIDTH + Math.floor(x / factor)) * 3;
      if (shot.data[at] !== rgb[want] || shot.data[at + 1] !== rgb[want + 1] || shot.data[at + 2] !== rgb[want + 2]) {
        differ++;
        first ??= [x, y];
      }
    }
  }
  check(differ === 0, `${what}: ${differ} of the board's device pixels differ from render-board's picture scaled ${factor} times, the first at ${first}`);
}

// A keyboard over part of the screen, as a phone's browser shows it: either only the visual
// viewport shrinks (iOS Safari, Chrome on Android) or the page is resized. Run before the page's
// scripts: window.visualViewport then reports what setKeyboard says is left uncovered.
const emulatedKeyboard = () => {
  const seen = new EventTarget();
  let covered = 0;
  const root = () => document.documentElement;
  const values = {
    offsetLeft: () => 0, offsetTop: () => 0, pageLeft: () => window.scrollX, pageTop: () => window.scrollY, scale: () => 1,
    width: () => root().clientWidth, height: () => root().clientHeight * (1 - covered),
  };
  for (const [name, get] of Object.entries(values)) Object.defineProperty(seen, name, { get });
  Object.defineProperty(window, "visualViewport", { get: () => seen, configurable: true });
  window.setKeyboard = (fraction) => {
    covered = fraction;
    seen.dispatchEvent(new Event("resize"));
  };
};

describe(`the game on phones, tablets and keyboards in ${browserKind()}`, () => {
  test("every screen: the window, menus and boxes fit, touch targets, the board's scale, axe-core", everywhere, async () => {
    const solve = solution();
    for (const wanted of SCREENS) {
      const screen = asPlayed(wanted);
      const game = await startGame({ viewport: viewportOf(screen) });
      let layout = await layoutOf(game);
      check(layout.coarse === !!screen.touch, `${screen.name}: (pointer: coarse) is ${layout.coarse}`);
      checkFits(`${screen.name}, the board`, layout, screen);
      const device = checkBoard(screen.name, layout);
      if (screen.name === "phone 844 × 390" && screen.touch && screen.deviceScaleFactor === 3) check(Math.abs(device - 2) < 1e-3, `${screen.name}: ${device} device px a game pixel, not 2`);
      await checkBoardPixels(game, screen.name, layout, device);
      await checkAccessible(game, `${screen.name}, the board`);
      // Each step's text and, on a mouse screen, its targets.
      const measure = async (what) => {
        await checkText(game, `${screen.name}, ${what}`, screen);
        if (!screen.touch) await checkTargets(game, `${screen.name}, ${what}`);
      };
      await measure("the board");

      for (const [index, items] of [[1, ["Seed...", "Quit"]], [2, ["About..."]]]) {
        await openMenu(game, screen, index);
        layout = await layoutOf(game);
        checkFits(`${screen.name}, menu ${index}`, layout, screen);
        const shown = layout.controls.filter((c) => items.includes(c.name));
        check(shown.length === items.length, `${screen.name}: menu ${index} shows ${shown.map((c) => c.name)}`);
        if (shown.length === 2) check(shown[1].y >= shown[0].bottom, `${screen.name}: Quit overlaps Seed...`);
        await checkAccessible(game, `${screen.name}, menu ${index} open`);
        await measure(`menu ${index}`);
        if (index === 2) await pressItem(game, screen, "About...");
        else await game.keys("Escape");
      }
      check((await game.waitBox("message-box")).caption === "About", `${screen.name}: About... opened no About box`);
      layout = await layoutOf(game);
      checkFits(`${screen.name}, About`, layout, screen);
      await checkAccessible(game, `${screen.name}, About`);
      await measure("About");
      await press(game, screen, "#message-ok");
      await game.waitNoBox();

      await openMenu(game, screen, 1);
      await pressItem(game, screen, "Seed...");
      await game.waitBox("seed-dialog");
      layout = await layoutOf(game);
      checkFits(`${screen.name}, the seed dialog`, layout, screen);
      await checkAccessible(game, `${screen.name}, the seed dialog`);
      await measure("the seed dialog");
      await press(game, screen, "#seed-close");
      await game.waitNoBox();

      // Taps (or clicks) in the corners find their squares through the board's scale.
      const corners = [centre(15, 11), [1, 1], [671, 503], centre(8, 6)];
      for (const point of corners) {
        const [x, y] = await game.point(...point);
        if (screen.touch) await tapAt(game, x, y);
        else await game.session.click(x, y);
      }
      await game.expect(`${screen.name}: after taps in the corners`, { clicks: corners });
      // The win's box over the solved board.
      const undo = corners.flatMap((p) => [p, p, p]); // three more quarter turns put each square back
      await game.clicks([...undo, ...solve]);
      check((await game.waitBox("message-box")).caption === "Winner!", `${screen.name}: no Winner! box`);
      layout = await layoutOf(game);
      checkFits(`${screen.name}, Winner!`, layout, screen);
      await checkAccessible(game, `${screen.name}, Winner!`);
      await measure("Winner!");
      await press(game, screen, "#message-ok");
      await game.waitNoBox();
      await game.expect(`${screen.name}: the solved board`, { clicks: [...corners, ...undo, ...solve] });
      await finish(game);
    }
    if (smallest) console.log(`# the smallest control on a touch screen: ${smallest.name}, ${show(smallest)}, ${smallest.what}`);
    if (smallestText) console.log(`# the smallest text: ${smallestText.size.toFixed(2)} px, ${smallestText.name}, ${smallestText.what}`);
  });

  test("narrower than a box: it reflows, its text no smaller, its buttons whole", everywhere, async () => {
    // A window narrower than the listed screens, as the narrowest an engine can make it.
    const screen = asPlayed({ name: "a 300 × 300 window", width: 300, height: 300, deviceScaleFactor: 1 });
    const game = await startGame({ viewport: viewportOf(screen) });
    for (const [title, item, id] of [["?", "About...", "message-box"], ["Game", "Seed...", "seed-dialog"]]) {
      await game.choose(title, item);
      await game.waitBox(id);
      const layout = await layoutOf(game);
      checkFits(`${screen.name}, ${item}`, layout, screen);
      await checkText(game, `${screen.name}, ${item}`, screen);
      const ok = layout.controls.find((c) => c.name === (id === "message-box" ? "message-ok" : "seed-ok"));
      check(ok.width >= 80 - 1e-3 && ok.height >= 24 - 1e-3, `${screen.name}, ${item}: OK is ${show(ok)}`);
      // The box ends below OK, not stretched to the screen's height.
      check(layout.box.bottom - ok.bottom <= 24, `${screen.name}, ${item}: the box is ${show(layout.box)}, OK ${show(ok)}`);
      await game.keys("Escape");
      await game.waitNoBox();
    }
    await finish(game);
  });

  // The three phones with a keyboard over 40, 50 and 60 % of the screen, shown both ways.
  test("the phone's keyboard up: the seed dialog's field and OK stay in view, and a typed seed is taken", everywhere, async () => {
    const phones = SCREENS.filter((s) => s.name.startsWith("phone")).map(asPlayed);
    const seeds = ["A40", "B50", "C60"];
    for (const screen of phones) {
      for (const how of ["the visual viewport", "the page resized"]) {
        const game = await startGame({ viewport: viewportOf(screen), beforeLoad: emulatedKeyboard });
        const keyboard = async (fraction) => {
          if (how === "the visual viewport") await game.evaluate((f) => window.setKeyboard(f), fraction);
          else await game.session.setViewport({ ...screen, height: Math.round(screen.height * (1 - fraction)) });
          await game.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        };
        for (const [i, fraction] of [0.4, 0.5, 0.6].entries()) {
          const what = `${screen.name}, a keyboard over ${fraction * 100} % (${how})`;
          await openMenu(game, screen, 1);
          await pressItem(game, screen, "Seed...");
          await game.waitBox("seed-dialog");
          const before = await game.rect("#seed-dialog");
          await keyboard(fraction);
          const seen = await game.evaluate(() => ({ top: visualViewport.offsetTop, height: visualViewport.height, width: visualViewport.width }));
          for (const selector of ["#seed-field", "#seed-ok"]) {
            const r = await game.rect(selector);
            check(r.y >= seen.top - 0.5 && r.y + r.height <= seen.top + seen.height + 0.5 && r.x >= -0.5 && r.x + r.width <= seen.width + 0.5,
              `${what}: ${selector} is ${show({ ...r, right: 0, bottom: 0 })}, the visible area ${seen.width} × ${seen.height} from ${seen.top}`);
          }
          const focus = await game.evaluate(() => document.activeElement?.id);
          check(focus === "seed-field", `${what}: the focus is on ${focus}`);
          // The keyboard goes and comes back: the dialog returns to its place.
          await keyboard(0);
          const back = await game.rect("#seed-dialog");
          check(Math.abs(back.x - before.x) < 0.5 && Math.abs(back.y - before.y) < 0.5, `${what}: without the keyboard the dialog is at (${back.x}, ${back.y}), not (${before.x}, ${before.y})`);
          await keyboard(fraction);
          await game.evaluate(() => document.getElementById("seed-field").select());
          await game.type(seeds[i].toLowerCase());
          await press(game, screen, "#seed-ok");
          await game.waitNoBox();
          check((await game.title()).document === titleFor(seeds[i]), `${what}: the typed seed was not taken: ${(await game.title()).document}`);
          await keyboard(0);
        }
        await game.expect(`${screen.name} (${how}): the board of the last seed typed`, { seed: seeds.at(-1) });
        await finish(game);
      }
    }
  });

  test("after a box the focus goes back to its title, or to the window, marked", everywhere, async () => {
    const marked = (game) => game.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      return { name: element.id || element.textContent, mark: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 };
    });
    // Tab reaches the Game title; Enter opens its menu on its first item, and Enter chooses that.
    const byKeys = { "Game": ["Tab", "Enter", "Enter"], "?": ["Tab", "ArrowRight", "Enter", "Enter"] };
    // (what, how the box is opened, how it is closed, where the focus is, whether it is marked)
    const table = [
      ["About by mouse", ["?", "About..."], "Escape", "?", false],
      ["About by keyboard", "?", "Enter", "?", true],
      ["the seed dialog by mouse, its close box", ["Game", "Seed..."], "#seed-close", "Game", false],
      ["the seed dialog by keyboard, answered", "Game", "Enter", "Game", true],
      ["Winner!, after the last click", "solve", "#message-ok", "window", true],
    ];
    for (const [what, open, close, where, mark] of table) {
      const game = await startGame();
      if (open === "solve") await game.clicks(solution());
      else if (Array.isArray(open)) await game.choose(...open);
      else await game.keys(...byKeys[open]);
      await game.waitFor(() => !!document.querySelector("dialog[open]"), 5000);
      if (close.startsWith("#")) await game.clickElement(close);
      else await game.keys(close);
      await game.waitNoBox();
      const focus = await marked(game);
      check(focus.name === where && (focus.mark || !mark), `${what}: the focus is on ${JSON.stringify(focus)}, expected ${where}${mark ? ", marked" : ""}`);
      await finish(game);
    }
  });

  test("what a screen reader says: Help for ?, and that the game has ended", everywhere, async () => {
    const game = await startGame();
    const names = await game.evaluate(() => {
      const help = document.querySelector("#menubar > .menu-title:nth-child(2) > button");
      return { shown: help.textContent, label: help.getAttribute("aria-label"), menu: help.nextElementSibling.getAttribute("aria-label") };
    });
    check(names.shown === "?" && names.label === "Help" && names.menu === "Help", `the ? title: ${JSON.stringify(names)}`);
    await game.choose("Game", "Quit");
    await game.waitFor(() => window.wendrel.state === "ended", 5000);
    const ended = await game.evaluate(() => {
      const text = (ids) => (ids ?? "").split(" ").map((id) => document.getElementById(id)?.textContent ?? "").join(" ");
      const panel = document.getElementById("ended");
      const button = document.getElementById("play-again");
      return { panel: text(panel.getAttribute("aria-labelledby")), button: text(button.getAttribute("aria-describedby")), focus: document.activeElement?.id };
    });
    check(/game has ended/.test(ended.panel) && /game has ended/.test(ended.button) && ended.focus === "play-again", `the ended panel: ${JSON.stringify(ended)}`);
    await finish(game);
  });

  test("no pull to refresh or overscroll over the game; zooming stays allowed; the page is described", everywhere, async () => {
    const html = readFileSync(pagePath(), "utf8");
    const viewport = html.match(/<meta name="viewport" content="([^"]*)"/)[1];
    check(/interactive-widget=resizes-content/.test(viewport) && !/user-scalable|maximum-scale/.test(viewport), `the viewport is ${viewport}`);
    const description = html.match(/<meta name="description" content="([^"]*)"/)?.[1] ?? "";
    check(/puzzle/.test(description) && description.includes("Wendrel.09"), `the description is ${JSON.stringify(description)}`);
    const game = await startGame({ viewport: viewportOf(asPlayed(SCREENS[1])) });
    // touch-action is not inherited, but holds for everything inside the element that sets it.
    const styles = await game.evaluate(() => Object.fromEntries(["html", "body", "#window", "#canvas"].map((s) => {
      const style = getComputedStyle(document.querySelector(s));
      return [s, { touch: style.touchAction, overscroll: style.overscrollBehaviorY }];
    })));
    for (const s of ["html", "body"]) check(styles[s].overscroll === "none", `${s}: overscroll-behavior is ${styles[s].overscroll}`);
    check(styles["#window"].touch === "pinch-zoom", `the window's touch-action is ${styles["#window"].touch}`);
    check(styles["#canvas"].touch === "none", `the board's touch-action is ${styles["#canvas"].touch}`);
    await finish(game);
  });

  test("rotating and resizing: the window fits again at once", everywhere, async () => {
    // Without touch emulation, a desktop window turned and resized at 1 device px.
    const touchless = !!engine.lacks.touchScreen;
    const game = await startGame({ viewport: viewportOf(touchless ? SCREENS[5] : SCREENS[1]) });
    const sizes = touchless
      ? [[1280, 800], [500, 900], [900, 420], [1280, 800]]
      : [[390, 844], [844, 390], [390, 844], [320, 568], [1024, 768]];
    for (const [width, height] of sizes) {
      const screen = { width, height, deviceScaleFactor: touchless ? 1 : 3, touch: !touchless };
      await game.session.setViewport(screen);
      await game.waitFor(
        (w, h) => document.documentElement.clientWidth === w && document.documentElement.clientHeight === h, 5000, width, height);
      await game.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const layout = await layoutOf(game);
      checkFits(`turned to ${width} × ${height}`, layout, screen);
      checkBoard(`turned to ${width} × ${height}`, layout);
    }
    await game.click(...MARKER);
    await game.expect("after turning and a click", { clicks: [MARKER] });
    await finish(game);
  });

  test("two thumbs: each finger's press is its own", everywhere, async (t) => {
    if (skipWithout(t, "two thumbs", "fingers")) return;
    const A = centre(2, 3);
    const B = centre(9, 5);
    const C = centre(12, 8);
    // (what, steps, the clicks they amount to)
    const table = [
      ["finger 2 lifts first", [["down", 1, ...A], ["down", 2, ...B], ["up", 2], ["up", 1]], [B, A]],
      ["finger 1 lifts first", [["down", 1, ...A], ["down", 2, ...B], ["up", 1], ["up", 2]], [A, B]],
      ["finger 2 slides before it lifts", [["down", 1, ...A], ["down", 2, ...B], ["move", 2, ...C], ["up", 2], ["up", 1]], [C, A]],
      ["three fingers, the middle one first", [["down", 1, ...A], ["down", 2, ...B], ["down", 3, ...C], ["up", 2], ["up", 3], ["up", 1]], [B, C, A]],
      ["finger 1 slides off the board", [["down", 1, ...A], ["down", 2, ...B], ["move", 1, 300, 700], ["up", 2], ["up", 1]], [B]],
    ];
    const game = await startGame({ viewport: viewportOf(engine.lacks.touchScreen ? SCREENS[5] : SCREENS[1]) });
    const done = [];
    for (const [what, steps, clicks] of table) {
      await fingers(game, steps);
      await game.click(...MARKER);
      done.push(...clicks, MARKER);
      await game.expect(what, { clicks: done });
    }
    await finish(game);
  });

  test("a cancelled touch turns nothing, and ends only its own presses", everywhere, async (t) => {
    if (skipWithout(t, "a cancelled touch", "touchCancel")) return;
    const game = await startGame({ viewport: viewportOf(SCREENS[1]) });
    await fingers(game, [["down", 1, ...centre(2, 3)], ["down", 2, ...centre(9, 5)], ["cancel"]]);
    await fingers(game, [["down", 3, ...centre(4, 4)], ["up", 3]]);
    await game.expect("after a cancel, then a tap", { clicks: [centre(4, 4)] });
    await finish(game);
  });

  test("chorded mouse buttons: a left press and release on the board is a click, whatever else", everywhere, async () => {
    const game = await startGame();
    const canvasBox = await game.rect("#canvas");
    const at = (x, y) => [canvasBox.x + x, canvasBox.y + y];
    const square = centre(7, 2); // a piece that looks different once turned
    const outside = [canvasBox.x + canvasBox.width + 60, canvasBox.y + 100];
    // (what, presses and releases in order, where the pointer is at each, the clicks)
    const table = [
      ["right down, left down, left up, right up", ["right", "left", "-left", "-right"], [square]],
      ["left down, right down, left up, right up", ["left", "right", "-left", "-right"], [square]],
      ["left down, right down, right up, left up", ["left", "right", "-right", "-left"], [square]],
      ["left down, middle down, middle up, left up", ["left", "middle", "-middle", "-left"], [square]],
      ["right down, left down, right up, left up", ["right", "left", "-right", "-left"], [square]],
      ["left down, right down, left up outside, right up", ["left", "right", "move-out", "-left", "-right"], []],
      ["right down, right up", ["right", "-right"], []],
    ];
    const done = [];
    for (const [what, actions, clicks] of table) {
      await game.move(...at(...square));
      await game.session.chord(actions.map((action) =>
        action === "move-out" ? ["move", ...outside] : action.startsWith("-") ? ["up", action.slice(1)] : ["down", action]));
      await game.click(...MARKER);
      done.push(...clicks, MARKER);
      await game.expect(what, { clicks: done });
      check((await game.openBox()) === null, `${what}: a box opened`);
    }
    await finish(game);
  });

  test("with a menu open, a press elsewhere only closes the menu, the close box too", everywhere, async () => {
    const mouseScreen = SCREENS[5];
    const touchScreen = SCREENS[1];
    for (const screen of engine.lacks.touchScreen ? [mouseScreen] : [mouseScreen, touchScreen]) {
      const game = await startGame({ viewport: viewportOf(screen) });
      for (const [what, selector] of [["the close box", "#close-box"], ["the board", "#canvas"], ["the caption", "#caption-text"]]) {
        await openMenu(game, screen, 1);
        await press(game, screen, selector);
        await game.idle();
        const state = await game.evaluate(() => ({
          open: !!document.querySelector('#menubar [role="menu"]:not([hidden])'),
          state: window.wendrel.state,
        }));
        check(!state.open && state.state === "running", `${screen.name}, ${what}: ${JSON.stringify(state)}`);
        await game.expect(`${screen.name}, ${what} with a menu open`);
      }
      await press(game, screen, "#close-box");
      await game.waitFor(() => window.wendrel.state === "ended", 5000);
      await finish(game);
    }
  });

  test("a pasted text of millions of characters gets the desktop's answer, and the game goes on", everywhere, async () => {
    // 5,000,000 characters, or as many as the engine's text field holds.
    const length = engine.fieldLimit ?? 5000000;
    if (engine.fieldLimit) lacking("long pastes", engine.lacks.fieldLimit);
    const many = length.toLocaleString("en");
    const digits = "0123456789abcdef".repeat(length / 16);
    // (what, the text, the title after Enter, or null where the dialog asks again)
    const table = [
      [`${many} hexadecimal digits`, digits, titleFor("89ABCDEF")],
      [`${many} characters, one not a digit`, `${digits.slice(1)}x`, null],
      [`${many} euro signs`, "€".repeat(length), null],
    ];
    for (const [what, text, title] of table) {
      const game = await startGame();
      await game.choose("Game", "Seed...");
      await game.waitBox("seed-dialog");
      await pasteIntoSeedField(game, text);
      const held = await game.evaluate(() => document.getElementById("seed-field").value.length);
      check(held === text.length, `${what}: the field holds ${held} characters`);
      await game.keys("Enter");
      await game.idle();
      const after = await game.evaluate(() => ({
        state: window.wendrel.state, title: document.title, box: document.querySelector("dialog[open]")?.id ?? null,
        field: document.getElementById("seed-field").value, memory: window.wendrel.memory,
      }));
      check(after.state === "running", `${what}: the game is ${after.state}`);
      if (title) {
        check(after.title === title && after.box === null, `${what}: ${after.title}, box ${after.box}`);
        await game.click(...MARKER);
        await game.expect(`${what}, then a click`, { seed: title.split("$")[1], clicks: [MARKER] });
      } else {
        check(after.title === titleFor(START_SEED) && after.box === "seed-dialog", `${what}: ${after.title}, box ${after.box}`);
        await game.keys("Escape");
        await game.waitNoBox();
        await game.click(...MARKER);
        await game.expect(`${what}, then Escape and a click`, { clicks: [MARKER] });
      }
      console.log(`# ${what}: the program's memory ${(after.memory / 1048576).toFixed(1)} MiB afterwards`);
      await finish(game);
    }
  });

  test("a paste in the seed field ends at its first line break; a NUL still makes it invalid", everywhere, async () => {
    // (what, the pasted text, what the field then holds, the title after Enter or null: asked again)
    const table = [
      ["3039, LF", "ABC\nDEF", "ABC", titleFor("ABC")],
      ["3039, CR LF, more", "ABC\r\nzz", "ABC", titleFor("ABC")],
      ["CR alone", "5A5A\r", "5A5A", titleFor("5A5A")],
      ["a break first", "\nABC", "", null],
      ["a NUL inside", "AB\u0000C\nD", "AB\u0000C", null],
    ];
    for (const [what, text, field, title] of table) {
      if (text.includes("\u0000") && engine.lacks.nul) {
        lacking(`the paste ${what}`, engine.lacks.nul);
        continue;
      }
      const game = await startGame();
      await game.choose("Game", "Seed...");
      await game.waitBox("seed-dialog");
      await pasteIntoSeedField(game, text);
      const value = await game.evaluate(() => document.getElementById("seed-field").value);
      check(value === field, `${what}: the field holds ${JSON.stringify(value)}, expected ${JSON.stringify(field)}`);
      await game.keys("Enter");
      await game.idle();
      const after = await game.evaluate(() => ({ title: document.title, box: document.querySelector("dialog[open]")?.id ?? null }));
      if (field === "") {
        check(after.box === null && after.title === titleFor(START_SEED), `${what}: an empty answer did not cancel`);
      } else if (title) {
        check(after.box === null && after.title === title, `${what}: ${JSON.stringify(after)}`);
      } else {
        check(after.box === "seed-dialog" && after.title === titleFor(START_SEED), `${what}: not asked again: ${JSON.stringify(after)}`);
      }
      await finish(game);
    }
  });

  test("if the program fails, the panel covers the window and offers Reload", everywhere, async () => {
    // Before the page's scripts: the program's imports get a way to break it on demand, by its
    // own abort or by an error thrown out of a page procedure (once reloaded, the page is left
    // alone).
    const breakable = () => {
      if (performance.getEntriesByType("navigation")[0]?.type === "reload") return;
      const breakImports = (imports) => {
        for (const table of Object.values(imports)) {
          const abort = Object.values(table).find((f) => typeof f === "function" && /abort\(""\)/.test(String(f)));
          for (const [name, f] of Object.entries(table)) {
            if (typeof f !== "function" || !/paintCanvas/.test(String(f))) continue;
            table[name] = (...args) => {
              if (window.breakWith === "abort") abort();
              if (window.breakWith === "throw") throw new Error("a page procedure failed");
              return f(...args);
            };
          }
        }
      };
      // However the page makes its instance: at once, or in the background.
      const { Instance, instantiate } = WebAssembly;
      WebAssembly.Instance = function (module, imports) {
        breakImports(imports);
        return new Instance(module, imports);
      };
      WebAssembly.instantiate = (module, imports) => {
        breakImports(imports);
        return instantiate(module, imports);
      };
    };
    for (const how of ["abort", "throw"]) {
      const game = await startGame({ beforeLoad: breakable });
      await game.choose("Game", "Seed..."); // a box open over the board when the program fails
      await game.waitBox("seed-dialog");
      await game.evaluate((h) => (window.breakWith = h), how);
      await game.keys("Enter"); // the new puzzle's paint fails
      await game.waitFor(() => window.wendrel.state === "failed", 5000);
      const failed = await game.evaluate(() => {
        const panel = document.getElementById("failure");
        const r = panel.getBoundingClientRect();
        const w = document.getElementById("window").getBoundingClientRect();
        const close = document.getElementById("close-box").getBoundingClientRect();
        const hit = document.elementFromPoint(close.left + close.width / 2, close.top + close.height / 2);
        return {
          shown: panel.checkVisibility(), text: panel.innerText, focus: document.activeElement?.id,
          covers: Math.abs(r.left - w.left - 1) < 1 && Math.abs(r.top - w.top - 1) < 1 && Math.abs(r.right - w.right + 1) < 1 && Math.abs(r.bottom - w.bottom + 1) < 1,
          closeBoxReachable: !panel.contains(hit), menus: document.getElementById("menubar").children.length,
          boxes: document.querySelectorAll("dialog[open]").length,
        };
      });
      check(failed.shown && /internal error/.test(failed.text) && /Reload/.test(failed.text), `${how}: the panel shows ${JSON.stringify(failed.text)}`);
      check(failed.covers && !failed.closeBoxReachable && failed.menus === 0 && failed.boxes === 0, `${how}: ${JSON.stringify(failed)}`);
      check(failed.focus === "reload", `${how}: the focus is on ${failed.focus}, not Reload`);
      await game.clickElement("#reload");
      await game.waitFor(() => performance.getEntriesByType("navigation")[0]?.type === "reload", 5000);
      await game.started();
      await game.click(...MARKER);
      await game.expect(`${how}, then Reload and a click`, { clicks: [MARKER] });
      game.errors = game.errors.filter((e) => !/a page procedure failed|Aborted/.test(e));
      await finish(game);
    }
  });

  // A browser may refuse to compile and instantiate on the page's own thread: the page then
  // starts the program in the background.
  const backgroundOnly = () => {
    for (const name of ["Module", "Instance"]) {
      WebAssembly[name] = function () {
        throw new RangeError("not on this thread");
      };
    }
  };

  test("a browser that compiles only in the background still plays", everywhere, async () => {
    const game = await startGame({ beforeLoad: backgroundOnly });
    await game.expect("the first board, compiled in the background");
    await game.click(...MARKER);
    await game.expect("then a click", { clicks: [MARKER] });
    await finish(game);
  });

  test("before the program starts: a white canvas and the caption's icon", everywhere, async () => {
    // The program's compilation is held back, as on a slow device.
    const game = await Game.open(engine, {
      beforeLoad: () => {
        WebAssembly.Module = function () {
          throw new RangeError("not on this thread");
        };
        WebAssembly.compile = () => new Promise(() => {});
      },
    });
    await game.waitFor(() => document.readyState === "complete");
    const first = await game.evaluate(() => {
      const icon = document.querySelector("#window .caption-icon");
      return { paints: window.wendrel.paints, icon: icon.complete && icon.naturalWidth, link: document.getElementById("page-icon").href.slice(0, 22) };
    });
    check(first.paints === 0, "the program drew before it was compiled");
    check(first.icon === 16 && first.link === "data:image/png;base64,", `the caption's icon: ${JSON.stringify(first)}`);
    // What the player sees there: the screenshot's pixels, read back through an image in the page.
    // A clipped screenshot is the canvas; a whole-window one (WebKit's) holds it at its place.
    const rect = await game.rect("#canvas");
    const shot = await game.session.screenshot(rect);
    const seen = await game.evaluate(async (png, r) => {
      const picture = new Image();
      picture.src = `data:image/png;base64,${png}`;
      await picture.decode();
      const scratch = document.createElement("canvas");
      [scratch.width, scratch.height] = [picture.width, picture.height];
      const drawn = scratch.getContext("2d");
      drawn.drawImage(picture, 0, 0);
      const [x, y] = picture.width === Math.round(r.width) ? [0, 0] : [Math.round(r.x), Math.round(r.y)];
      const data = drawn.getImageData(x, y, Math.round(r.width), Math.round(r.height)).data;
      return { size: [picture.width, picture.height], white: data.every((v) => v === 255) };
    }, shot, rect);
    check(seen.white, `the canvas does not look white before the first board (screenshot ${seen.size})`);
    await game.close();
  });

  test("the focus stands out 3 : 1 or more, and shows in forced colours with the separators and the board's edge", everywhere, async () => {
    const luminance = (colour) => {
      const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (l1 + 0.05) / (l2 + 0.05);
    };
    const focusStyle = (game) => game.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      const face = getComputedStyle(element.closest(".menu, .menubar")).backgroundColor;
      return { name: element.textContent, outline: style.outlineStyle, width: parseFloat(style.outlineWidth), colour: style.outlineColor, background: style.backgroundColor, face };
    });
    const game = await startGame();
    // The focus on the menu bar's title, then on a menu's item.
    for (const keys of [["Tab"], ["ArrowDown"]]) {
      await game.keys(...keys);
      const focus = await focusStyle(game);
      check(focus.outline !== "none" && focus.width >= 2, `${focus.name}: the focus mark is ${focus.outline} ${focus.width} px`);
      for (const against of [focus.background, focus.face]) {
        const ratio = contrast(focus.colour, against);
        check(ratio >= 3, `${focus.name}: the focus mark ${focus.colour} is ${ratio.toFixed(2)} : 1 against ${against}`);
      }
    }
    if (engine.lacks.media) {
      lacking("forced colours", engine.lacks.media);
      await game.keys("Escape", "Escape");
      await finish(game);
      return;
    }
    await game.session.emulateMedia([{ name: "forced-colors", value: "active" }]);
    const forced = await game.evaluate(() => {
      const line = (element) => {
        const style = getComputedStyle(element);
        return { style: style.borderTopStyle, width: parseFloat(style.borderTopWidth), outline: style.outlineStyle, outlineWidth: parseFloat(style.outlineWidth) };
      };
      return {
        forced: matchMedia("(forced-colors: active)").matches,
        focus: line(document.activeElement),
        separator: line(document.querySelector('[role="separator"]')),
        board: line(document.getElementById("canvas")),
      };
    });
    check(forced.forced, "forced colours are not active");
    check(forced.focus.outline !== "none" && forced.focus.outlineWidth >= 2, `forced colours: the focus mark is ${JSON.stringify(forced.focus)}`);
    check(forced.separator.style === "solid" && forced.separator.width >= 1, `forced colours: the separator is ${JSON.stringify(forced.separator)}`);
    check(forced.board.outline === "solid" && forced.board.outlineWidth >= 1, `forced colours: the board's edge is ${JSON.stringify(forced.board)}`);
    await checkAccessible(game, "forced colours, a menu open");
    await game.keys("Escape", "Escape");
    await finish(game);
  });

  test("About names the version and WebAssembly in the browser, in three lines", everywhere, async () => {
    const version = versionBeside(renderBoardPath());
    const game = await startGame();
    await game.choose("?", "About...");
    await game.waitBox("message-box");
    // The text as the game gave it: WebKit's innerText leaves out the breaks pre-line shows
    // (game.test.mjs measures where they are drawn).
    const text = await game.evaluate(() => document.getElementById("message-text").textContent);
    const lines = text.split("\n");
    check(lines.length === 3, `the About box has ${lines.length} lines: ${JSON.stringify(text)}`);
    check(lines[0] === `Wendrel.09 ${version}` && lines[2] === WEB_PLATFORM_LINE, `the About box says ${JSON.stringify(text)}`);
    await game.keys("Enter");
    await game.waitNoBox();
    await finish(game);
  });

  test("after Quit the ended panel is the whole window, with no dead controls", everywhere, async () => {
    const game = await startGame();
    await game.choose("Game", "Quit");
    await game.waitFor(() => window.wendrel.state === "ended", 5000);
    const ended = await game.evaluate(() => {
      const panel = document.getElementById("ended");
      const r = panel.getBoundingClientRect();
      const w = document.getElementById("window").getBoundingClientRect();
      const reachable = [...document.querySelectorAll("#window button, #window canvas")].filter((element) => {
        const b = element.getBoundingClientRect();
        const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
        return element.checkVisibility() && !panel.contains(element) && (hit === element || element.contains(hit));
      });
      const focusable = [...document.querySelectorAll("#window button, #window [tabindex]")].filter(
        (element) => element.checkVisibility() && !panel.contains(element) && !element.closest("[inert]") &&
          element !== document.getElementById("window") && element.tabIndex >= 0);
      return {
        covers: Math.abs(r.left - w.left - 1) < 1 && Math.abs(r.top - w.top - 1) < 1 && Math.abs(r.right - w.right + 1) < 1 && Math.abs(r.bottom - w.bottom + 1) < 1,
        reachable: reachable.map((e) => e.id || e.textContent),
        focusable: focusable.map((e) => e.id || e.textContent),
      };
    });
    check(ended.covers, "the ended panel does not cover the whole window");
    check(ended.reachable.length === 0 && ended.focusable.length === 0, `behind the panel: ${JSON.stringify(ended)}`);
    // Tab may leave the page for the browser's own controls, but reaches nothing behind the panel.
    for (let i = 0; i < 3; i++) {
      await game.keys("Tab");
      const at = await game.evaluate(() => (document.activeElement === document.body ? null : document.activeElement?.id ?? null));
      check(at === null || at === "play-again", `Tab reached ${at} behind the ended panel`);
    }
    await checkAccessible(game, "the ended panel");
    await game.clickElement("#play-again");
    await game.started();
    await game.expect("after Play again");
    await finish(game);
  });

  test("the policy lets only the page's own scripts run", everywhere, async () => {
    const html = readFileSync(pagePath(), "utf8");
    const policy = html.match(/http-equiv="Content-Security-Policy"\s+content="([^"]*)"/)[1];
    const scriptSources = policy.match(/script-src ([^;]*)/)[1].split(" ");
    check(!scriptSources.includes("'unsafe-inline'"), `script-src still allows 'unsafe-inline': ${policy}`);
    check(scriptSources.filter((s) => s.startsWith("'sha256-")).length === 3, `script-src lists ${scriptSources}`);
    check(/^default-src 'none'; /.test(policy) && /style-src 'unsafe-inline'; img-src data:$/.test(policy), `the rest of the policy changed: ${policy}`);
    const game = await startGame();
    const ran = await game.evaluate(() => new Promise((resolve) => {
      window.injected = false;
      document.addEventListener("securitypolicyviolation", () => resolve(window.injected), { once: true });
      const script = document.createElement("script");
      script.textContent = "window.injected = true";
      document.body.append(script);
      setTimeout(() => resolve(window.injected), 2000);
    }));
    check(ran === false, "an injected inline script ran");
    await game.click(...MARKER);
    await game.expect("after the refused script, a click", { clicks: [MARKER] });
    game.errors = game.errors.filter((e) => !/Content Security Policy|Content-Security-Policy/.test(e));
    await finish(game);
  });
});
