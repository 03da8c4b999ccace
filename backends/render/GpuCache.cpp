/*
 * Keeps GL meshes and textures so that each is made on its first request and found by key
 * afterwards. Both caches look up a string key first and do the costly build and upload only on a
 * miss. Meshes are stamped with the frame counter at each request, and EndFrame advances that
 * counter and sweeps out stale ones. Textures stay until their cache is destroyed, and PreloadStep
 * fills that cache through the same Get that drawing uses.
 */
#include "render/GpuCache.h"

#include <cstddef>
#include <vector>

#include "art/Painted.h"
#include "render/TextureUpload.h"

namespace render {

MeshCache::~MeshCache() {
  for (auto& [key, e] : meshes_) Delete(e.mesh);
}

void MeshCache::Delete(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

int MeshCache::EndFrame() {
  ++frame_;
  // A sweep every few seconds is enough to keep the cache to what is drawn.
  if (frame_ % 60 == 0)
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (frame_ - it->second.lastUsed <= kKeepFrames) {
        ++it;
        continue;
      }
      // GpuMesh does not free its GL names itself, so they must be deleted before the entry is
      // erased.
      Delete(it->second.mesh);
      it = meshes_.erase(it);
    }
  const int made = made_;
  made_ = 0;
  return made;
}

const GpuMesh& MeshCache::Get(const MeshShape& shape) {
  key_.clear();
  shape.AppendKey(key_);
  if (auto it = meshes_.find(key_); it != meshes_.end()) {
    it->second.lastUsed = frame_;
    return it->second.mesh;
  }
  ++made_;
  auto built = std::make_shared<const MeshData>(BuildMesh(shape));
  const MeshData& data = *built;
  GpuMesh m;
  m.cpu = built;
  m.doubleSided = data.doubleSided;
  m.boundsMin = data.boundsMin;
  m.boundsMax = data.boundsMax;
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  // The vertex array records this binding, so it must be made while m.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindVertexArray(0);
  // References into an unordered_map survive rehashing, so later insertions leave this one valid;
  // only the sweep's erase ends it.
  return meshes_.emplace(key_, Entry{m, frame_}).first->second.mesh;
}

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
}

GLuint TextureCache::Get(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  ArtWorkTimer timer;
  static const std::uint8_t white[] = {255, 255, 255, 255}, broken[] = {255, 0, 255, 255};
  art::Pixels image = name.empty() ? art::Pixels{1, 1, white} : art::PaintedPixels(name);
  // An image that cannot be had becomes one magenta pixel, cached under its name and so not tried
  // again.
  if (image.width <= 0 || image.height <= 0 || !image.rgba) image = {1, 1, broken};
  GLuint t = 0;
  glGenTextures(1, &t);
  // A miss changes the active unit's 2D binding and does not restore it.
  glBindTexture(GL_TEXTURE_2D, t);
  UploadMipmapped(image.width, image.height, image.rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  textures_.emplace(name, t);
  return t;
}

}  // namespace render

namespace render {

bool TextureCache::PreloadStep(std::chrono::steady_clock::time_point deadline) {
  static const std::vector<std::string> names = art::KnownNames();
  do {
    if (preloaded_ >= names.size()) return true;
    // Names are taken strictly in order, so one unpainted image holds back those after it.
    if (!art::Ready(names[preloaded_])) return false;  // not painted yet: taken on a later frame
    Get(names[preloaded_++]);
  } while (std::chrono::steady_clock::now() < deadline);
  // Still true when the last upload overran the deadline: with three names, preloaded_ is then 3.
  return preloaded_ >= names.size();
}

}  // namespace render
