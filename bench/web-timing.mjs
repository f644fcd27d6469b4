// Times the browser game: start-up in Chromium, Firefox and WebKit, the installable site's offline
// reload, and, in Chromium, click to repaint and a storm of clicks.
//
// usage: node bench/web-timing.mjs [--runs N] [--sets N] [--engines chromium,firefox,webkit]
//                                  [--against OTHER_PAGE] [--startup-only] [PAGE]
// (PAGE: the built page, as tools/web/build-paths.mjs names it; the site is the folder site/
// beside it; the floor page's picture comes from render-board, found the same way)
//
// Start-up is the time from the navigation's start to the first board drawn on the canvas, and to
// the end of the browser's work on the frame that shows it (the layout and painting of the rest of
// the page are done by then; a message posted from that frame's animation callback marks it), in a
// fresh browser context each run (in WebKit, a fresh page in MiniBrowser's one window), in each
// engine through the test suite's driver. It is measured for the single file, for the site served
// from 127.0.0.1 and for the floor page, side by side in interleaved rounds (N rounds a set, three
// sets by default); each is printed with its median, minimum and spread (the interquartile
// range), and so is each round's ratio to the floor, with the machine's load. --against adds
// another build's page and site (such as the one before a change) to the same rounds. The offline reload
// is the site, its worker active, reloaded with the server gone and Chromium offline, timed the
// same way. Click to repaint is the
// time from the pointerup event to the end of the game's repaint of the canvas, over 200 real
// clicks; a frame lasts 16.7 ms at 60 Hz. The storm is 2,000 clicks sent through the browser's
// input one after another, timed until the game has handled them all, and the game's own time
// for them.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { launchBrowser } from "../tools/web/browser.mjs";
import { ROOT as root, pagePath as builtPage, renderBoardPath } from "../tools/web/build-paths.mjs";
import { ENGINES, launchEngine } from "../tools/web/drivers.mjs";
import { serveFolder } from "../tools/web/server.mjs";

const args = process.argv.slice(2);
let runs = 10;
let sets = 3;
let startupOnly = false;
let engines = ENGINES;
let againstPath = null;
for (;;) {
  if (args[0] === "--runs") runs = Number(args[1]);
  else if (args[0] === "--sets") sets = Number(args[1]);
  else if (args[0] === "--engines") engines = args[1].split(",");
  else if (args[0] === "--against") againstPath = resolve(args[1]);
  else if (args[0] === "--startup-only") {
    startupOnly = true;
    args.splice(0, 1);
    continue;
  } else break;
  args.splice(0, 2);
}
const pagePath = resolve(args[0] || builtPage());
const url = pathToFileURL(pagePath).href;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

async function openGame(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 700 });
  await page.goto(url);
  await page.waitForFunction(() => window.wendrel?.firstPaint !== null && window.wendrel.waiting, { timeout: 10000 });
  return { context, page };
}

async function canvasOrigin(page) {
  return page.$eval("#canvas", (c) => [c.getBoundingClientRect().left, c.getBoundingClientRect().top]);
}

const loadAverage = () => loadavg().map((v) => v.toFixed(2)).join(" ") + " (1, 5, 15 min)";

// The floor page: one canvas the size of the game's, and render-board's start board drawn onto
// it from a data URL in the page, timed as the game times its first board.
function writeFloorPage() {
  const dir = mkdtempSync(join(tmpdir(), "wendrel-floor-"));
  const picture = join(dir, "start.png");
  execFileSync(renderBoardPath(), ["-o", picture]);
  const png = readFileSync(picture);
  const data = png.toString("base64");
  // render-board draws the whole canvas: its size is in the PNG's header.
  const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
  const page = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Floor</title></head>
<body>
<canvas id="canvas" width="${width}" height="${height}"></canvas>
<script>
const picture = new Image();
picture.onload = () => {
  document.getElementById("canvas").getContext("2d", { alpha: false }).drawImage(picture, 0, 0);
  window.wendrel = { firstPaint: performance.now(), firstFrame: null, waiting: true };
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => (window.wendrel.firstFrame = performance.now());
    channel.port2.postMessage(null);
  });
};
picture.src = "data:image/png;base64,${data}";
</script>
</body></html>
`;
  const path = join(dir, "floor.html");
  writeFileSync(path, page);
  return path;
}

// The site beside a page, served from this process (for the offline reload, which stops it).
const serveSite = (page = pagePath) => serveFolder(join(dirname(page), "site"));

// The site beside a page, served by a process of its own, as a site's server is, for the
// start-up rounds: from this one, its answers would wait for the drivers' traffic.
async function serveSiteApart(page = pagePath) {
  const child = spawn(process.execPath, [join(root, "tools/web/server.mjs"), join(dirname(page), "site")],
    { stdio: ["ignore", "pipe", "inherit"] });
  process.on("exit", () => child.kill());
  const port = await new Promise((done, failed) => {
    child.stdout.once("data", (data) => done(Number(String(data).trim())));
    child.once("exit", () => failed(new Error("the site's server stopped")));
  });
  return { url: `http://127.0.0.1:${port}/`, close: () => child.kill() };
}

