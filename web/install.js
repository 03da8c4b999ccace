// Makes the game installable and playable offline: registers the service worker (sw.js), which
// keeps every file of this build in a cache of its own. `window.sillage.offline` tells tests
// where that stands: "unsupported", "registering", "ready" (this page is served by the worker)
// or "failed: ...".
"use strict";
(function () {
  var s = (window.sillage = window.sillage || {});
  if (!("serviceWorker" in navigator) || !window.isSecureContext) {
    s.offline = "unsupported";
    return;
  }
  s.offline = "registering";
  // Registered once the game draws (or has given up): on a first visit the worker downloads the
  // whole build again, which should not compete with the game's own start.
  var registered = false;
  var register = function () {
    if (registered) return;
    registered = true;
    navigator.serviceWorker.register("sw.js").then(
      function () {
        return navigator.serviceWorker.ready.then(function () {
          s.offline = navigator.serviceWorker.controller ? "ready" : "installed";
        });
      },
      function (e) {
        s.offline = "failed: " + e;
      },
    );
    navigator.serviceWorker.addEventListener("controllerchange", function () {
      s.offline = "ready";
    });
  };
  window.addEventListener("load", function () {
    if (s.frames > 0 || document.body.classList.contains("failed")) return register();
    s.onDrawing = register;
    setTimeout(register, 10000);
  });
})();
