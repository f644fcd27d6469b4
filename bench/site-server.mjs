// Serves a folder of the built site on 127.0.0.1, for bench/web-timing: run on its own
// (node bench/site-server.mjs FOLDER) it prints the free port it took and serves until killed.
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".wasm": "application/wasm",
};

// A static server of the folder's own files (no subfolders), on a free port.
export async function serveFolder(folder) {
  const server = createServer((request, response) => {
    const name = new URL(request.url, "http://x").pathname.slice(1) || "index.html";
    try {
      const body = readFileSync(join(folder, name.replace(/[/\\]/g, "")));
      response.writeHead(200, { "Content-Type": TYPES[extname(name)] || "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return server;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const server = await serveFolder(resolve(process.argv[2]));
  console.log(server.address().port);
}
