// Where the build puts what the browser scenarios, benchmark and screenshots use, and its version.
//
// The one place JavaScript names the build's files: the page (WENDREL_PAGE overrides it), the
// installable site beside it (WENDREL_SITE), and render-board (WENDREL_RENDER_BOARD), which
// draws the expected pictures.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

export const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

export const pagePath = () => process.env.WENDREL_PAGE || join(ROOT, "build/web/wendrel09.html");
export const siteDir = (page = pagePath()) => (page === pagePath() && process.env.WENDREL_SITE) || join(dirname(page), "site");
export const renderBoardPath = () => process.env.WENDREL_RENDER_BOARD || join(ROOT, "build/release/render-board");

// The version of the build a program was built in: CMake writes release.env beside every program
// it builds, from the one project() line.
export function versionBeside(program = renderBoardPath()) {
  const text = readFileSync(join(dirname(program), "release.env"), "utf8");
  return text.match(/^version=(.*)$/m)[1];
}
