// Times the browser game in headless Chromium: start-up, click to repaint, and a storm of clicks.
//
// usage: node bench/web-timing.mjs [--runs N] [PAGE]   (PAGE: build/web/wendrel09.html)
//
// Start-up is the time from the navigation's start to the first board drawn on the canvas, in a
// fresh browser context each run; the median of the runs is printed. Click to repaint is the
// time from the pointerup event to the end of the game's repaint of the canvas, over 200 real
// clicks; a frame lasts 16.7 ms at 60 Hz. The storm is 2,000 clicks sent through the browser's
// input one after another, timed until the game has handled them all, and the game's own time
// for them.
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { launchBrowser } from "../scripts/lib/browser.mjs";

const args = process.argv.slice(2);
let runs = 10;
if (args[0] === "--runs") {
  runs = Number(args[1]);
  args.splice(0, 2);
}
const url = pathToFileURL(resolve(args[0] || "build/web/wendrel09.html")).href;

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

const browser = await launchBrowser();
try {
  // Start-up; the first run also warms the browser itself up and is not counted.
  const startups = [];
  for (let run = 0; run <= runs; run++) {
    const { context, page } = await openGame(browser);
    const firstPaint = await page.evaluate(() => window.wendrel.firstPaint);
    if (run > 0) startups.push(firstPaint);
    await context.close();
  }
  console.log(`start-up, navigation to the first drawn board: median ${ms(median(startups))} of ${runs} runs ` +
    `(${startups.map((v) => v.toFixed(1)).join(", ")})`);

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
