#pragma once
// The page's art worker (app/web/ArtWorkerMain.cpp, sillage-art.js beside the page): the game's
// pictures that the packed data lacks are painted there, on a thread of the browser's, and handed
// to the art store (art::Arrive) as they come, so that the renderers upload each one a little at
// a time before it is shown and no frame stops to paint it. A picture asked for before it came is
// painted on the page's thread as before; so is everything where workers cannot be made.

namespace web {

struct ArtWorker {
  // Starts the worker with every picture the pack lacks (art::NotInPack), once; false when no
  // worker could be made (nothing is expected then). Call it after the first frame: the worker's
  // code downloads and compiles while the page plays.
  static bool Start();
  // Pictures handed in so far, and those dropped (not a known name, at hand already, or of the
  // wrong size).
  static int arrived();
  static int dropped();
};

}  // namespace web
