// The browser game played as a player would, its canvas compared with render-board's pictures.
//
// Run by tests/web/run, which names the engine: Chromium, Firefox or WebKit, each through its own
// driver (tools/web/drivers.mjs). Every scenario runs in every engine; where an engine's driver
// lacks an input, the row says which call is missing and uses the nearest input, or is skipped
// with that reason printed.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  BOARD_HEIGHT, CANVAS_HEIGHT, CANVAS_WIDTH, Game, MARKER, NEXT_SEED, START_SEED, aboutLines, answerText,
  browserKind, centre, check, launchEngine, pagePath, readPngRgb, render, scenarioRows, solution, titleFor,
} from "./harness.mjs";
import { checkTitle, playClicks, playStart } from "./scenarios.mjs";
import { serveFolder } from "../../tools/web/server.mjs";

const ICON_32 = new URL("../../assets/icon-32.png", import.meta.url);

let engine;
const games = [];

before(async () => {
  engine = await launchEngine();
});
after(async () => {
  await engine?.close();
});

// Where the engine's driver lacks an input: the reason, printed, for a row it cannot play.
function lacking(what, reason) {
  console.log(`# ${browserKind()}: ${what}: ${reason}`);
}

async function startGame(options) {
  const game = await Game.open(engine, options);
  games.push(game);
  await game.started();
  return game;
}

async function finish(game) {
  check(game.errors.length === 0, `the page reported errors: ${game.errors.join("; ")}`);
  await game.close();
}


