// Compiles the program from the base64 text in the page, as soon as the page has read it.
//
// PROGRAM_MODULE is the promise of the compiled module that page.js starts the game from, or null
// where the browser has no WebAssembly. The built-in decoder is far faster than atob's string of
// characters copied one by one, which older browsers still get. The module is compiled there and
// then: browsers compile its functions when they are first called, so this is quick, and sooner
// done than a compile in the background whose answer waits for a turn of the page's loop. A
// browser that compiles only small modules on the page's own thread is given the background
// compile instead.
"use strict";

const PROGRAM_MODULE = typeof WebAssembly === "object" && typeof WebAssembly.compile === "function"
  ? new Promise((resolve) => {
    const text = document.getElementById("program-wasm").textContent.trim();
    let bytes;
    if (typeof Uint8Array.fromBase64 === "function") {
      bytes = Uint8Array.fromBase64(text);
    } else {
      const binary = atob(text);
      bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    }
    try {
      resolve(new WebAssembly.Module(bytes));
    } catch {
      resolve(WebAssembly.compile(bytes));
    }
  })
  : null;
// page.js handles a failure once it runs; until then it is not an unhandled one.
PROGRAM_MODULE?.catch(() => {});
