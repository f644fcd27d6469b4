// Takes the README's pictures of the browser game on a phone: upright with the board part way
// through the start-up puzzle, and on its side with the Game menu open.
//
// usage: node scripts/screenshot-phone.mjs   (after scripts/build-web and the release build of
// render-board; writes docs/phone-portrait.png and docs/phone-landscape-menu.png)
//
// The phone is a 390 × 844 CSS-pixel screen at 3 device pixels a CSS pixel, with touch; the moves
// are taps. The canvas in each picture must equal render-board's drawing of the same moves.
import { join } from "node:path";

import { Game, launchBrowser, solution, tapAt } from "../tests/web/harness.mjs";
import { ROOT as root } from "../tools/web/build-paths.mjs";

const MOVES = 150; // about half the solution, as in docs/screenshot.png: the upper part connected
const shots = [
  { file: "phone-portrait.png", width: 390, height: 844, menu: false },
  { file: "phone-landscape-menu.png", width: 844, height: 390, menu: true },
];

const browser = await launchBrowser();
try {
  const moves = solution().slice(0, MOVES);
  for (const shot of shots) {
    const viewport = { width: shot.width, height: shot.height, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
    const game = await Game.open(browser, { viewport });
    await game.started();
    for (const move of moves) await tapAt(game, ...(await game.point(...move)));
    await game.expect(`${shot.file}: the board after ${MOVES} taps`, { clicks: moves });
    if (shot.menu) {
      const r = await game.rect("#menubar > .menu-title:nth-child(1) > button");
      await tapAt(game, r.x + r.width / 2, r.y + r.height / 2);
      await game.page.waitForFunction(() => document.querySelector('#menubar [role="menu"]:not([hidden])'));
    }
    await game.page.screenshot({ path: join(root, "docs", shot.file) });
    console.log(`screenshot-phone: docs/${shot.file}`);
    await game.close();
  }
} finally {
  await browser.close();
}