const firstBoard = (session) => session.waitFor(() => window.wendrel?.firstPaint !== null && window.wendrel.waiting && window.wendrel.firstPaint, 10000);
// The first board drawn, and the end of the browser's work on the frame that shows it (null from a
// build that does not say).
const firstBoardShown = async (session) => {
  const drawn = await firstBoard(session);
  const shown = await session.waitFor(() => !("firstFrame" in window.wendrel) || window.wendrel.firstFrame !== null, 10000)
    .then(() => session.evaluate(() => window.wendrel.firstFrame ?? null));
  return { drawn, shown };
};

// Start-up in every engine, against the floor: the least a page that shows the board can do,
// drawing render-board's picture of the first board from an inline data URL onto a canvas. The
// floor, the single file and the served site (its first visit, in a fresh context, so no worker
// yet) are opened in turn in every round, in an order that rotates from round to round; each
// round gives the page's and the site's ratio to the floor, and a set's figure is the median of
// its rounds' ratios. The first round of each engine warms it up and is not counted.
const floorUrl = pathToFileURL(writeFloorPage()).href;
const startupServer = await serveSiteApart();
const siteUrl = startupServer.url;
const variants = { floor: floorUrl, page: url, site: siteUrl };
// Another build, such as the one before a change, in the same rounds.
const againstServer = againstPath && (await serveSiteApart(againstPath));
if (againstPath) {
  variants["page (against)"] = pathToFileURL(againstPath).href;
  variants["site (against)"] = againstServer.url;
}
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.round(q * (sorted.length - 1)))];
  return at(0.75) - at(0.25);
};
const figures = (values, unit) =>
  `median ${unit(median(values))}, min ${unit(Math.min(...values))}, spread ${unit(spread(values))}`;
const times = (value) => `${value.toFixed(2)}`;
console.log(`machine load before start-up: ${loadAverage()}`);
try {
  for (const kind of engines) {
    const engine = await launchEngine(kind);
    try {
      for (const name of Object.keys(variants)) await firstBoard(await engine.open(variants[name]));
      for (let set = 1; set <= sets; set++) {
        // Per variant and per measure (drawn, shown): each round's time, and its ratio to the floor's.
        const measures = ["drawn", "shown"];
        const taken = Object.fromEntries(measures.map((m) => [m, Object.fromEntries(Object.keys(variants).map((name) => [name, []]))]));
        const ratios = Object.fromEntries(measures.map((m) => [m, Object.fromEntries(Object.keys(variants).filter((name) => name !== "floor").map((name) => [name, []]))]));
        for (let round = 0; round < runs; round++) {
          const names = Object.keys(variants);
          const turn = round % names.length;
          const order = [...names.slice(turn), ...names.slice(0, turn)];
          const got = {};
          for (const name of order) {
            const session = await engine.open(variants[name]);
            got[name] = await firstBoardShown(session).catch((error) => {
              throw new Error(`${kind}, ${name} (${variants[name]}), set ${set}, round ${round + 1}: ${error.message}`);
            });
            await session.close();
          }
          for (const m of measures) {
            for (const name of names) if (got[name][m] !== null) taken[m][name].push(got[name][m]);
            for (const name of Object.keys(ratios[m])) if (got[name][m] !== null) ratios[m][name].push(got[name][m] / got.floor[m]);
          }
        }
        for (const [m, what] of [["drawn", "navigation to the first drawn board"], ["shown", "navigation to the end of the frame that shows it"]]) {
          console.log(`start-up in ${kind} (${engine.protocol}), set ${set} of ${sets}, ${runs} rounds, ${what}:`);
          for (const name of Object.keys(taken[m])) if (taken[m][name].length) console.log(`  ${name.padEnd(14)} ${figures(taken[m][name], ms)}`);
          for (const name of Object.keys(ratios[m])) {
            if (!ratios[m][name].length) continue;
            const label = name.replace("page", "single file").replace("site", "served site");
            console.log(`  ${label} / floor ${figures(ratios[m][name], times)}`);
          }
        }
      }
    } finally {
      await engine.close();
    }
  }
} finally {
  startupServer.close();
  againstServer?.close();
}
console.log(`machine load after start-up: ${loadAverage()}`);
if (startupOnly) process.exit(0);