describe(`the game in ${browserKind()}`, () => {
  test("start: the title, the board, the menus, nothing loaded and nothing stored", async () => {
    const game = await startGame();
    await playStart(game);
    await finish(game);
  });

  test("clicks: where a press and its release land, and what buttons and keys do", async () => {
    const game = await startGame();
    await playClicks(game);
    await finish(game);
  });

  test("winning: the box over the solved board, then the next click builds the next puzzle", async () => {
    const game = await startGame();
    const solved = render({ solve: true });
    check(JSON.stringify(solved.boxes) === JSON.stringify(["Winner!: You win! Click on screen to continue"]),
      `render-board shows ${solved.boxes}`);
    await game.clicks(solution());
    const box = await game.waitBox("message-box", 15000);
    check(box.caption === "Winner!" && box.text === "You win! Click on screen to continue", `the box says ${JSON.stringify(box)}`);
    check(box.focus === "message-ok", `the focus is on ${box.focus}, not on OK`);
    check(!(await game.evaluate(() => document.getElementById("message-icon").checkVisibility())), "the Winner! box shows an icon");
    // The board is drawn all connected before the box opens, and the box keeps it from input.
    let problem = await game.mismatch(solved.rgb);
    check(problem === null, `while the Winner! box is open: ${problem}`);
    await game.click(...MARKER);
    check((await game.openBox())?.caption === "Winner!", "a click on the board closed the Winner! box");
    await game.keys("Enter");
    await game.waitNoBox();
    problem = await game.mismatch(solved.rgb);
    check(problem === null, `the solved board after OK: ${problem}`);
    await checkTitle(game, START_SEED, "after the win");
    await game.choose("Game", "Seed...");
    await new Promise((resolve) => setTimeout(resolve, 300));
    check((await game.openBox()) === null, "Seed... opened the dialog on a solved board");
    await game.choose("?", "About...");
    await game.waitBox("message-box");
    await game.keys("Escape");
    await game.waitNoBox();
    await game.click(300, 510); // in the strip: still starts the next puzzle
    await checkTitle(game, NEXT_SEED, "after the next click");
    await game.expect("the next puzzle", { seed: NEXT_SEED });
    check((await game.openBox()) === null, "a second Winner! box opened");
    await finish(game);
  });

  test("seed dialog: caption, prompt, field and OK where the desktop game has them", async () => {
    const game = await startGame();
    await game.choose("Game", "Seed...");
    const box = await game.waitBox("seed-dialog");
    const layout = await game.evaluate(() => {
      const dialog = document.getElementById("seed-dialog");
      const client = document.getElementById("seed-form").getBoundingClientRect();
      const place = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return [r.left - client.left, r.top - client.top, r.width, r.height];
      };
      const field = document.getElementById("seed-field");
      const d = dialog.getBoundingClientRect();
      return {
        outer: [d.width, d.height],
        centre: [d.left + d.width / 2, d.top + d.height / 2],
        view: [innerWidth / 2, innerHeight / 2],
        prompt: [document.getElementById("seed-prompt").textContent, ...place("seed-prompt")],
        field: [field.value, ...place("seed-field"), field.selectionStart, field.selectionEnd],
        ok: [document.getElementById("seed-ok").textContent, ...place("seed-ok")],
        closeBox: !!dialog.querySelector(".close-box"),
        icon: dialog.querySelector(".caption-icon")?.naturalWidth,
      };
    });
    check(box.caption === "Enter seed value", `the dialog's caption is ${box.caption}`);
    check(box.focus === "seed-field", `the focus is on ${box.focus}, not on the field`);
    check(JSON.stringify(layout.outer) === "[300,130]", `the dialog is ${layout.outer}, expected 300 x 130`);
    check(Math.abs(layout.centre[0] - layout.view[0]) <= 1 && Math.abs(layout.centre[1] - layout.view[1]) <= 1,
      `the dialog is centred at ${layout.centre}, not on the page's centre ${layout.view}`);
    check(JSON.stringify(layout.prompt) === JSON.stringify(["Please make your input:", 10, 10, 280, 22]), `the prompt is ${layout.prompt}`);
    check(JSON.stringify(layout.field) === JSON.stringify([NEXT_SEED, 10, 32, 275, 21, 8, 8]),
      `the field (text, place, size, selection) is ${layout.field}`);
    check(JSON.stringify(layout.ok) === JSON.stringify(["OK", 110, 67, 80, 25]), `the OK button is ${layout.ok}`);
    check(layout.closeBox && layout.icon === 16, "the dialog's caption lacks its icon or close box");
    // The board behind takes no clicks; after a visit to another page the typing goes on in the
    // field, after the default text, which is not selected.
    await game.click(...MARKER);
    check((await game.openBox())?.id === "seed-dialog", "a click on the board closed the dialog");
    await game.session.visitOtherTab();
    await game.type("1");
    await game.clickElement("#seed-ok");
    await game.waitNoBox();
    await checkTitle(game, "63AE8AC1", "after OK"); // 963AE8AC1 keeps its last eight digits
    await game.expect("the puzzle of 63AE8AC1", { seed: "63AE8AC1" });
    await finish(game);
  });

  test("seed dialog: answers, accepted or asked again", async () => {
    const what = (answer) => (answer && answer.length > 20 ? `of ${answer.length} characters` : JSON.stringify(answer));
    const game = await startGame();
    // The shared table's answers: the seed each must build; null: the dialog comes back and the
    // default is taken.
    for (const row of scenarioRows("seed_answers")) {
      const [answer, how, seed] = [answerText(row.answer), row.how, row.seed];
      if (answer?.includes("\0") && engine.lacks.nul) {
        lacking(`answer ${what(answer)}`, engine.lacks.nul);
        continue;
      }
      await game.reload();
      await game.started();
      await game.choose("Game", "Seed...");
      await game.answerSeed(answer, { how });
      if (seed === null) {
        await game.idle();
        const again = await game.openBox();
        check(again?.id === "seed-dialog", `answer ${what(answer)}: the seed dialog did not come back`);
        const value = await game.evaluate(() => document.getElementById("seed-field").value);
        check(value === NEXT_SEED, `answer ${what(answer)}: the dialog came back with ${value}`);
        await game.answerSeed(null);
      }
      await game.waitNoBox();
      const expected = seed ?? NEXT_SEED;
      await checkTitle(game, expected, `answer ${what(answer)}`);
      await game.expect(`answer ${what(answer)}`, { seed: expected });
    }
    await finish(game);
  });

  test("seed dialog: Escape and the close box change nothing", async () => {
    const game = await startGame();
    const done = [];
    for (const how of ["Escape", "close box", "OK on an empty field"]) {
      await game.choose("Game", "Seed...");
      await game.waitBox("seed-dialog");
      if (how === "Escape") await game.keys("Escape");
      else if (how === "close box") await game.clickElement("#seed-close");
      else {
        await game.evaluate(() => document.getElementById("seed-field").select());
        await game.keys("Backspace");
        await game.clickElement("#seed-ok");
      }
      await game.waitNoBox();
      await game.click(...MARKER);
      done.push(MARKER);
      await game.expect(`after ${how}`, { clicks: done });
      await checkTitle(game, START_SEED, `after ${how}`);
    }
    await finish(game);
  });

  test("About: the text with its line breaks and the 32-pixel icon", async () => {
    const game = await startGame();
    await game.choose("?", "About...");
    const box = await game.waitBox("message-box");
    check(box.caption === "About", `the box's caption is ${box.caption}`);
    // The text as the game gave it, shown with a line of its own for each of its lines: each
    // line ends lower than the one before. (WebKit's innerText leaves out the breaks that
    // white-space: pre-line shows, so the breaks are measured where they are drawn.)
    const shownText = await game.evaluate(() => {
      const node = document.getElementById("message-text").firstChild;
      const bottoms = [];
      let at = 0;
      for (const line of node.data.split("\n")) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + line.length);
        bottoms.push(range.getBoundingClientRect().bottom);
        at += line.length + 1;
      }
      return { text: node.data, bottoms };
    });
    check(shownText.text === aboutLines().join("\n"), `the About box says ${JSON.stringify(shownText.text)}`);
    check(shownText.bottoms.every((bottom, i) => i === 0 || bottom > shownText.bottoms[i - 1]),
      `the About box's lines end at heights ${shownText.bottoms}`);
    check(box.focus === "message-ok", `the focus is on ${box.focus}, not on OK`);
    // The icon shown is the application's 32 x 32 icon, pixel for pixel.
    const shown = await game.evaluate(() => {
      const img = document.getElementById("message-icon");
      const canvas = document.createElement("canvas");
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const context = canvas.getContext("2d");
      context.drawImage(img, 0, 0);
      const r = img.getBoundingClientRect();
      return { visible: img.checkVisibility(), size: [r.width, r.height], data: [...context.getImageData(0, 0, 32, 32).data] };
    });
    const icon = readPngRgb(ICON_32);
    const rgb = shown.data.filter((_, i) => i % 4 !== 3);
    check(shown.visible && JSON.stringify(shown.size) === "[32,32]", `the icon is shown at ${shown.size}`);
    check(Buffer.from(rgb).equals(icon.rgb), "the About box's icon is not the application's 32-pixel icon");
    // Ctrl+C copies the caption and the text, as the desktop boxes do: what the page puts on
    // the clipboard is caught as it is put there.
    await game.evaluate(() => {
      const setData = DataTransfer.prototype.setData;
      DataTransfer.prototype.setData = function (type, data) {
        if (type === "text/plain") window.copied = data;
        return setData.call(this, type, data);
      };
    });
    await game.keys("Control+KeyC");
    const rule = "---------------------------\n";
    const copied = await game.waitFor(() => window.copied, 3000).catch(() => null);
    check(copied === `${rule}About\n${rule}${aboutLines().join("\n")}\n${rule}OK\n${rule}`,
      `Ctrl+C in the About box copied ${JSON.stringify(copied)}`);
    await game.keys("Enter");
    await game.waitNoBox();
    await game.click(...MARKER);
    await game.expect("after About", { clicks: [MARKER] });
    await finish(game);
  });

  test("keyboard: Tab, Enter, the arrows and Escape through the menus", async () => {
    const game = await startGame();
    const focused = () => game.evaluate(() => document.activeElement?.textContent || document.activeElement?.id);
    const steps = [
      ["Tab", "Game"], ["Enter", "Seed..."], ["ArrowDown", "Quit"], ["ArrowDown", "Seed..."], ["ArrowUp", "Quit"],
      ["Escape", "Game"], ["ArrowRight", "?"], ["ArrowRight", "Game"], ["ArrowLeft", "?"], ["ArrowDown", "About..."],
      ["ArrowLeft", "Seed..."], ["ArrowRight", "About..."],
    ];
    for (const [key, expected] of steps) {
      await game.keys(key);
      const now = await focused();
      check(now === expected, `after ${key} the focus is on ${JSON.stringify(now)}, expected ${expected}`);
    }
    await game.keys("Enter");
    check((await game.waitBox("message-box")).caption === "About", "Enter on About... opened no About box");
    await game.keys("Enter");
    await game.waitNoBox();
    // The Seed... dialog by keyboard, answered by keyboard. The focus came back to the title
    // whose menu opened the box.
    check((await focused()) === "?", "after the About box the focus is not on the menu bar's ? title");
    await game.keys("ArrowLeft", "ArrowDown", "Enter");
    await game.answerSeed("abc");
    await game.waitNoBox();
    await checkTitle(game, "ABC", "after the keyboard's seed");
    // A closed menu bar: Escape leaves the focus where it was; no key turns a piece.
    await game.expect("the puzzle of ABC", { seed: "ABC" });
    await finish(game);
  });

  test("touch: a tap is a left click", async () => {
    if (engine.lacks.tap) lacking("touch", engine.lacks.tap);
    const game = await startGame({ viewport: { width: 800, height: 700, touch: true } });
    // A square's middle, and the canvas's top row just under the Game title, whose touch target
    // the browser's adjustment of a tap's place must not reach into.
    const taps = [centre(4, 7), [20, 0]];
    for (const [index, point] of taps.entries()) {
      await game.tap(...point);
      await game.expect(`after a tap on canvas pixel (${point})`, { clicks: taps.slice(0, index + 1) });
    }
    await game.choose("Game", "Seed...");
    check((await game.waitBox("seed-dialog")).id === "seed-dialog", "a tap on Game, then Seed..., opened no dialog");
    await game.keys("Escape");
    await game.waitNoBox();
    await finish(game);
  });

  test("narrow and dense screens: the window scales as a whole, clicks still find their square", async () => {
    if (engine.lacks.narrow) lacking("narrow screens", engine.lacks.narrow);
    if (engine.lacks.scale) lacking("dense screens", engine.lacks.scale);
    for (const wanted of [{ width: 360, height: 640, deviceScaleFactor: 3 }, { width: 800, height: 700, deviceScaleFactor: 2 }]) {
      const viewport = { ...wanted };
      if (engine.lacks.narrow) viewport.width = Math.max(viewport.width, 447);
      if (engine.lacks.scale) viewport.deviceScaleFactor = 1;
      const game = await startGame({ viewport });
      const shape = await game.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const r = document.getElementById("window").getBoundingClientRect();
        return { backing: [canvas.width, canvas.height], right: r.right, scroll: document.documentElement.scrollWidth };
      });
      const what = `${viewport.width} px at ${viewport.deviceScaleFactor}x`;
      check(JSON.stringify(shape.backing) === JSON.stringify([CANVAS_WIDTH, CANVAS_HEIGHT]), `${what}: the backing store is ${shape.backing}`);
      check(shape.right <= viewport.width && shape.scroll <= viewport.width, `${what}: the window does not fit (${shape.right})`);
      const clicks = [centre(15, 11), [1, 1], [671, 503], centre(8, 6)];
      await game.clicks(clicks);
      await game.expect(`${what}: after clicks in the corners`, { clicks });
      await finish(game);
    }
  });

  test("Quit and the close box end the game; Play again starts afresh at seed 3039", async () => {
    // (how the game is ended, how Play again is activated)
    const table = [
      ["Quit", "click"],
      ["close box", "click"],
      ["keyboard Quit", "click"],
      // Twice before the page draws its next frame, as two quick Enters do where the focus stays
      // on the hidden button until then (Chromium): one program starts, not two.
      ["Quit", "twice in one frame"],
    ];
    for (const [how, again] of table) {
      const game = await startGame();
      await game.click(...MARKER);
      if (how === "Quit") await game.choose("Game", "Quit");
      else if (how === "close box") await game.clickElement("#close-box");
      else await game.keys("Tab", "Enter", "ArrowDown", "Enter");
      await game.waitFor(() => window.wendrel.state === "ended", 5000);
      const ended = await game.evaluate(() => ({
        notice: document.getElementById("ended").checkVisibility(),
        text: document.getElementById("ended").innerText,
        focus: document.activeElement?.id,
        menus: document.getElementById("menubar").children.length,
        code: window.wendrel.exitCode,
      }));
      check(ended.notice && /ended/.test(ended.text) && /Play again/.test(ended.text), `${how}: the panel shows ${JSON.stringify(ended.text)}`);
      check(ended.focus === "play-again" && ended.menus === 0 && ended.code === 0, `${how}: ${JSON.stringify(ended)}`);
      const runs = (await game.status()).runs;
      if (again === "click") await game.clickElement("#play-again");
      else await game.evaluate(() => [1, 2].forEach(() => document.getElementById("play-again").click()));
      await game.started();
      const menus = await game.evaluate(() => [...document.querySelectorAll("#menubar > .menu-title > button")].map((b) => b.textContent));
      check((await game.status()).runs === runs + 1 && menus.join() === "Game,?",
        `${how}, then Play again (${again}): ${(await game.status()).runs - runs} programs started, the menu bar reads ${menus.join(" ")}`);
      await checkTitle(game, START_SEED, `${how}, then Play again`);
      await game.expect(`${how}, then Play again`);
      await game.choose("Game", "Seed...");
      check((await game.waitBox("seed-dialog")) !== null, "after Play again the menus do not work");
      const value = await game.evaluate(() => document.getElementById("seed-field").value);
      check(value === NEXT_SEED, `after Play again the seed dialog offers ${value}`);
      await game.keys("Escape");
      await game.waitNoBox();
      await game.click(...MARKER);
      await game.expect(`${how}, then Play again and a click`, { clicks: [MARKER] });
      await finish(game);
    }
  });

  test("a click's repaint is on the canvas before the next animation frame", async () => {
    const game = await startGame();
    await game.evaluate(() => {
      window.repaints = [];
      // Before the page's own handler, which hands the click to the game.
      window.addEventListener("pointerup", () => {
        const before = window.wendrel.paints;
        requestAnimationFrame(() => window.repaints.push(window.wendrel.paints - before));
      }, true);
    });
    for (let i = 0; i < 20; i++) await game.click(...centre(i % 16, 5));
    await game.waitFor(() => window.repaints.length === 20, 5000);
    const repaints = await game.evaluate(() => window.repaints);
    // Later clicks may paint in the same frame too; this click's paint must be among them.
    check(repaints.every((n) => n >= 1), `paints done by the next frame, per click: ${repaints}`);
    await finish(game);
  });

  test("from any static server, and a plain message where WebAssembly is missing", async () => {
    const html = readFileSync(pagePath(), "utf8");
    // The same page as a browser without WebAssembly runs it: a first script, ahead of the
    // page's policy, takes WebAssembly away.
    const without = html.replace("<head>", "<head>\n<script>delete window.WebAssembly;</script>");
    const folder = mkdtempSync(join(tmpdir(), "wendrel-served-"));
    writeFileSync(join(folder, "wendrel09.html"), html);
    writeFileSync(join(folder, "no-webassembly.html"), without);
    const server = await serveFolder(folder);
    try {
      const url = `${server.url}wendrel09.html`;
      const game = await startGame({ url });
      await game.expect("the first board, served over HTTP");
      const others = await game.requests();
      check(others.length === 0, `the page asked for ${others.join(", ")}`);
      await finish(game);
      const failing = await Game.open(engine, { url: `${server.url}no-webassembly.html` });
      await failing.waitFor(() => window.wendrel.state === "failed", 5000);
      const text = await failing.evaluate(() => {
        const failure = document.getElementById("failure");
        return failure.checkVisibility() ? failure.innerText : "";
      });
      check(/WebAssembly/.test(text), `with no WebAssembly the page says ${JSON.stringify(text)}`);
      await failing.close();
    } finally {
      await server.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("a storm of 2,000 clicks ends on render-board's picture", async () => {
    // A fixed sequence of squares from a small linear congruential generator.
    let state = 20240509;
    const next = (n) => {
      state = (Math.imul(state, 1103515245) + 12345) >>> 0;
      return (state >>> 8) % n;
    };
    const points = Array.from({ length: 2000 }, () => [next(CANVAS_WIDTH), next(BOARD_HEIGHT)]);
    const { rgb, title, boxes } = render({ clicks: points });
    check(boxes.length === 0 && title === titleFor(START_SEED), "the storm would solve the puzzle; pick another sequence");
    const game = await startGame();
    const started = performance.now();
    await game.clicks(points);
    await game.idle();
    const seconds = (performance.now() - started) / 1000;
    const problem = await game.mismatch(rgb);
    check(problem === null, `after 2,000 clicks: ${problem}`);
    await checkTitle(game, START_SEED, "after the storm");
    console.log(`# click storm: 2,000 clicks in ${seconds.toFixed(2)} s, ${(2000 / seconds).toFixed(0)} clicks per second`);
    await finish(game);
  });
});
