#pragma once
#include <chrono>
#include <cstdint>

namespace render {

// Uploads RGBA pixels (width * height * 4 bytes) to the bound 2D texture with its whole mipmap
// chain, each level a 2x2 box average of the one above, made on the CPU: the software
// rasteriser's glGenerateMipmap costs several milliseconds per picture.
void UploadMipmapped(int width, int height, const std::uint8_t* rgba);

// Textures made from generated art (the wait for its painting included) since the counter was
// last cleared: the renderer reports them per frame.
struct ArtWork {
  int textures = 0;
  double seconds = 0;     // wall time
  double cpuSeconds = 0;  // this thread's CPU time: what the work costs on a machine not shared
};
ArtWork& ArtWorkCounter();

// Adds its lifetime and one texture to ArtWorkCounter().
class ArtWorkTimer {
 public:
  ArtWorkTimer() : start_(std::chrono::steady_clock::now()), cpuStart_(ThreadCpuSeconds()) {}
  ~ArtWorkTimer() {
    ArtWork& w = ArtWorkCounter();
    ++w.textures;
    w.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    w.cpuSeconds += ThreadCpuSeconds() - cpuStart_;
  }
  ArtWorkTimer(const ArtWorkTimer&) = delete;
  ArtWorkTimer& operator=(const ArtWorkTimer&) = delete;

 private:
  static double ThreadCpuSeconds();
  std::chrono::steady_clock::time_point start_;
  double cpuStart_;
};

}  // namespace render
