// The loopback server of the browser benchmarks: `site` at /, a second build's site folder
// (`other`, optional) at /other/, and this folder's bare WebGL2 page at /bare.html. Files are
// sent as they are (no compression: the network is not what is measured).
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { join, extname, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css" };

// Resolves to { base, close } once listening; `base` is the server's address with a final "/".
export async function serveSites(site, other) {
  const server = createServer((req, res) => {
    let path = new URL(req.url, "http://x").pathname;
    let dir = site;
    if (other && path.startsWith("/other/")) [dir, path] = [other, path.slice("/other".length)];
    const file = path === "/bare.html" ? join(here, "bare.html") : join(dir, path === "/" ? "index.html" : path);
    try {
      const body = readFileSync(file);
      res.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  }).listen(0, "127.0.0.1");
  await new Promise((r) => server.once("listening", r));
  return { base: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}
