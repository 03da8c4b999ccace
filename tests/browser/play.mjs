// The browser build in Debian's Chromium, as a phone would run it (touch, a small portrait
// screen at twice the pixel density), through playwright-core:
//   - stored settings that are not JSON give a warning and the game starts anyway;
//   - the first frame comes within a few seconds and the loading indicator goes;
//   - touch taps on a bottle's button and the OK button (positions from the game's own layout)
//     end the bottle pick and start the flavour pick, with vibration pulses on the way;
//   - the picture is not blank;
//   - the rest of the level is played with touch taps where the built-in player points
//     (?guide=success), and the level ends in success;
//   - after a reload the stored level is the next one.
// Usage: node play.mjs URL OUTPUT_DIR. Exits non-zero with a message on the first failure.
import { chromium } from "playwright-core";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const [url, outDir] = process.argv.slice(2);
if (!url || !outDir) {
  console.error("usage: node play.mjs URL OUTPUT_DIR");
  process.exit(2);
}

const consoleLines = [];
function fail(message) {
  console.error("FAIL: " + message);
  console.error("--- last console lines ---\n" + consoleLines.slice(-40).join("\n"));
  process.exitCode = 1;
  throw new Error(message);
}
function check(condition, message) {
  if (!condition) fail(message);
  console.log("ok: " + message);
}

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true });
try {
  const context = await browser.newContext({
    hasTouch: true,
    isMobile: true,
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 2,
  });
  // Records what the game asks the Vibration API for.
  await context.addInitScript(() => {
    window.__vibrations = [];
    Object.defineProperty(Navigator.prototype, "vibrate", {
      configurable: true,
      value: (pattern) => {
        window.__vibrations.push(pattern);
        return true;
      },
    });
  });
  const page = await context.newPage();
  page.on("console", (m) => consoleLines.push(`[${m.type()}] ${m.text()}`));
  page.on("pageerror", (e) => consoleLines.push(`[pageerror] ${e.message}`));

  const firstFrame = async (what) => {
    const started = Date.now();
    await page
      .waitForFunction(() => window.sillage && window.sillage.frames > 0, null, { timeout: 15000 })
      .catch(() => fail(`no frame drawn within 15 s (${what})`));
    return Date.now() - started;
  };
  const logged = (fragment) => consoleLines.some((l) => l.includes(fragment));

  // Corrupt stored settings: a warning, and the game plays from the start.
  await page.goto(url);
  await firstFrame("first load");
  await page.evaluate(() => window.localStorage.setItem("sillage.settings", "{not json"));
  consoleLines.length = 0;
  await page.goto(url + "?guide=success&seed=5");
  const ms = await firstFrame("load with damaged settings");
  check(ms < 10000, `first frame ${ms} ms after the page was asked for`);
  check(logged("Ignoring stored settings in local storage 'sillage.settings'"), "damaged settings are reported");
  check(
    await page.evaluate(() => getComputedStyle(document.getElementById("loading")).display === "none"),
    "the loading indicator is gone once the game draws",
  );
  await page.waitForFunction(() => window.sillage.level === 0, null, { timeout: 15000 }).catch(() => fail("level 0 never started"));

  const box = await page.locator("#canvas").boundingBox();
  check(box && box.width === 390 && box.height === 844, `the canvas fills the screen (${JSON.stringify(box)})`);
  const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  check(size[0] === 780 && size[1] === 1688, `the canvas draws at the device pixel ratio (${size})`);

  // A button that takes presses now: active, bound, faded in.
  const readyButton = async (name, index = 0) => {
    const handle = await page
      .waitForFunction(
        ([n, i]) => {
          const ready = window.sillage.buttons().filter((b) => b.name === n && b.bound && b.alpha >= 0.999);
          return ready.length > i ? ready[i] : null;
        },
        [name, index],
        { timeout: 15000 },
      )
      .catch(() => fail(`no ready ${name} button`));
    return handle.jsonValue();
  };
  const tapAt = (x, y) => page.touchscreen.tap(box.x + x, box.y + y);

  // The bottle pick with touch: the second bottle, then OK.
  await page.waitForFunction(() => window.sillage.minigame === "PerfumeBottlePick", null, { timeout: 15000 });
  const bottle = await readyButton("BottleButton", 1);
  await tapAt(bottle.x + bottle.width / 2, bottle.y + bottle.height / 2);
  const ok = await readyButton("Complete");
  await tapAt(ok.x + ok.width / 2, ok.y + ok.height / 2);
  await page
    .waitForFunction(() => window.sillage.minigame === "FlavorPick", null, { timeout: 15000 })
    .catch(() => fail("the flavour pick did not start after the taps"));
  const events = await page.evaluate(() => window.sillage.events);
  check(
    events.some((e) => e.kind === "panel" && e.name === "BottlePickCanvas" && e.op === "hide"),
    "touch taps ended the bottle pick and started the flavour pick",
  );
  const vibrations = await page.evaluate(() => window.__vibrations);
  check(
    vibrations.length > 0 && vibrations.every((v) => [10, 25, 50].includes(v)),
    `haptic pulses reached navigator.vibrate (${JSON.stringify(vibrations)})`,
  );

  // Not blank: many colours, none covering nearly everything.
  const png = await page.screenshot({ path: join(outDir, "flavour-pick.png") });
  const stats = await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const c = new OffscreenCanvas(image.width, image.height);
    const g = c.getContext("2d");
    g.drawImage(image, 0, 0);
    const data = g.getImageData(0, 0, image.width, image.height).data;
    const counts = new Map();
    for (let i = 0; i < data.length; i += 4) {
      const key = ((data[i] >> 3) << 10) | ((data[i + 1] >> 3) << 5) | (data[i + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    return { colours: counts.size, top: Math.max(...counts.values()) / (data.length / 4) };
  }, png.toString("base64"));
  check(stats.colours > 200 && stats.top < 0.6, `the picture is not blank (${JSON.stringify(stats)})`);

  // The rest of the level: tap where the built-in player points, each pointing once (again
  // after a while should a tap not have taken).
  let tapped = 0,
    lastSeq = 0,
    lastTapAt = 0;
  const deadline = Date.now() + 150000;
  while (Date.now() < deadline) {
    const state = await page.evaluate(() => ({ hint: window.sillage.hint, ended: window.sillage.levelsEnded || 0 }));
    if (state.ended > 0) break;
    const h = state.hint;
    if (h && (h.seq !== lastSeq || Date.now() - lastTapAt > 4000)) {
      lastSeq = h.seq;
      lastTapAt = Date.now();
      await tapAt(h.x, h.y);
      ++tapped;
    }
    await page.waitForTimeout(50);
  }
  const end = await page.evaluate(() => ({ ended: window.sillage.levelsEnded, outcome: window.sillage.lastOutcome }));
  check(end.ended === 1 && end.outcome === "success", `the whole level was played with ${tapped} touch taps (${JSON.stringify(end)})`);
  check(logged("level 0 (record 0): success after"), "the level's end is on the console");
  await page.screenshot({ path: join(outDir, "level-end.png") });
  const stored = await page.evaluate(() => JSON.parse(window.localStorage.getItem("sillage.settings")));
  check(stored && stored.LevelIndex === 1, `the next level is stored (${JSON.stringify(stored)})`);

  // A reload starts from the stored level.
  consoleLines.length = 0;
  await page.reload();
  await firstFrame("reload");
  await page
    .waitForFunction(() => window.sillage.level === 1, null, { timeout: 15000 })
    .catch(() => fail("after a reload the game did not start at the stored level"));
  check((await page.evaluate(() => window.sillage.storedLevel)) === 1, "after a reload the stored level is kept");
  writeFileSync(join(outDir, "console.txt"), consoleLines.join("\n") + "\n");
} catch (e) {
  if (!process.exitCode) {
    console.error("FAIL: " + (e && e.stack ? e.stack : e));
    console.error("--- last console lines ---\n" + consoleLines.slice(-40).join("\n"));
    process.exitCode = 1;
  }
} finally {
  await browser.close();
}
