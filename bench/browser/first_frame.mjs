// First frame in the browser against a bare WebGL2 page, in Debian's Chromium through
// playwright-core (tests/browser's copy), each load in a fresh context (nothing cached), both
// pages interleaved so that machine load hits them alike. Also prints what the site downloads,
// raw and gzip-compressed, and where the time to the first frame went: the page's start-up marks
// (sillage:runtime, sillage:main ... sillage:drawn, from backends/web/Page.h's Mark), medians.
// With a second site folder (another build's build/web/site), that build is loaded in the same
// rounds too, for a before-and-after from one run. For each build it also prints, over the 5 s
// after the first frame, the second frame's work and the longest frame's (the time the page's
// thread spent in one animation frame callback: the game's stepping, drawing, making art and
// sounds; with the index of that frame in each load), the longest timer task between frames (the
// sounds made ahead), the longest gap between animation frames and the longest task the browser
// reports (which also hold the browser's own drawing).
// Usage: node bench/browser/first_frame.mjs [RUNS] [OTHER_SITE]   (after the web build: build/web/site)
import { createRequire } from "node:module";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serveSites } from "./sites.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const require = createRequire(join(root, "tests", "browser", "package.json"));
const { chromium } = require("playwright-core");
const site = join(root, "build", "web", "site");
const runs = Number(process.argv[2] || 9);
const other = process.argv[3];

const server = await serveSites(site, other);
const base = server.base;

let total = 0, totalGz = 0;
console.log("download (bytes, raw and gzip -9):");
for (const name of readdirSync(site).sort()) {
  if (!statSync(join(site, name)).isFile() || name.endsWith(".gz")) continue;  // the server's copies
  const body = readFileSync(join(site, name));
  const gz = gzipSync(body, { level: 9 }).length;
  total += body.length;
  totalGz += gz;
  console.log(`  ${name.padEnd(14)} ${String(body.length).padStart(9)} ${String(gz).padStart(9)}`);
}
console.log(`  ${"total".padEnd(14)} ${String(total).padStart(9)} ${String(totalGz).padStart(9)}`);

// Every animation frame callback is timed, and long tasks between them are caught by a
// PerformanceObserver (tasks over 50 ms) and by timing the page's timers (setTimeout callbacks).
const watchFrames = () => {
  const w = (window.__frames = { work: [], gaps: [], tasks: [], longTasks: [] });
  const raf = window.requestAnimationFrame.bind(window);
  let last = 0;
  window.requestAnimationFrame = (cb) =>
    raf((ts) => {
      const t0 = performance.now();
      if (last) w.gaps.push([t0, t0 - last]);
      last = t0;
      const frame = (window.sillage && window.sillage.frames) || 0;
      try {
        cb(ts);
      } finally {
        w.work.push([t0, performance.now() - t0, frame]);
      }
    });
  const timeout = window.setTimeout.bind(window);
  window.setTimeout = (cb, ms, ...args) =>
    timeout(
      typeof cb === "function"
        ? (...a) => {
            const t0 = performance.now();
            try {
              cb(...a);
            } finally {
              w.tasks.push([t0, performance.now() - t0]);
            }
          }
        : cb,
      ms,
      ...args,
    );
  try {
    new PerformanceObserver((list) => list.getEntries().forEach((e) => w.longTasks.push([e.startTime, e.duration]))).observe({ type: "longtask", buffered: true });
  } catch {}
};

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true });
const times = { game: [], other: [], bare: [] };
const later = { game: [], other: [] };  // per load: longest frame work, task, gap and long task after the first frame
const marks = [];
const pages = [["game", base], ...(other ? [["other", base + "other/"]] : []), ["bare", base + "bare.html"]];
for (let i = 0; i < runs; ++i) {
  for (const [key, url] of pages) {
    const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
    const page = await context.newPage();
    if (key !== "bare") await page.addInitScript(watchFrames);
    await page.goto(url);
    await page.waitForFunction(() => window.sillage && window.sillage.frames > 0 && window.sillage.firstFrameMs > 0, null, { timeout: 30000 });
    times[key].push(await page.evaluate(() => window.sillage.firstFrameMs));
    if (key !== "bare") {
      await page.waitForFunction(() => performance.now() > window.sillage.firstFrameMs + 5000, null, { timeout: 30000, polling: 200 });
      later[key].push(
        await page.evaluate(() => {
          const from = window.sillage.firstFrameMs, to = from + 5000, w = window.__frames;
          const most = (list) => Math.max(0, ...list.filter(([at]) => at > from && at < to).map(([, ms]) => ms));
          const frames = w.work.filter(([at]) => at > from && at < to).length;
          const second = w.work.find(([, , frame]) => frame === 1);
          const longest = w.work.filter(([at]) => at > from && at < to).sort((a, b) => b[1] - a[1])[0] || [0, 0, 0];
          return { work: most(w.work), task: most(w.tasks), gap: most(w.gaps), longTask: most(w.longTasks), frames,
                   second: second ? second[1] : 0, longestFrame: longest[2] };
        }),
      );
    }
    if (key === "game")
      marks.push(await page.evaluate(() => Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name, m.startTime]))));
    await context.close();
  }
}
await browser.close();
server.close();
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const game = median(times.game), bare = median(times.bare);
console.log(`first frame after navigation began, 390x844 at 3x, median of ${runs}:`);
console.log(`  sillage           ${game.toFixed(0).padStart(6)} ms  ${(game / bare).toFixed(2)}x the peer`);
if (other) {
  const before = median(times.other);
  console.log(`  ${other.padEnd(16)} ${before.toFixed(0).padStart(6)} ms  ${(before / bare).toFixed(2)}x the peer, ${(before / game).toFixed(2)}x this build`);
}
console.log(`  bare WebGL2 page  ${bare.toFixed(0).padStart(6)} ms`);
console.log("the 5 s after the first frame (median over loads of each load's longest, ms):");
for (const key of ["game", ...(other ? ["other"] : [])]) {
  const m = (field) => median(later[key].map((l) => l[field])).toFixed(0).padStart(5);
  console.log(`  ${(key === "game" ? "sillage" : other).padEnd(16)}  second frame's work ${m("second")}  longest frame's work ${m("work")} (frame ${later[key].map((l) => l.longestFrame).join(",")})  timer task ${m("task")}  frame gap ${m("gap")}  long task ${m("longTask")}  frames ${m("frames")}`);
}
const names = [...new Set(marks.flatMap((m) => Object.keys(m)))].sort((a, b) => median(marks.map((m) => m[a] ?? Infinity)) - median(marks.map((m) => m[b] ?? Infinity)));
if (names.length) {
  console.log("start-up marks of sillage (median ms after navigation began, and since the previous mark):");
  let previous = 0;
  for (const name of names) {
    const at = median(marks.map((m) => m[name] ?? NaN));
    console.log(`  ${name.padEnd(18)} ${at.toFixed(0).padStart(6)} ${("+" + (at - previous).toFixed(0)).padStart(6)}`);
    previous = at;
  }
}
