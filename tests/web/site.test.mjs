// The installable site in Chromium: its manifest and icons, installing it, playing it offline and
// updating it to a new build, served from a plain static server on this machine (tools/web/server.mjs).
//
// Run by tests/web/run, which names the site (WENDREL_SITE), the page it is made of and
// render-board. The start and click scenarios are the single page's (scenarios.mjs).
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { PNG } from "pngjs";
import { ROOT as root, siteDir } from "../../tools/web/build-paths.mjs";
import { engineOf } from "../../tools/web/drivers.mjs";
import { serveFolder as serve } from "../../tools/web/server.mjs";
import { Game, browserKind, check, launchBrowser, pagePath } from "./harness.mjs";
import { playClicks, playStart } from "./scenarios.mjs";

const chromiumOnly = browserKind() !== "chromium" && "service workers and installing are checked in Chromium only";

// What make_page.py wrote into the worker: the build's version and its files' SHA-256.
function workerBuild(folder) {
  const text = readFileSync(join(folder, "service-worker.js"), "utf8");
  const version = JSON.parse(text.match(/^const VERSION = (".*");$/m)[1]);
  const files = JSON.parse(text.match(/^const FILES = (\{[^}]*\});$/m)[1]);
  return { version, files, cache: `wendrel09-${version}` };
}

// A site made by make_page.py from the built program's parts, with extra text in its body when
// given: the shell is copied and changed, as a newer build's source would be.
function makeSite(note = null) {
  const dir = mkdtempSync(join(tmpdir(), "wendrel-site-"));
  const build = dirname(pagePath());
  const shell = join(dir, "shell");
  cpSync(join(root, "platform/web"), shell, { recursive: true });
  if (note) {
    const template = join(shell, "wendrel09.html");
    writeFileSync(template, readFileSync(template, "utf8").replace("<body>", `<body>\n<!-- ${note} -->`));
  }
  const result = spawnSync("python3", [join(root, "platform/web/make_page.py"), "--program", join(build, "js", "wendrel09.js"),
    "--facts", join(build, "game-facts.json"), "--shell", shell, "--icons", join(root, "assets"),
    "--page", join(dir, "page.html"), "--site", join(dir, "site")], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`make_page.py failed: ${result.stderr}`);
  return join(dir, "site");
}

// A page of the site in a browser context, watched like the single page's tests watch theirs,
// plus any breach of the page's policy.
async function openSite(browser, context, url) {
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 700 });
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation", (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  const game = new Game(engineOf(browser).adopt(context, page));
  await page.goto(url);
  await game.started();
  return game;
}

async function controlled(game) {
  await game.page.waitForFunction(() => navigator.serviceWorker.controller?.state === "activated", { timeout: 10000 });
}

// Every file of the site as the browser gets it now, each opened in a tab of its own: the page's
// policy lets the page itself fetch nothing, and a tab within the site goes through its worker.
async function filesSeen(context, url, names) {
  const seen = {};
  for (const name of names) {
    const tab = await context.newPage();
    const response = await tab.goto(url + name);
    check(response.fromServiceWorker(), `${name} did not come from the worker`);
    seen[name] = await response.buffer();
    await tab.close();
  }
  return seen;
}

function checkFilesOf(seen, folder, what) {
  for (const [name, bytes] of Object.entries(seen)) {
    check(bytes.equals(readFileSync(join(folder, name))), `${what}: ${name} is not the file of ${folder}`);
  }
}

// The start and the click table, as the single page plays them, then a look at the policy and
// the errors. The site's page may ask for its own files beside itself.
async function checkPlays(game, what) {
  const own = ["", ...Object.keys(workerBuild(siteDir()).files), "service-worker.js"];
  await playStart(game, { allowed: own });
  await game.reload();
  await game.started();
  await playClicks(game);
  const violations = await game.evaluate(() => window.violations);
  check(violations.length === 0, `${what}: the policy blocked ${violations.join(", ")}`);
  check(game.errors.length === 0, `${what}: the page reported errors: ${game.errors.join("; ")}`);
}

