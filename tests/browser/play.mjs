// The browser build in Debian's Chromium, as a phone would run it (touch, a small portrait
// screen at twice the pixel density), through playwright-core:
//   - stored settings that are not JSON give a warning and the game starts anyway;
//   - the first frame comes within a few seconds and the loading indicator goes; it paints no
//     art (the first view's pictures come packed with the data), at the first level or another;
//   - touch taps on a bottle's button and the OK button (positions from the game's own layout)
//     end the bottle pick and start the flavour pick, with vibration pulses on the way;
//   - the picture is not blank;
//   - the rest of the level is played with touch taps where the built-in player points
//     (?guide=success), and the level ends in success, no frame of it having painted a picture
//     (those of the later views come from the art worker);
//   - the haptic pulses of a pour (one a frame) reach navigator.vibrate as a few long requests,
//     and the sounds of the level are asked of Web Audio;
//   - the settings gear opens its menu, the sound switch is stored, and after a reload with the
//     sound off nothing is played;
//   - after a reload the stored level is the next one;
//   - on a 3x screen the canvas draws at most 2 pixels per point unless ?pixel-ratio sets it;
//   - the server sends precompressed files to a client that takes gzip (plain ones otherwise)
//     with the right content types; the manifest names the app, standalone and portrait, with
//     its icons;
//   - the service worker caches the build: a reload with the network gone still plays, and a new
//     build (a changed file, the site finished again) replaces the cache;
//   - with ?record=1 the touch taps come back as script lines (window.sillage.record() and the
//     page's "Save input" file), written with the stored settings to OUTPUT_DIR for run.sh to
//     replay headless.
// Usage: node play.mjs URL OUTPUT_DIR [SITE_DIR]. SITE_DIR is the folder the server serves, for
// the update check (skipped without it). Exits non-zero with a message on the first failure.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { appendFileSync, readFileSync, writeFileSync } from "node:fs";
import http from "node:http";
import { join } from "node:path";
import { gunzipSync } from "node:zlib";