// The site offline: served once from 127.0.0.1 until its worker is active, then reloaded with the
// server closed and the browser offline.
{
  const server = await serveSite();
  const engine = await launchEngine("chromium");
  try {
    const session = await engine.open(server.url);
    await firstBoard(session);
    await session.waitFor(() => navigator.serviceWorker.controller?.state === "activated", 10000);
    await server.close();
    await session.page.setOfflineMode(true);
    const reloads = [];
    for (let run = 0; run <= runs; run++) {
      await session.reload();
      const firstPaint = await firstBoard(session);
      if (run > 0) reloads.push(firstPaint);
    }
    console.log(`offline reload of the site in chromium, navigation to the first drawn board: median ` +
      `${ms(median(reloads))} of ${runs} runs (${reloads.map((v) => v.toFixed(1)).join(", ")})`);
    await session.close();
  } finally {
    await engine.close();
    await server.close();
  }
}

const browser = await launchBrowser();
try {
  // Click to repaint.
  const { context, page } = await openGame(browser);
  await page.evaluate(() => {
    window.latencies = [];
    let handled = 0;
    let paints = 0;
    window.addEventListener("pointerup", () => {
      handled = performance.now();
      paints = window.wendrel.paints;
    }, true);
    // The game runs in the microtasks that follow the canvas's own handler, so by the time the
    // event bubbles up to the window the repaint is done, or the click is still queued.
    window.addEventListener("pointerup", (e) => {
      if (window.wendrel.paints > paints) {
        window.latencies.push([window.wendrel.lastPaint - e.timeStamp, window.wendrel.lastPaint - handled]);
      }
    });
  });
  const [left, top] = await canvasOrigin(page);
  for (let i = 0; i < 200; i++) await page.mouse.click(left + ((i * 37) % 672), top + ((i * 53) % 504));
  await page.evaluate(() => window.wendrel.whenIdle());
  const latencies = await page.evaluate(() => window.latencies);
  const fromEvent = latencies.map(([a]) => a);
  const fromHandler = latencies.map(([, b]) => b);
  console.log(`click to repaint, ${latencies.length} of 200 clicks repainted before their event was through: ` +
    `from the pointerup event's time stamp median ${ms(median(fromEvent))}, ` +
    `longest ${ms(Math.max(...fromEvent))}; from the page's pointerup handler median ${ms(median(fromHandler))}, ` +
    `longest ${ms(Math.max(...fromHandler))} (a frame is 16.7 ms)`);

  // The storm.
  await page.evaluate(() => {
    window.wendrel.busy = 0;
  });
  const points = Array.from({ length: 2000 }, (_, i) => [(i * 101) % 672, (i * 67) % 504]);
  const started = performance.now();
  for (const [x, y] of points) await page.mouse.click(left + x, top + y);
  await page.evaluate(() => window.wendrel.whenIdle());
  const seconds = (performance.now() - started) / 1000;
  const busy = await page.evaluate(() => window.wendrel.busy);
  console.log(`click storm: 2,000 clicks in ${seconds.toFixed(2)} s through the browser's input, ` +
    `${(2000 / seconds).toFixed(0)} clicks per second; the game's own time for them ${ms(busy)}, ` +
    `${(busy / 2000).toFixed(3)} ms a click`);
  await context.close();
} finally {
  await browser.close();
}
