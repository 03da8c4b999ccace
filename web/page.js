// The page around the game: a loading indicator until the first frame is drawn, then only the
// canvas. `window.sillage` is the game's readable state (frames, level, mini-game, events, log
// lines, hint), filled in by the program (backends/web/Page.cpp); `sillage.buttons()` lists the
// buttons that take presses now with their rectangles in CSS pixels from the canvas's corner.
// With ?record=1, `sillage.record()` returns the input recorded so far as a script for the
// headless runner, and a small link in the corner saves it as a file.
"use strict";
(function () {
  var text = document.getElementById("loading-text");
  var s = (window.sillage = window.sillage || {});
  s.frames = 0;
  s.events = s.events || [];
  s.logs = s.logs || [];
  s.onFirstFrame = function () {
    // Milliseconds from the start of the page's navigation to the first frame drawn.
    s.firstFrameMs = performance.now();
    document.body.classList.add("playing");
    if (typeof s.onDrawing === "function") s.onDrawing();
  };
  s.onFailure = function (message) {
    document.body.classList.add("failed");
    text.textContent = message;
  };
  s.record = function () {
    if (!window.Module || typeof Module._sillage_record_text !== "function") return "";
    return Module.UTF8ToString(Module._sillage_record_text());
  };
  var record = new URLSearchParams(location.search).get("record");
  if (record && record !== "0") {
    var save = document.createElement("a");
    save.id = "save-input";
    save.href = "#";
    save.textContent = "Save input";
    save.addEventListener("click", function (e) {
      e.preventDefault();
      var url = URL.createObjectURL(new Blob([s.record()], { type: "text/plain" }));
      var a = document.createElement("a");
      a.href = url;
      a.download = "sillage-input.txt";
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () {
        URL.revokeObjectURL(url);
      }, 1000);
    });
    document.body.appendChild(save);
  }
  // A short line over the game (the progress not being saved, then saved again).
  var notice = document.getElementById("notice");
  var noticeTimer = 0;
  s.onNotice = function (n) {
    if (!notice) return;
    notice.textContent = n.text;
    notice.classList.toggle("problem", n.problem);
    notice.hidden = false;
    clearTimeout(noticeTimer);
    if (n.seconds > 0) noticeTimer = setTimeout(function () { notice.hidden = true; }, 1000 * n.seconds);
  };
  // How the pictures the packed data lacks were had: { painted: [names painted on the page's
  // thread, in order], arrived: N from the art worker, dropped: N sent in vain }.
  s.art = function () {
    if (!window.Module || typeof Module._sillage_art_json !== "function") return null;
    return JSON.parse(Module.UTF8ToString(Module._sillage_art_json()));
  };
  s.buttons = function () {
    if (!window.Module || typeof Module._sillage_buttons_json !== "function") return [];
    return JSON.parse(Module.UTF8ToString(Module._sillage_buttons_json()));
  };

  // The drawing context is made as soon as the program's script has run (index.html calls this
  // from its load event), while the code and data download and the code compiles off the page's
  // thread: making one (the GPU process's side included) is a good part of the time to the first
  // frame. It has the size the program will ask for (backends/web/WebCanvas.cpp: the CSS size
  // times the device pixel ratio, at most ?pixel-ratio, 2 by default) and the attributes it asks
  // for, and the browser hands the program this same context.
  s.prepareCanvas = function () {
    var canvas = document.getElementById("canvas");
    if (s.frames > 0) return;
    var most = parseFloat(new URLSearchParams(location.search).get("pixel-ratio"));
    if (!(most >= 0.5 && most <= 8)) most = 2;
    var ratio = Math.min(window.devicePixelRatio > 0 ? window.devicePixelRatio : 1, most);
    var box = canvas.getBoundingClientRect();
    canvas.width = Math.max(1, Math.round(box.width * ratio));
    canvas.height = Math.max(1, Math.round(box.height * ratio));
    try {
      canvas.getContext("webgl2", { alpha: false, depth: true, stencil: false, antialias: true, premultipliedAlpha: false });
    } catch (e) {
      // The program reports a browser without WebGL2 itself.
    }
  };

  window.Module = {
    canvas: document.getElementById("canvas"),
    print: function (line) {
      console.log(line);
    },
    printErr: function (line) {
      console.warn(line);
    },
    // Download progress of the packed content, as "Downloading data... (done/total)".
    setStatus: function (status) {
      if (document.body.classList.contains("failed")) return;
      var m = /\((\d+)\/(\d+)\)/.exec(status || "");
      if (m && +m[2] > 0) text.textContent = "Loading… " + Math.round((100 * +m[1]) / +m[2]) + "%";
      else if (status) text.textContent = "Loading…";
    },
    // The program's code and data are in: its constructors have run and main comes next.
    onRuntimeInitialized: function () {
      if (window.performance && performance.mark) performance.mark("sillage:runtime");
    },
    onAbort: function (what) {
      s.onFailure("Sillage stopped: " + what);
    },
  };
  window.addEventListener("error", function (e) {
    if (!document.body.classList.contains("playing")) s.onFailure("Sillage cannot start: " + e.message);
  });
})();
