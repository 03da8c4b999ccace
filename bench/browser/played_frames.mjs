// The frames of a played level in the browser, in Debian's Chromium through playwright-core
// (tests/browser's copy): the built-in player plays (?autoplay=success) from a fresh context for
// SECONDS of wall time, and the work of each animation frame callback (the game's stepping,
// drawing, making art) is timed. Prints, per build, the median over loads of: the median frame's
// work, the longest frame's work after the second frame and when it came, the frames over 16 ms,
// how the pictures the packed data lacks were had (painted on the page's thread, or handed in by
// the art worker), and the median frame's work in each 10 s of game time. With a second site
// folder (another build's build/web/site), that build is loaded in the same rounds too, for a
// before-and-after from one run.
// Usage: node bench/browser/played_frames.mjs [RUNS] [SECONDS] [OTHER_SITE]   (after the web build)
import { createRequire } from "node:module";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serveSites } from "./sites.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const require = createRequire(join(root, "tests", "browser", "package.json"));
const { chromium } = require("playwright-core");
const site = join(root, "build", "web", "site");
const runs = Number(process.argv[2] || 5);
const seconds = Number(process.argv[3] || 25);
const other = process.argv[4];

const server = await serveSites(site, other);
const base = server.base;

const watchFrames = () => {
  const w = (window.__work = []);
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) =>
    raf((ts) => {
      const t0 = performance.now();
      try {
        cb(ts);
      } finally {
        w.push([t0, performance.now() - t0, (window.sillage && window.sillage.time) || 0]);
      }
    });
};

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true });
const builds = [["this build", base], ...(other ? [[other, base + "other/"]] : [])];
const results = Object.fromEntries(builds.map(([name]) => [name, []]));
for (let i = 0; i < runs; ++i) {
  for (const [name, url] of builds) {
    const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
    const page = await context.newPage();
    await page.addInitScript(watchFrames);
    await page.goto(url + "?autoplay=success&seed=5");
    await page.waitForFunction(() => window.sillage && window.sillage.frames > 0, null, { timeout: 30000 });
    await page.waitForTimeout(seconds * 1000);
    results[name].push(
      await page.evaluate(() => {
        const work = window.__work.slice(2);  // the first frame and the one that opens the audio
        const first = window.__work[0] ? window.__work[0][0] : 0;
        const sorted = work.map(([, ms]) => ms).sort((a, b) => a - b);
        const longest = work.reduce((m, f) => (f[1] > m[1] ? f : m), [0, 0]);
        const art = typeof window.sillage.art === "function" ? window.sillage.art() : null;
        // The median frame's work in each 10 s of game time.
        const phases = {};
        for (const [, ms, time] of work) (phases[Math.floor(time / 10) * 10] ||= []).push(ms);
        for (const key of Object.keys(phases)) {
          const list = phases[key].sort((a, b) => a - b);
          phases[key] = list[Math.floor(list.length / 2)];
        }
        return {
          phases,
          frames: work.length,
          median: sorted[Math.floor(sorted.length / 2)] || 0,
          longest: longest[1],
          longestAt: (longest[0] - first) / 1000,
          over16: work.filter(([, ms]) => ms > 16).length,
          painted: art ? art.painted.length : -1,
          arrived: art ? art.arrived : -1,
        };
      }),
    );
    await context.close();
  }
}
await browser.close();
server.close();
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`frames of ${seconds} s of a played level (after the second frame), 390x844 at 3x, median of ${runs} loads:`);
for (const [name] of builds) {
  const r = results[name];
  const m = (key) => median(r.map((x) => x[key]));
  console.log(
    `  ${name.padEnd(16)} frames ${String(m("frames")).padStart(4)}  median work ${m("median").toFixed(1).padStart(5)} ms` +
      `  longest ${m("longest").toFixed(0).padStart(4)} ms (at ${r.map((x) => x.longestAt.toFixed(1)).join(", ")} s)` +
      `  over 16 ms ${m("over16")}  painted on the page ${m("painted")}  from the art worker ${m("arrived")}`,
  );
  const keys = [...new Set(r.flatMap((x) => Object.keys(x.phases)))].map(Number).sort((a, b) => a - b);
  console.log(
    `    median work by game time: ` +
      keys.map((k) => `${k}-${k + 10} s ${median(r.map((x) => x.phases[k] ?? 0)).toFixed(1)}`).join(", ") + " ms",
  );
}
