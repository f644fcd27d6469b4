// Times the browser game: start-up in Chromium, Firefox and WebKit, the installable site's offline
// reload, and, in Chromium, click to repaint and a storm of clicks.
//
// usage: node bench/web-timing.mjs [--runs N] [PAGE]   (PAGE: build/web/wendrel09.html; the site
// is the folder site/ beside it)
//
// Start-up is the time from the navigation's start to the first board drawn on the canvas, in a
// fresh browser context each run (in WebKit, a fresh page in MiniBrowser's one window), in each
// engine through the test suite's driver; the median of the runs is printed. The offline reload
// is the site, its worker active, reloaded with the server gone and Chromium offline, timed the
// same way. Click to repaint is the
// time from the pointerup event to the end of the game's repaint of the canvas, over 200 real
// clicks; a frame lasts 16.7 ms at 60 Hz. The storm is 2,000 clicks sent through the browser's
// input one after another, timed until the game has handled them all, and the game's own time
// for them.
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { launchBrowser } from "../scripts/lib/browser.mjs";
import { ENGINES, launchEngine } from "../tests/web/drivers.mjs";

const args = process.argv.slice(2);
let runs = 10;
if (args[0] === "--runs") {
  runs = Number(args[1]);
  args.splice(0, 2);
}
const pagePath = resolve(args[0] || "build/web/wendrel09.html");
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

const firstBoard = (session) => session.waitFor(() => window.wendrel?.firstPaint !== null && window.wendrel.waiting && window.wendrel.firstPaint, 10000);

// Start-up in every engine; the first run also warms the engine up and is not counted.
for (const kind of ENGINES) {
  const engine = await launchEngine(kind);
  try {
    const startups = [];
    for (let run = 0; run <= runs; run++) {
      const session = await engine.open(url);
      const firstPaint = await firstBoard(session);
      if (run > 0) startups.push(firstPaint);
      await session.close();
    }
    console.log(`start-up in ${kind} (${engine.protocol}), navigation to the first drawn board: median ` +
      `${ms(median(startups))} of ${runs} runs (${startups.map((v) => v.toFixed(1)).join(", ")})`);
  } finally {
    await engine.close();
  }
}

// The site offline: served once from 127.0.0.1 until its worker is active, then reloaded with the
// server closed and the browser offline.
{
  const site = join(dirname(pagePath), "site");
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".webmanifest": "application/manifest+json", ".png": "image/png" };
  const server = createServer((request, response) => {
    const name = new URL(request.url, "http://x").pathname.slice(1) || "index.html";
    try {
      const body = readFileSync(join(site, name.replace(/[/\\]/g, "")));
      response.writeHead(200, { "Content-Type": types[extname(name)] || "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const engine = await launchEngine("chromium");
  try {
    const session = await engine.open(`http://127.0.0.1:${server.address().port}/`);
    await firstBoard(session);
    await session.waitFor(() => navigator.serviceWorker.controller?.state === "activated", 10000);
    server.closeAllConnections();
    await new Promise((done) => server.close(done));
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
    server.close();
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