const [url, outDir, siteDir] = process.argv.slice(2);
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
        (window.__vibrationTimes = window.__vibrationTimes || []).push(performance.now());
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
  const cold = await page.evaluate(() => window.sillage.firstFrameMs);
  check(cold > 0, `the first frame of a first visit came ${Math.round(cold)} ms after navigation began`);
  const paintedFirst = async (what) => {
    const painted = await page.evaluate(() => window.sillage.firstFramePainted);
    check(Array.isArray(painted) && painted.length === 0, `the first frame ${what} painted no art (${painted})`);
  };
  await paintedFirst("of a first visit");
  await page.evaluate(() => window.localStorage.setItem("sillage.settings", "{not json"));
  consoleLines.length = 0;
  await page.goto(url + "?guide=success&seed=5");
  const ms = await firstFrame("load with damaged settings");
  check(ms < 10000, `first frame ${ms} ms after the page was asked for`);
  check(logged("Ignoring stored settings in local storage 'sillage.settings'"), "damaged settings are reported");
  check(
    await page.evaluate(() => {
      const n = window.sillage.notice, el = document.getElementById("notice");
      return !!n && n.problem && n.text.includes("starts from the beginning") && !el.hidden && el.textContent === n.text;
    }),
    "the player sees a notice about the damaged settings",
  );
  await page.screenshot({ path: join(outDir, "notice.png") });
  check(
    await page.evaluate(() => getComputedStyle(document.getElementById("loading")).display === "none"),
    "the loading indicator is gone once the game draws",
  );
  await page.waitForFunction(() => window.sillage.level === 0, null, { timeout: 15000 }).catch(() => fail("level 0 never started"));
  // The music asked for before the first frame waits for the audio context, made after it.
  await page
    .waitForFunction(() => window.sillage.audio && window.sillage.audio.sounds.includes("music"), null, { timeout: 5000 })
    .catch(() => fail("the music asked for at the start never reached Web Audio"));

  const box = await page.locator("#canvas").boundingBox();
  check(box && box.width === 390 && box.height === 844, `the canvas fills the screen (${JSON.stringify(box)})`);
  const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  check(size[0] === 780 && size[1] === 1688, `the canvas draws at the device pixel ratio (${size})`);


  // A button that takes presses now: active, bound, faded in.
  const readyButton = async (name, index = 0, timeout = 15000) => {
    const handle = await page
      .waitForFunction(
        ([n, i]) => {
          const ready = window.sillage.buttons().filter((b) => b.name === n && b.bound && b.alpha >= 0.999);
          return ready.length > i ? ready[i] : null;
        },
        [name, index],
        { timeout },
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
    vibrations.length > 0 && vibrations.every((v) => Number.isInteger(v) && v >= 0),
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
  // after 4 s of game time should a tap not have taken: game time, since on a busy machine the
  // frames come slowly and the game's clock runs behind the wall clock).
  let tapped = 0,
    lastSeq = 0,
    lastTapAt = 0;
  // The level ends about 53 s of game time in; it fails if 120 s of game time go by without an
  // end. The wall-clock bound only stops a game that no longer runs at all: under software WebGL
  // on a busy machine, the game's clock can run at a fifth of the wall clock.
  const deadline = Date.now() + 400000;
  while (Date.now() < deadline) {
    const state = await page.evaluate(() => ({
      hint: window.sillage.hint,
      ended: window.sillage.levelsEnded || 0,
      time: window.sillage.time || 0,
    }));
    if (state.ended > 0 || state.time > 120) break;
    const h = state.hint;
    if (h && (h.seq !== lastSeq || state.time - lastTapAt > 4)) {
      lastSeq = h.seq;
      lastTapAt = state.time;
      await tapAt(h.x, h.y);
      ++tapped;
    }
    await page.waitForTimeout(50);
  }
  const end = await page.evaluate(() => ({ ended: window.sillage.levelsEnded, outcome: window.sillage.lastOutcome }));
  check(end.ended === 1 && end.outcome === "success", `the whole level was played with ${tapped} touch taps (${JSON.stringify(end)})`);
  check(logged("level 0 (record 0): success after"), "the level's end is on the console");
  await page.screenshot({ path: join(outDir, "level-end.png") });
  // The pictures of the later views came from the art worker: no frame of the level painted one.
  const art = await page.evaluate(() => window.sillage.art());
  check(art && art.painted.length === 0 && art.arrived > 0 && art.dropped === 0,
        `the art worker painted the later views' pictures and no frame did (${JSON.stringify(art)})`);

  // Pulses once a frame (270 a pour at 60 frames a second) reach navigator.vibrate merged: a few
  // long requests, however many frames the browser draws.
  const buzz = await page.evaluate(() => ({
    pulses: window.sillage.events.filter((e) => e.kind === "haptic").length,
    requests: window.__vibrations.slice(),
    times: window.__vibrationTimes.slice(),
  }));
  let busiest = 0;
  for (let i = 0, j = 0; i < buzz.times.length; ++i) {
    while (buzz.times[i] - buzz.times[j] > 1000) ++j;
    busiest = Math.max(busiest, i - j + 1);
  }
  check(
    buzz.requests.length * 3 < buzz.pulses && buzz.requests.some((ms) => ms >= 1000) && busiest <= 5,
    `${buzz.pulses} haptic pulses became ${buzz.requests.length} vibration requests, at most ${busiest} in a second`,
  );
  // The level's sounds were asked of Web Audio (heard once a touch has started the context).
  const audio = await page.evaluate(() => window.sillage.audio);
  check(
    audio && ["click", "bottle_pick", "pick", "pour", "spray", "success"].every((n) => audio.sounds.includes(n)),
    `the level's sounds went to Web Audio (context ${audio && audio.state}: ${audio && audio.sounds.join(" ")})`,
  );

  // The settings gear: open the menu, turn the sound off (stored at once), close it.
  const gear = await readyButton("Gear");
  check(gear.width >= 44 && gear.height >= 44, `the settings gear is at least 44 CSS px (${gear.width}x${gear.height})`);
  await tapAt(gear.x + gear.width / 2, gear.y + gear.height / 2);
  const soundSwitch = await readyButton("Sound");
  await tapAt(soundSwitch.x + soundSwitch.width / 2, soundSwitch.y + soundSwitch.height / 2);
  await page
    .waitForFunction(() => JSON.parse(window.localStorage.getItem("sillage.settings") || "{}").SoundOn === 0, null, { timeout: 5000 })
    .catch(() => fail("the sound switch was not stored"));
  await page.screenshot({ path: join(outDir, "settings.png") });
  const backdrop = await readyButton("Backdrop");
  await tapAt(backdrop.x + 10, backdrop.y + 10);
  check(await page.evaluate(() => !window.sillage.buttons().some((b) => b.name === "Sound")), "a tap beside the menu closes it");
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
  await paintedFirst("at the stored level");
  await page.waitForTimeout(1000);
  check((await page.evaluate(() => window.sillage.audio.started)) === 0, "with the sound off nothing is played after a reload");

  // What the server sends: gzip to a client that takes it, plain otherwise, typed right.
  const get = (path, encoding) =>
    new Promise((resolve, reject) => {
      const headers = encoding ? { "Accept-Encoding": encoding } : {};
      http
        .get(new URL(path, url), { headers }, (res) => {
          const chunks = [];
          res.on("data", (c) => chunks.push(c));
          res.on("end", () => resolve({ headers: res.headers, status: res.statusCode, body: Buffer.concat(chunks) }));
        })
        .on("error", reject);
    });
  for (const [file, type] of [
    ["sillage.wasm", "application/wasm"],
    ["sillage.data", "application/octet-stream"],
    ["sillage.js", "text/javascript"],
    ["manifest.webmanifest", "application/manifest+json"],
  ]) {
    const packed = await get(file, "br;q=1.0, gzip;q=0.8");
    const plain = await get(file, "");
    const refused = await get(file, "gzip;q=0, identity");
    const brotliOnly = await get(file, "br");
    check(
      packed.status === 200 && packed.headers["content-encoding"] === "gzip" && packed.headers["content-type"].startsWith(type) &&
        plain.headers["content-encoding"] === undefined && refused.headers["content-encoding"] === undefined &&
        brotliOnly.headers["content-encoding"] === undefined && plain.headers["content-type"].startsWith(type) &&
        packed.headers.vary === "Accept-Encoding" && gunzipSync(packed.body).equals(plain.body) && packed.body.length < plain.body.length,
      `${file} is sent as ${type}, gzip-compressed (${packed.body.length} of ${plain.body.length} bytes) only when the client takes gzip`,
    );
  }

  // The web app manifest and its icons.
  const manifest = JSON.parse((await get("manifest.webmanifest", "")).body.toString());
  check(
    manifest.name === "Sillage" && manifest.display === "standalone" && manifest.orientation === "portrait" &&
      (await page.evaluate(() => document.querySelector('link[rel="manifest"]').getAttribute("href"))) === "manifest.webmanifest",
    `the page links a manifest for a standalone portrait app (${JSON.stringify(manifest).slice(0, 120)}...)`,
  );
  for (const icon of manifest.icons) {
    const png = (await get(icon.src, "")).body;
    const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    check(
      png.subarray(1, 4).toString() === "PNG" && `${w}x${h}` === icon.sizes && icon.type === "image/png",
      `the icon ${icon.src} is a ${w}x${h} PNG`,
    );
  }

  // Offline: the service worker has the build in its cache; a reload without network still plays.
  await page
    .waitForFunction(() => window.sillage.offline === "ready", null, { timeout: 20000 })
    .catch(async () => fail(`the service worker did not take over (${await page.evaluate(() => window.sillage.offline)})`));
  const cacheName = (await get("sw.js", "")).body.toString().match(/const CACHE = "(sillage-[0-9a-f]+)"/)[1];
  check(
    JSON.stringify(await page.evaluate(() => caches.keys())) === JSON.stringify([cacheName]),
    `the build is cached as ${cacheName}`,
  );
  await context.setOffline(true);
  consoleLines.length = 0;
  await page.reload();
  await firstFrame("reload offline");
  check((await page.evaluate(() => window.sillage.storedLevel)) === 1, "with the network gone the game still loads and plays");
  await context.setOffline(false);

  // A new build: a changed file gives a new worker and cache name, which replaces the old cache.
  if (siteDir) {
    appendFileSync(join(siteDir, "page.css"), "\n/* a new build */\n");
    const web = new URL("../../web/", import.meta.url).pathname;
    execFileSync("python3", [join(web, "finish_site.py"), siteDir, join(web, "sw.js.in")]);
    const newName = (await get("sw.js", "")).body.toString().match(/const CACHE = "(sillage-[0-9a-f]+)"/)[1];
    check(newName !== cacheName, `the new build has a cache of its own (${newName})`);
    await page.reload();
    await firstFrame("reload after the update");
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r && r.update()));
    await page
      .waitForFunction((n) => caches.keys().then((k) => k.length === 1 && k[0] === n), newName, { timeout: 20000, polling: 250 })
      .catch(async () => fail(`the old cache was not replaced (${JSON.stringify(await page.evaluate(() => caches.keys()))})`));
    check(true, "the update replaced the cache");
  }

  // Recorded: the stored progress it starts from, two touch taps, the script they make.
  writeFileSync(join(outDir, "settings.json"), await page.evaluate(() => window.localStorage.getItem("sillage.settings")));
  await page.goto(url + "?record=1&seed=5");
  await firstFrame("recording load");
  // A recording steps one 1/60 s per frame, so the game runs slower than the wall clock where
  // the browser draws fewer than 60 frames a second (as a software renderer does): longer waits.
  const recordingStarted = Date.now();
  await page.waitForFunction(() => window.sillage.minigame === "PerfumeBottlePick", null, { timeout: 90000 });
  const recBottle = await readyButton("BottleButton", 0, 60000);
  await tapAt(recBottle.x + recBottle.width / 2, recBottle.y + recBottle.height / 2);
  const recOk = await readyButton("Complete", 0, 60000);
  await tapAt(recOk.x + recOk.width / 2, recOk.y + recOk.height / 2);
  await page
    .waitForFunction(() => window.sillage.minigame === "FlavorPick", null, { timeout: 60000 })
    .catch(() => fail("the recorded taps did not start the flavour pick"));
  console.log(`recording: ${await page.evaluate(() => window.sillage.frames)} frames in ${Date.now() - recordingStarted} ms`);
  await page.screenshot({ path: join(outDir, "recording.png") });
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-input")]);
  const saved = readFileSync(await download.path(), "utf8");
  const recorded = await page.evaluate(() => window.sillage.record());
  const commands = (text) => text.split("\n").filter((l) => l && !l.startsWith("#") && !l.startsWith("wait "));
  check(
    JSON.stringify(commands(recorded)) ===
      JSON.stringify(["press BottleButton#0", "release BottleButton#0", "press Complete#1", "release Complete#1"]),
    `the touch taps are recorded as presses and releases (${JSON.stringify(commands(recorded))})`,
  );
  check(saved.startsWith("# Sillage input") && JSON.stringify(commands(saved)) === JSON.stringify(commands(recorded)),
        "the page saves the recording as a file");
  writeFileSync(join(outDir, "input.txt"), saved);
  writeFileSync(join(outDir, "console.txt"), consoleLines.join("\n") + "\n");

  // A 3x phone: drawn at 2x unless ?pixel-ratio says otherwise; a bad value is reported.
  const dense = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  const densePage = await dense.newPage();
  const denseLines = [];
  densePage.on("console", (m) => denseLines.push(m.text()));
  for (const [query, want] of [["", [780, 1688]], ["?pixel-ratio=3", [1170, 2532]], ["?pixel-ratio=1", [390, 844]], ["?pixel-ratio=x", [780, 1688]]]) {
    await densePage.goto(url + query);
    await densePage
      .waitForFunction(() => window.sillage && window.sillage.frames > 0, null, { timeout: 15000 })
      .catch(() => fail(`no frame drawn at 3x with '${query}'`));
    const got = await densePage.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    check(got[0] === want[0] && got[1] === want[1], `at 3x with '${query}' the canvas has ${got} pixels`);
  }
  check(denseLines.some((l) => l.includes("ignoring ?pixel-ratio=x")), "a bad ?pixel-ratio is reported");
  await dense.close();
} catch (e) {
  if (!process.exitCode) {
    console.error("FAIL: " + (e && e.stack ? e.stack : e));
    console.error("--- last console lines ---\n" + consoleLines.slice(-40).join("\n"));
    process.exitCode = 1;
  }
} finally {
  await browser.close();
}
