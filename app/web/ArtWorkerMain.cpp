// The page's art worker (web/CMakeLists.txt builds it as sillage-art.js and .wasm): paints the
// game's pictures on a thread of the browser's own, so that the page's thread never stops a
// frame to paint one. The page (backends/web/ArtWorker.cpp) sends the names it wants, in order,
// once this says it is ready; each picture goes back as soon as it is painted, its RGBA pixels
// moved to the page rather than copied. One picture a task, so that the worker reads new lists
// between pictures.
//
// Only the painter is linked in, not the engine: the painter's warnings (a name it does not know,
// which gets a placeholder) go to the worker's console.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "art/GeneratedImages.h"
#include "engine/core/Log.h"

namespace engine {
void Log::Info(const std::string& text) { std::printf("%s\n", text.c_str()); }
void Log::Warning(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
void Log::Error(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
}  // namespace engine

// clang-format off
EM_JS(void, sillage_art_listen, (), {
  var wanted = [];
  var busy = false;
  function next() {
    busy = wanted.length > 0;
    if (!busy) return;
    var name = wanted.shift();
    var size = lengthBytesUTF8(name) + 1;
    var text = _malloc(size);
    stringToUTF8(name, text, size);
    _sillage_art_paint(text);
    _free(text);
    setTimeout(next, 0);
  }
  self.onmessage = function (e) {
    var names = (e.data && e.data.names) || [];
    for (var i = 0; i < names.length; ++i) if (typeof names[i] === "string") wanted.push(names[i]);
    if (!busy) next();
  };
  self.postMessage({ ready: true });
});

EM_JS(void, sillage_art_post, (const char* name, int width, int height, const std::uint8_t* rgba, int bytes), {
  var pixels = HEAPU8.slice(rgba, rgba + bytes);
  self.postMessage({ name: UTF8ToString(name), width: width, height: height, pixels: pixels }, [pixels.buffer]);
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void sillage_art_paint(const char* name) {
  const art::Image image = art::Generate(name);
  sillage_art_post(name, image.width, image.height, image.rgba.data(), static_cast<int>(image.rgba.size()));
}

int main() {
  sillage_art_listen();
  return 0;
}
