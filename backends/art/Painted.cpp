/*
 * Holds one process-wide store of the generated images and decides where each comes from. With
 * threads, a background task opens the pack and paints the names it lacks, and requests wait for
 * that task to end. Without threads, an image is copied from the pack, handed in through Arrive or
 * painted when first requested. Painted returns references into the store and PaintedPixels may
 * point straight into the pack, so neither the images nor the pack are replaced once handed out.
 */
#include "art/Painted.h"

#include "art/Pack.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <future>
#include <thread>
#define SILLAGE_PAINT_ON_THREADS 1
#endif

namespace art {

namespace {

struct Store {
  // Declared first because the initialisers of the containers below take their size from it.
  // Painted also relies on the sorted order for its binary search.
  std::vector<std::string> names = KnownNames();  // sorted
  std::vector<Image> images = std::vector<Image>(names.size());
  std::mutex mutex;
  // Map nodes do not move when others are inserted, and nothing is erased, so references returned
  // by Painted stay valid.
  std::map<std::string, Image> others;  // unknown names and names painted on request
  std::vector<std::string> paintedOnRequest;  // known names, in order
  bool expecting = false;                     // a painter elsewhere hands images in (Arrive)
  // The images found in the pack are copied out of it on first request (one at a time each);
  // with threads, the others are painted ahead.
  std::unique_ptr<PackFile> pack;
#ifdef SILLAGE_PAINT_ON_THREADS
  std::once_flag started;
  std::shared_future<void> done;
  // Filled by the background task before its workers start and only read afterwards. That matters
  // because vector<bool> packs neighbouring entries into shared words.
  std::vector<bool> inPack = std::vector<bool>(names.size(), false);
  // One flag per name lets different images be copied at the same time while each is copied just
  // once.
  std::unique_ptr<std::once_flag[]> copied = std::make_unique<std::once_flag[]>(names.size());
#endif
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

void StartPainting([[maybe_unused]] const std::filesystem::path& pack) {
#ifdef SILLAGE_PAINT_ON_THREADS
  Store& s = TheStore();
  // The first call decides which pack is used, and later ones, including those from Painted and
  // PaintedPixels, do nothing. A pack must therefore be named before the first image is requested.
  // The path is captured by value because the task can outlive the caller's argument.
  std::call_once(s.started, [&s, pack] {
    s.done = std::async(std::launch::async, [&s, pack] {
               if (!pack.empty()) {
                 std::string error;
                 if ((s.pack = PackFile::Open(pack, error))) {
                   for (std::size_t i = 0; i < s.names.size(); ++i) s.inPack[i] = s.pack->Has(s.names[i]);
                 } else {
                   engine::Log::Warning(error + "; painting the art instead");
                 }
               }
               std::atomic<std::size_t> next{0};
               auto work = [&] {
                 // fetch_add gives each index to one thread, so every worker writes its own
                 // elements of `images` and needs no lock.
                 for (std::size_t i; (i = next.fetch_add(1)) < s.names.size();)
                   if (!s.inPack[i]) s.images[i] = Generate(s.names[i]);
               };
               const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
               std::vector<std::thread> workers;
               // Counting starts at 1 because this thread works too: 4 cores start 3 extra
               // threads, and 8 or more start 7.
               for (unsigned k = 1; k < std::min(cores, 8u); ++k) workers.emplace_back(work);
               work();
               // The workers use `next` and `work` by reference, so they must finish before this
               // scope ends. Joining also means that the future becomes ready only when all images
               // are done.
               for (std::thread& t : workers) t.join();
             }).share();
  });
#else
  // The pack stays open, so that only the pictures asked for are copied out of it (or uploaded
  // straight from it), each when first asked for. The first pack opened stays, as with threads:
  // pixels handed out from it must stay valid.
  Store& s = TheStore();
  // A pack that failed to open leaves `s.pack` null, so a later call may try again.
  if (pack.empty() || s.pack) return;
  std::string error;
  auto opened = PackFile::Open(pack, error);
  if (!opened) {
    engine::Log::Warning(error + "; painting the art on first use instead");
    return;
  }
  std::lock_guard lock(s.mutex);
  s.pack = std::move(opened);
#endif
}

bool PaintsAhead() {
#ifdef SILLAGE_PAINT_ON_THREADS
  return true;
#else
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.expecting;
#endif
}

bool Ready([[maybe_unused]] const std::string& name) {
#ifdef SILLAGE_PAINT_ON_THREADS
  return true;
#else
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  // Unknown names count as ready because Arrive refuses them, so waiting would gain nothing and
  // Painted generates them itself.
  return (s.pack && s.pack->Has(name)) || s.others.count(name) > 0 || !Known(name);
#endif
}

std::vector<std::string> NotInPack() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> out;
  for (const std::string& name : s.names)
    if (!(s.pack && s.pack->Has(name))) out.push_back(name);
  return out;
}

void ExpectArrivals() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.expecting = true;
}

bool Arrive([[maybe_unused]] const std::string& name, int width, int height,
            [[maybe_unused]] const std::uint8_t* rgba, std::size_t bytes) {
  if (width <= 0 || height <= 0 || !rgba || !Known(name)) return false;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // Checked by division, so that a huge width and height cannot overflow a product. For 2 by 3
  // pixels and 24 bytes: 24 / 4 = 6, 6 % 2 = 0 and 6 / 2 = 3.
  if (bytes % 4 != 0 || bytes / 4 % w != 0 || bytes / 4 / w != h) return false;
#ifdef SILLAGE_PAINT_ON_THREADS
  return false;  // painted here, ahead, already
#else
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  // The first image held for a name stays, since a reference to it may already be in use.
  if ((s.pack && s.pack->Has(name)) || s.others.count(name) > 0) return false;
  s.others.emplace(name, Image{width, height, std::vector<std::uint8_t>(rgba, rgba + bytes)});
  return true;
#endif
}

const Image& Painted(const std::string& name) {
  Store& s = TheStore();
#ifdef SILLAGE_PAINT_ON_THREADS
  StartPainting();
  // Waits for the whole batch, not just for this name. After that `images` keeps its size, so the
  // reference returned below needs no lock.
  s.done.wait();
  if (auto it = std::lower_bound(s.names.begin(), s.names.end(), name); it != s.names.end() && *it == name) {
    const auto i = static_cast<std::size_t>(it - s.names.begin());
    if (s.inPack[i]) std::call_once(s.copied[i], [&] { s.images[i] = *s.pack->Take(name); });
    return s.images[i];
  }
#endif
  // Held while painting too, so two callers asking for the same name cannot both generate it;
  // others wait meanwhile.
  std::lock_guard lock(s.mutex);
  auto it = s.others.find(name);
  if (it == s.others.end()) {
#ifndef SILLAGE_PAINT_ON_THREADS
    if (s.pack && s.pack->Has(name)) return s.others.emplace(name, *s.pack->Take(name)).first->second;
#endif
    it = s.others.emplace(name, Generate(name)).first;
    if (Known(name)) s.paintedOnRequest.push_back(name);
  }
  return it->second;
}

Pixels PaintedPixels(const std::string& name) {
  Pixels p;
#ifdef SILLAGE_PAINT_ON_THREADS
  Store& s = TheStore();
  StartPainting();
  s.done.wait();
  if (auto it = std::lower_bound(s.names.begin(), s.names.end(), name); it != s.names.end() && *it == name)
    if (s.inPack[static_cast<std::size_t>(it - s.names.begin())]) {
      // Points into the pack without filling `images`, so these pixels are not held twice.
      p.rgba = s.pack->PixelsOf(name, p.width, p.height);
      return p;
    }
#else
  Store& s = TheStore();
  if (const std::uint8_t* rgba = s.pack ? s.pack->PixelsOf(name, p.width, p.height) : nullptr) {
    p.rgba = rgba;
    return p;
  }
#endif
  const Image& image = Painted(name);
  p.width = image.width;
  p.height = image.height;
  // The pointer is set only when the buffer holds every pixel the size promises; 2 by 3 needs 24
  // bytes.
  if (image.width > 0 && image.height > 0 &&
      image.rgba.size() >= static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    p.rgba = image.rgba.data();
  return p;
}

std::vector<std::string> PaintedOnRequest() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  // Returns a copy made under the lock, so the caller can walk it while painting goes on.
  return s.paintedOnRequest;
}

}  // namespace art
