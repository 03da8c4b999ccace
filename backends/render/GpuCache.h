#pragma once
// GL objects made once and kept: the vertex buffers of procedural meshes (by shape) and the
// textures of generated images (by name). Both need the GL context current for their whole life.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "render/Gl.h"
#include "render/MeshBuilder.h"

namespace render {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  // The mesh on the CPU too, for drawing many small parts in one batch.
  std::shared_ptr<const MeshData> cpu;
  GLsizei indexCount = 0;
  bool doubleSided = false;
  engine::Vec3 boundsMin{}, boundsMax{};
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The mesh of the shape, built and uploaded on first use. Valid until the next EndFrame.
  const GpuMesh& Get(const MeshShape& shape);
  // Ends a frame: meshes unused for kKeepFrames frames are deleted, so that shapes seen once (a
  // size that changed) do not pile up. Returns how many meshes the frame built.
  int EndFrame();
  std::size_t size() const { return meshes_.size(); }

  static constexpr std::uint64_t kKeepFrames = 600;

 private:
  struct Entry {
    GpuMesh mesh;
    std::uint64_t lastUsed = 0;
  };
  void Delete(GpuMesh& m);

  std::unordered_map<std::string, Entry> meshes_;
  std::string key_;  // the key being looked up, kept so that a lookup allocates nothing
  std::uint64_t frame_ = 0;
  int made_ = 0;
};

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture of a generated image ("" gives plain white), repeating, mipmapped.
  GLuint Get(const std::string& name);
  GLuint White() { return Get(""); }
  // Uploads generated images not yet asked for, one after another until `deadline` has passed
  // (at least one) or the next is not painted yet (art::Ready); true once every known image is
  // uploaded. Called between frames, so that no later frame waits for a picture.
  bool PreloadStep(std::chrono::steady_clock::time_point deadline);

 private:
  std::unordered_map<std::string, GLuint> textures_;
  std::size_t preloaded_ = 0;  // KnownNames() before this index are uploaded
};

}  // namespace render
