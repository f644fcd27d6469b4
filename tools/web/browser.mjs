// Starts the headless browser that the browser game's tests and benchmark drive.
//
// The browser is found on PATH (or named by WENDREL_BROWSER_PATH), never downloaded, and started
// with everything that would reach the network turned off.
import { existsSync } from "node:fs";
import { delimiter, join } from "node:path";

import puppeteer from "puppeteer-core";

// The browser named by WENDREL_BROWSER (chromium, firefox or webkit), found on PATH unless
// WENDREL_BROWSER_PATH names it.
export function browserKind() {
  return process.env.WENDREL_BROWSER || "chromium";
}

function findOnPath(names) {
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of names) {
      const candidate = join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  throw new Error(`none of ${names.join(", ")} is on PATH`);
}

export async function launchBrowser() {
  const kind = browserKind();
  if (kind === "webkit") throw new Error("WebKit has no puppeteer driver: drivers.mjs drives it over WebDriver");
  if (kind === "firefox") {
    return puppeteer.launch({
      browser: "firefox",
      executablePath: process.env.WENDREL_BROWSER_PATH || findOnPath(["firefox-esr", "firefox"]),
      headless: true,
      extraPrefsFirefox: {
        // Keep Firefox off the network: no updates, telemetry, captive-portal or DNS checks.
        "app.update.enabled": false,
        "network.captive-portal-service.enabled": false,
        "network.connectivity-service.enabled": false,
        "toolkit.telemetry.enabled": false,
        "datareporting.healthreport.uploadEnabled": false,
        "browser.safebrowsing.malware.enabled": false,
        "browser.safebrowsing.phishing.enabled": false,
      },
    });
  }
  const args = [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--force-color-profile=srgb",
  ];
  // Chromium refuses to start as root with its sandbox; players are not root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: process.env.WENDREL_BROWSER_PATH || findOnPath(["chromium", "chromium-browser"]),
    headless: true,
    args,
  });
}