describe("the installable site", () => {
  let browser;
  before(async () => {
    if (!chromiumOnly) browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  test("the manifest, its icons, the worker's files and the page's policy", async () => {
    const dir = siteDir();
    const manifest = JSON.parse(readFileSync(join(dir, "manifest.webmanifest"), "utf8"));
    check(manifest.name === "Wendrel.09" && manifest.short_name && manifest.short_name.length <= 12, `the manifest names ${manifest.name}, ${manifest.short_name}`);
    check(manifest.display === "standalone" && manifest.start_url === "./", `display ${manifest.display}, start_url ${manifest.start_url}`);
    check(/^#[0-9a-f]{6}$/.test(manifest.background_color) && /^#[0-9a-f]{6}$/.test(manifest.theme_color), "the manifest's colours");
    const sizes = [];
    for (const icon of manifest.icons) {
      const png = PNG.sync.read(readFileSync(join(dir, icon.src)));
      check(icon.sizes === `${png.width}x${png.height}` && icon.type === "image/png", `${icon.src} is ${png.width}x${png.height}, named ${icon.sizes}`);
      check(readFileSync(join(dir, icon.src)).equals(readFileSync(join(root, "assets", icon.src))), `${icon.src} is not tilegen's art`);
      sizes.push(`${icon.sizes} ${icon.purpose}`);
    }
    for (const wanted of ["192x192 any", "512x512 any", "512x512 maskable"]) check(sizes.includes(wanted), `no ${wanted} icon among ${sizes}`);
    // The worker keeps exactly the site's files: all but itself, each as it lies in the folder.
    const { files } = workerBuild(dir);
    const names = readdirSync(dir).sort();
    check(JSON.stringify(Object.keys(files).concat("service-worker.js").sort()) === JSON.stringify(names), `the worker keeps ${Object.keys(files)} of ${names}`);
    const bytes = names.reduce((sum, name) => sum + statSync(join(dir, name)).size, 0);
    console.log(`# site: ${names.length} files, ${(bytes / 1024).toFixed(0)} KB`);
    check(bytes < 600 * 1024, `the site is ${bytes} bytes`);
    // Every script runs by its hash; the worker and the manifest come from the site only.
    const page = readFileSync(join(dir, "index.html"), "utf8");
    const policy = Object.fromEntries(page.match(/http-equiv="Content-Security-Policy"\s+content="([^"]*)"/)[1]
      .split(";").map((d) => d.trim().split(/\s+/)).map(([name, ...words]) => [name, words]));
    const scripts = [...page.matchAll(/<script(?![^>]*\btype=)[^>]*>(.*?)<\/script>/gs)].map((m) => m[1]);
    const { createHash } = await import("node:crypto");
    const hashes = scripts.map((s) => `'sha256-${createHash("sha256").update(s).digest("base64")}'`);
    check(JSON.stringify(policy["script-src"].filter((w) => w.startsWith("'sha256-"))) === JSON.stringify(hashes),
      `script-src ${policy["script-src"]} does not name the page's ${scripts.length} scripts`);
    check(!policy["script-src"].includes("'unsafe-inline'"), "script-src allows any inline script");
    check(JSON.stringify(policy["default-src"]) === `["'none'"]` && !policy["connect-src"], "the page may connect somewhere");
    check(JSON.stringify(policy["worker-src"]) === `["'self'"]` && JSON.stringify(policy["manifest-src"]) === `["'self'"]`,
      `worker-src ${policy["worker-src"]}, manifest-src ${policy["manifest-src"]}`);
    const single = readFileSync(pagePath(), "utf8");
    check(!single.includes("serviceWorker") && !single.includes("manifest"), "the single page registers a worker or names a manifest");
  });

  test("installable, and it plays with the network gone", { skip: chromiumOnly }, async () => {
    const server = await serve(siteDir());
    const context = browser.defaultBrowserContext();
    let game;
    try {
      game = await openSite(browser, context, server.url);
      await controlled(game);
      const cdp = await game.page.createCDPSession();
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      check(installabilityErrors.length === 0, `Chromium would not install it: ${JSON.stringify(installabilityErrors)}`);
      const { manifest } = await cdp.send("Page.getAppManifest").then(({ errors, data }) => ({ manifest: data, errors }));
      check(JSON.parse(manifest).name === "Wendrel.09", "Chromium read another manifest");
      await checkPlays(game, "online");
      const build = workerBuild(siteDir());
      const cached = await game.page.evaluate(async () => {
        const names = await caches.keys();
        const keys = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
        return { names, keys, local: localStorage.length, session: sessionStorage.length, cookies: document.cookie };
      });
      check(JSON.stringify(cached.names) === JSON.stringify([build.cache]), `the caches are ${cached.names}, expected ${build.cache}`);
      check(JSON.stringify(cached.keys.sort()) === JSON.stringify(Object.keys(build.files).map((n) => `/${n}`).sort()), `the cache holds ${cached.keys}`);
      check(cached.local === 0 && cached.session === 0 && cached.cookies === "", "the site stored something");

      // No server, and the browser offline: the game still starts and plays.
      await server.close();
      const served = server.log.length;
      await game.page.setOfflineMode(true);
      await game.page.reload();
      await game.started();
      await checkPlays(game, "offline");
      check(server.log.length === served, "the offline page reached the server");
    } finally {
      await game?.page.close().catch(() => {});
      await server.close();
    }
    // The single page, from the same kind of server, registers no worker.
    const single = await serve(dirname(pagePath()));
    try {
      const page = await openSite(browser, context, `${single.url}wendrel09.html`);
      const registrations = await page.page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length);
      check(registrations === 0, `the single page registered ${registrations} workers`);
      await page.page.close();
    } finally {
      await single.close();
    }
  });

  test("an update: the new build once its worker takes over, never two builds mixed", { skip: chromiumOnly }, async () => {
    const [first, second] = [makeSite(), makeSite("a newer build")];
    const [one, two] = [workerBuild(first), workerBuild(second)];
    check(one.version !== two.version, "a changed page kept the cache's version");
    const names = Object.keys(one.files);
    const server = await serve(first);
    const context = await browser.createBrowserContext();
    try {
      const old = await openSite(browser, context, server.url);
      await controlled(old);
      checkFilesOf(await filesSeen(context, server.url, names), first, "the first build");

      // The server now holds the new build. A second visit finds the new worker, which fetches
      // the new files but waits while a page of the old build is open: until then the browser
      // gets only the old build's files.
      server.folder = second;
      const visit = await openSite(browser, context, server.url);
      await visit.page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration())?.waiting?.state === "installed", { timeout: 15000 });
      checkFilesOf(await filesSeen(context, server.url, names), first, "while the new worker waits");
      const during = await visit.page.evaluate(() => caches.keys());
      check(JSON.stringify(during.sort()) === JSON.stringify([one.cache, two.cache].sort()), `while it waits the caches are ${during}`);
      await old.page.close();
      await visit.page.close();

      // With no page of the old build left, the next visit gets the new build, whole, and the
      // old cache is gone.
      const fresh = await openSite(browser, context, server.url);
      await controlled(fresh);
      check((await fresh.page.content()).includes("<!-- a newer build -->"), "the next visit did not get the new page");
      checkFilesOf(await filesSeen(context, server.url, names), second, "after the update");
      const now = await fresh.page.evaluate(() => caches.keys());
      check(JSON.stringify(now) === JSON.stringify([two.cache]), `after the update the caches are ${now}`);
      await checkPlays(fresh, "the new build");
    } finally {
      await context.close();
      await server.close();
    }
  });
});
