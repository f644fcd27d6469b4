// Keeps the game's site for playing offline: exactly the files of one build, in one cache.
//
// make_page.py fills in the build's version and each file's SHA-256. A new build brings a new
// worker, which fetches the new files and keeps them only if every one is the one it was built
// with; it takes over once no page of the old build is open, so a page never gets files of two
// builds, and then it deletes the old build's cache. The cache holds the program only, never a
// game.
"use strict";

const VERSION = @CACHE_VERSION@;
const FILES = @SITE_FILES@;
const PREFIX = "wendrel09-";
const CACHE = PREFIX + VERSION;

const scope = () => self.registration.scope;
const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");

async function fetchChecked(name) {
  const response = await fetch(new Request(new URL(name, scope()), { cache: "no-store" }));
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  const digest = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  // The server already holds another build: this worker is stale, and the next visit brings
  // the worker that belongs to those files.
  if (digest !== FILES[name]) throw new Error(`${name} is not the file of build ${VERSION}`);
  return response;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(FILES);
    const responses = await Promise.all(names.map(fetchChecked));
    const cache = await caches.open(CACHE);
    await Promise.all(names.map((name, i) => cache.put(new URL(name, scope()), responses[i])));
  })().catch(async (error) => {
    await caches.delete(CACHE);
    throw error;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The site's own files come from the cache; anything else goes to the network as it would
// without a worker.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || !request.url.startsWith(scope())) return;
  let name = new URL(request.url).pathname.slice(new URL(scope()).pathname.length);
  if (name === "") name = "index.html";
  if (!Object.hasOwn(FILES, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(new URL(name, scope()))) || fetch(request);
  })());
});
