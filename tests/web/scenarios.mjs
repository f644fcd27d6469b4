// The scenarios that more than one file plays: the start and the click table, written once
// against Game, so the single page and the installable site (online and offline) play them alike.
import {
  BOARD_HEIGHT, CANVAS_HEIGHT, CANVAS_WIDTH, MARKER, SCENARIOS, START_SEED, centre, check, scenarioRows, titleFor,
} from "./harness.mjs";

const KEY_NAMES = SCENARIOS.key_names.web;

export async function checkTitle(game, seed, what = "the title") {
  const { document, caption } = await game.title();
  check(document === titleFor(seed), `${what}: document.title is ${JSON.stringify(document)}, expected ${titleFor(seed)}`);
  check(caption === document, `${what}: the caption shows ${JSON.stringify(caption)}, not the document's title`);
}

// The title, the board, the menus, nothing loaded and nothing stored; allowed names the files
// (by their names) the page may ask for beside itself, as the site's page asks for its own.
export async function playStart(game, { allowed = [] } = {}) {
  await checkTitle(game, START_SEED);
  await game.expect("the first board");
  const canvas = await game.canvas();
  const strip = canvas.rgb.subarray(BOARD_HEIGHT * CANVAS_WIDTH * 3);
  check(strip.every((v) => v === 255), "the strip below the board is not all white");
  const shape = await game.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const bar = document.getElementById("menubar");
    const titles = [...bar.children].map((t) => t.querySelector(":scope > button"));
    return {
      backing: [canvas.width, canvas.height],
      shown: [canvas.getBoundingClientRect().width, canvas.getBoundingClientRect().height],
      rendering: getComputedStyle(canvas).imageRendering,
      barRole: bar.getAttribute("role"),
      titles: titles.map((b) => [b.textContent, b.getAttribute("role"), b.getAttribute("aria-haspopup")]),
      menus: [...bar.querySelectorAll('[role="menu"]')].map((m) =>
        [...m.children].map((c) => (c.getAttribute("role") === "separator" ? "-" : `${c.getAttribute("role")}:${c.textContent}`)),
      ),
      iconInCaption: document.querySelector(".caption-icon").naturalWidth,
      cookies: document.cookie,
      local: localStorage.length,
      session: sessionStorage.length,
    };
  });
  check(JSON.stringify(shape.backing) === JSON.stringify([CANVAS_WIDTH, CANVAS_HEIGHT]), `the canvas's backing store is ${shape.backing}`);
  check(JSON.stringify(shape.shown) === JSON.stringify([CANVAS_WIDTH, CANVAS_HEIGHT]), `the canvas is shown at ${shape.shown}`);
  check(shape.rendering === "pixelated", `the canvas is scaled with image-rendering ${shape.rendering}`);
  check(shape.barRole === "menubar", "the menu bar has no menubar role");
  check(JSON.stringify(shape.titles) === JSON.stringify([["Game", "menuitem", "menu"], ["?", "menuitem", "menu"]]),
    `the menu titles are ${JSON.stringify(shape.titles)}`);
  check(JSON.stringify(shape.menus) === JSON.stringify([["menuitem:Seed...", "-", "menuitem:Quit"], ["menuitem:About..."]]),
    `the menus are ${JSON.stringify(shape.menus)}`);
  check(shape.iconInCaption === 16, "the caption shows no 16-pixel icon");
  check(shape.cookies === "" && shape.local === 0 && shape.session === 0, "the page stored something");
  await game.click(...MARKER);
  await game.expect("after a click on square (3, 3)", { clicks: [MARKER] });
  const others = (await game.requests()).filter((url) => !allowed.includes(new URL(url).pathname.replace(/^.*\//, "")));
  check(others.length === 0, `the page asked for ${others.join(", ")}`);
}

// Where a press and its release land, and what buttons and keys do: every row of the shared
// click table on one game, each followed by a click on the marker.
export async function playClicks(game) {
  const canvasBox = await game.rect("#canvas");
  const windowBox = await game.rect("#window");
  const barBox = await game.rect("#menubar");
  const captionBox = await game.rect("#window > .caption");
  const at = (x, y) => [canvasBox.x + x, canvasBox.y + y];
  // The page points of the table's named places; the title bar is the window's caption.
  const places = {
    outside: [windowBox.x + windowBox.width + 40, windowBox.y + 200],
    "menu bar": [barBox.x + 400, barBox.y + barBox.height / 2],
    "title bar": [captionBox.x + 300, captionBox.y + captionBox.height / 2],
  };
  const place = (where) => (where[0] === "canvas" ? at(where[1], where[2]) : places[where]);
  // Does what a row of the shared click table says.
  const play = async (row) => {
    const button = row.button ?? "left";
    if (row.do === "click") await game.click(...row.at, { button, count: row.count ?? 1 });
    else if (row.do === "drag") await game.drag(place(row.from), place(row.to), button);
    else if (row.do === "wheel") {
      for (const notch of row.notches) await game.wheel(...at(...row.at), 120 * notch);
    } else if (row.do === "moves") {
      for (let x = 0; x < CANVAS_WIDTH; x += row.every) await game.move(...at(x, row.y));
    } else if (row.do === "keys") await game.keys(...row.keys.map((name) => KEY_NAMES[name] ?? name));
    else throw new Error(`${row.what}: the click table has no action ${row.do}`);
  };
  const done = [];
  for (const row of scenarioRows("clicks")) {
    const what = row.what;
    await play(row);
    await game.click(...MARKER);
    done.push(...row.turns.map((square) => centre(...square)), MARKER);
    await game.expect(what, { clicks: done });
    await checkTitle(game, START_SEED, what);
    check((await game.openBox()) === null, `${what}: a box opened`);
  }
}
