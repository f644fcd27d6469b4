// The one static file server the browser scenarios and the benchmark serve the built page from.
//
// It serves the files of one folder (no subfolders) on 127.0.0.1, on a free port. The folder can
// be swapped, as a new build replaces the files on a real server, and the server logs which
// folder answered each request. Run on its own (node tools/web/server.mjs FOLDER) it prints the
// port it took and serves until killed.
import { readFileSync, readdirSync } from "node:fs";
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

// { url, folder, log, close } of a server of folder's files; setting folder swaps what it serves,
// and log holds [name, the folder that answered or null] for each request.
export async function serveFolder(folder) {
  const server = { folder, log: [] };
  const http = createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    if (name.includes("/") || name.includes("\\") || !readdirSync(server.folder).includes(name)) {
      server.log.push([name, null]);
      response.writeHead(404).end();
      return;
    }
    server.log.push([name, server.folder]);
    response.writeHead(200, { "Content-Type": TYPES[extname(name)] || "application/octet-stream", "Cache-Control": "no-cache" });
    response.end(readFileSync(join(server.folder, name)));
  });
  await new Promise((done) => http.listen(0, "127.0.0.1", done));
  server.port = http.address().port;
  server.url = `http://127.0.0.1:${server.port}/`;
  server.close = () => new Promise((done) => {
    http.closeAllConnections();
    http.close(done);
  });
  return server;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const server = await serveFolder(resolve(process.argv[2]));
  console.log(server.port);
}
