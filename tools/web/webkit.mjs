// Starts WebKit for the browser game's tests and benchmark: WebKitGTK's MiniBrowser in a private
// virtual X display, driven over W3C WebDriver by Debian's WebKitWebDriver.
//
// The display is a fresh Xvfb on a display number it picks itself (-displayfd); the driver and the
// browser are the system's, named by WENDREL_WEBKIT_DRIVER and WENDREL_MINIBROWSER if elsewhere.
import { spawn } from "node:child_process";
import { closeSync, existsSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";

const require = createRequire(import.meta.url);
const { Builder, Capabilities } = require("selenium-webdriver");
const remote = require("selenium-webdriver/remote");
const portprober = require("selenium-webdriver/net/portprober");

const DRIVER = "/usr/bin/WebKitWebDriver";

// libwebkit2gtk-4.1-0 puts MiniBrowser in its library folder, which names the architecture.
function miniBrowser() {
  if (process.env.WENDREL_MINIBROWSER) return process.env.WENDREL_MINIBROWSER;
  for (const lib of ["/usr/lib", "/usr/libexec"]) {
    const dirs = existsSync(lib) ? readdirSync(lib) : [];
    for (const dir of ["", ...dirs.map((d) => `${d}/`)]) {
      const candidate = `${lib}/${dir}webkit2gtk-4.1/MiniBrowser`;
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error("WebKitGTK's MiniBrowser is not installed (scripts/install-deps web)");
}

// An Xvfb of its own; resolves to { display, process } once it accepts clients.
function startDisplay() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    xvfb.once("error", reject);
    xvfb.once("exit", (code) => reject(new Error(`Xvfb exited with ${code} before it started`)));
    let text = "";
    xvfb.stdout.on("data", (data) => {
      text += data;
      if (text.includes("\n")) resolve({ display: `:${text.trim()}`, process: xvfb });
    });
  });
}

// The lines in which MiniBrowser (or WebKit under it) says that one of its processes died:
// MiniBrowser prints "WebProcess CRASHED" when its page's web process ends unasked.
function deathsIn(logPath) {
  const text = existsSync(logPath) ? readFileSync(logPath, "utf8") : "";
  return text.split("\n").filter((line) => /CRASHED|crashed/.test(line));
}

// { driver, display, deaths, died, close } with one MiniBrowser window open; display is the X
// display's name, for the X server's own input (xdotool, xclip) where WebDriver's falls short.
// The driver's and the browser's output goes to a log, so that the caller can tell when a
// browser process has died (the driver then answers with an empty error): deaths() counts them
// so far, and died(since) is null while there have been no more than since, else what the log
// says of the later ones, with the log's path. A log that tells of a death is kept; close()
// removes any other.
export async function launchWebKit() {
  const driverPath = process.env.WENDREL_WEBKIT_DRIVER || DRIVER;
  if (!existsSync(driverPath)) throw new Error(`${driverPath} is missing (scripts/install-deps web)`);
  const logDir = mkdtempSync(join(tmpdir(), "wendrel-webkit-log-"));
  const logPath = join(logDir, "webkit.log");
  const log = openSync(logPath, "a");
  const deaths = () => deathsIn(logPath).length;
  const died = (since = 0) => {
    const later = deathsIn(logPath).slice(since);
    return later.length ? `${later.join("; ")} (see ${logPath})` : null;
  };
  const x = await startDisplay();
  let service = null;
  try {
    const port = await portprober.findFreePort();
    service = new remote.DriverService(driverPath, {
      port,
      hostname: "127.0.0.1",
      args: [`--port=${port}`, "--host=127.0.0.1"],
      env: { ...process.env, DISPLAY: x.display },
      stdio: ["ignore", log, log],
    });
    const url = await service.start(15000);
    const capabilities = new Capabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": { binary: miniBrowser(), args: ["--automation"] },
    });
    const driver = await new Builder().usingServer(url).withCapabilities(capabilities).build();
    const close = async () => {
      await driver.quit().catch(() => {});
      await service.kill();
      x.process.kill();
      closeSync(log);
      if (!died()) rmSync(logDir, { recursive: true, force: true });
    };
    return { driver, display: x.display, deaths, died, close };
  } catch (error) {
    await service?.kill();
    x.process.kill();
    closeSync(log);
    throw error;
  }
}
