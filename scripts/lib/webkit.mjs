// Starts WebKit for the browser game's tests and benchmark: WebKitGTK's MiniBrowser in a private
// virtual X display, driven over W3C WebDriver by Debian's WebKitWebDriver.
//
// The display is a fresh Xvfb on a display number it picks itself (-displayfd); the driver and the
// browser are the system's, named by WENDREL_WEBKIT_DRIVER and WENDREL_MINIBROWSER if elsewhere.
import { spawn } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";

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

// { driver, display, close } with one MiniBrowser window open; display is the X display's name,
// for the X server's own input (xdotool, xclip) where WebDriver's falls short.
export async function launchWebKit() {
  const driverPath = process.env.WENDREL_WEBKIT_DRIVER || DRIVER;
  if (!existsSync(driverPath)) throw new Error(`${driverPath} is missing (scripts/install-deps web)`);
  const x = await startDisplay();
  let service = null;
  try {
    const port = await portprober.findFreePort();
    service = new remote.DriverService(driverPath, {
      port,
      hostname: "127.0.0.1",
      args: [`--port=${port}`, "--host=127.0.0.1"],
      env: { ...process.env, DISPLAY: x.display },
      stdio: "ignore",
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
    };
    return { driver, display: x.display, close };
  } catch (error) {
    await service?.kill();
    x.process.kill();
    throw error;
  }
}
