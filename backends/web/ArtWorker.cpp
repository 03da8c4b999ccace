/*
 * Has a browser worker paint the pictures the pack lacks and passes each one that comes back to
 * the art store. Start joins the names and makes the worker, then returns without waiting. The
 * pictures come later as messages on the page's thread, where sillage_art_arrived counts each as
 * arrived or dropped.
 */
#include "web/ArtWorker.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "art/Painted.h"
#include "web/Page.h"

namespace {
int arrivedCount = 0;
int droppedCount = 0;
}  // namespace

// 1 when the worker was made; it is sent the names (one a line) once it says it is ready, and each
// picture it sends back is copied into the program's memory for sillage_art_arrived.
// clang-format off
EM_JS(int, sillage_art_worker_start, (const char* namesText), {
  if (typeof Worker === "undefined") return 0;
  var names = UTF8ToString(namesText).split("\n").filter(function (n) { return n.length > 0; });
  var worker;
  try {
    worker = new Worker("sillage-art.js");
  } catch (e) {
    console.warn("sillage: no art worker (" + e + "); pictures are painted when first shown");
    return 0;
  }
  worker.onmessage = function (e) {
    var d = e.data || {};
    if (d.ready) {
      worker.postMessage({ names: names });
      return;
    }
    // A message of another shape is ignored and changes neither count.
    if (typeof d.name !== "string" || !(d.pixels instanceof Uint8Array)) return;
    var bytes = d.pixels.length;
    // At least one byte is asked for, because malloc(0) may give null.
    var at = _malloc(Math.max(1, bytes));
    var size = lengthBytesUTF8(d.name) + 1;
    var name = _malloc(size);
    HEAPU8.set(d.pixels, at);
    stringToUTF8(d.name, name, size);
    // Both buffers are freed right after this call, so the picture's data is valid only until it
    // returns.
    _sillage_art_arrived(name, d.width | 0, d.height | 0, at, bytes);
    _free(name);
    _free(at);
  };
  worker.onerror = function (e) {
    console.warn("sillage: the art worker failed (" + (e && e.message ? e.message : e) +
                 "); pictures not painted yet are painted when first shown");
  };
  return 1;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void sillage_art_arrived(const char* name, int width, int height,
                                                        const std::uint8_t* rgba, int bytes) {
  // The sign is checked before the cast, which would turn -1 into a huge size.
  if (bytes >= 0 && art::Arrive(name, width, height, rgba, static_cast<std::size_t>(bytes)))
    ++arrivedCount;
  else
    ++droppedCount;
}

namespace web {

bool ArtWorker::Start() {
  static bool started = false;
  if (started) return true;
  std::string names;
  // Names "a" and "b" give "a\nb\n"; the empty piece after the last newline is filtered out in the
  // script.
  for (const std::string& name : art::NotInPack()) names += name + "\n";
  if (names.empty() || !sillage_art_worker_start(names.c_str())) return false;
  // Set only once a worker exists, so a failed start can be tried again.
  started = true;
  art::ExpectArrivals();
  return true;
}

int ArtWorker::arrived() { return arrivedCount; }
int ArtWorker::dropped() { return droppedCount; }

}  // namespace web
