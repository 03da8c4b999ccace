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
  window.addEventListener("load", function () {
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
  });
})();
