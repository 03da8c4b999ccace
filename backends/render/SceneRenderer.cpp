#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <vector>

#include "art/GeneratedImages.h"
#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidColliders.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/RenderData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "render/Billboards.h"
#include "render/Figure.h"
#include "render/FigureLooks.h"
#include "render/GpuCache.h"
#include "render/LiquidSurface.h"
#include "render/Mat4.h"
#include "render/SceneShaders.h"
#include "render/Shader.h"

namespace render {

using engine::Color;
using engine::Vec3;

namespace {

// ------------------------------------------------------------------ draw lists

struct DrawItem {
  const GpuMesh* mesh;
  Mat4 world;
  Color color;
  GLuint texture;
  int mode;
  bool cull = true;
  float depth = 0;  // view-space depth of its centre, for sorting
  float rim = 0.25f;  // strength of the rim light (figures stand out from the wall)
  std::uint32_t order = 0;  // when it was added, which breaks ties of depth
};

struct BillboardBatch {
  std::size_t first, count;
  GLuint texture;  // 0: soft discs
  float depth;
};

struct Receiver {
  float top, minX, maxX, minZ, maxZ;
};

struct Bounds {
  Vec3 lo, hi;
  Vec3 centre() const { return (lo + hi) * 0.5f; }
};

Bounds WorldBounds(const GpuMesh& m, const Mat4& world) {
  Bounds b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (int i = 0; i < 8; ++i) {
    Vec3 p{(i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
           (i & 4) ? m.boundsMax.z : m.boundsMin.z};
    Vec3 w = world.TransformPoint(p);
    b.lo = {std::min(b.lo.x, w.x), std::min(b.lo.y, w.y), std::min(b.lo.z, w.z)};
    b.hi = {std::max(b.hi.x, w.x), std::max(b.hi.y, w.y), std::max(b.hi.z, w.z)};
  }
  return b;
}

bool Finite(const Mat4& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

unsigned HashName(const std::string& s) {
  unsigned h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// A face's blend shapes include the blink (see IsFace), asked without copying the names.
bool IsFaceMesh(const engine::Mesh& mesh) {
  for (int i = 0; i < mesh.blendShapeNames.Count(); ++i)
    if (mesh.blendShapeNames[i] == "EyeBlinkLeft") return true;
  return false;
}

// Colour of a mesh renderer with no material yet (a label before one is chosen): plain paper.
constexpr Color kUnsetMaterial{0.93f, 0.91f, 0.87f, 1};
constexpr Color kPlaceholder{1, 0, 1, 1};
constexpr float kHeadScale = 1.3f;
constexpr float kLiquidMix = 0.7f;  // how far each particle's colour goes towards the mix
// A drop faster than this (m/s) trails samples of this weight over this long a way back.
constexpr float kTrailSpeed = 0.3f;
constexpr float kTrailSeconds = 0.035f;
constexpr float kTrailWeight = 0.5f;

}  // namespace

struct SceneRenderer::Impl {
  Shader mesh{"mesh", kSceneMeshVs, kSceneMeshFs};
  Shader billboard{"billboard", kSceneBillboardVs, kSceneBillboardFs};
  MeshCache meshes;
  TextureCache textures;
  GLuint quadVao = 0, quadVbo = 0, instanceVbo = 0;
  std::size_t instanceCapacity = 0;

  SceneStats stats;
  std::string glError;
  bool checkGlErrors = true, shadersChecked = false;
  std::set<std::string> warned;

  // Per frame.
  engine::World* world = nullptr;
  Mat4 view, proj, viewProj;
  Vec3 camPos{}, lightDir{0, 1, 0};
  std::vector<DrawItem> opaque, transparent, blobs;
  std::vector<Receiver> receivers;
  struct Caster {
    Bounds bounds;
    bool glass;
  };
  std::vector<Caster> casters;
  std::vector<Billboard> particles;
  // The liquid: the particles of the camera's fluid renderers, the cups that hold them, and the
  // surface over them (LiquidSurface.h), drawn from a buffer of its own.
  std::vector<LiquidParticle> liquidParticles;
  std::vector<Vec3> liquidVelocities;  // of the drops at the front of liquidParticles
  std::vector<LiquidVessel> vessels;
  float liquidRadius = 0;
  LiquidSurface liquid;
  GLuint liquidVao = 0, liquidVbo = 0, liquidIbo = 0;
  std::size_t liquidVertexCapacity = 0, liquidIndexCapacity = 0;
  // What the surface in the buffers was built from: the same particles in the same vessels give
  // the same surface, which is then neither built nor uploaded again.
  std::vector<LiquidParticle> builtParticles;
  std::vector<LiquidVessel> builtVessels;
  float builtRadius = -1;
  bool liquidUploaded = false;
  std::vector<BillboardBatch> batches;
  // The figure whose subtree is being walked: its face follows the head.
  struct FigureContext {
    Mat4 head;
    float neck;
    Color skin;
  };

  Impl() {
    MakeScreenQuad(quadVao, quadVbo);
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto stride = static_cast<GLsizei>(sizeof(Billboard));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
  }

  // Waits for the two programs (throws when one failed) and sets what never changes in them.
  void CheckShaders() {
    if (shadersChecked) return;
    mesh.Check();
    billboard.Check();
    mesh.Use();
    glUniform1i(mesh.Uniform("uTex"), 0);
    billboard.Use();
    glUniform1i(billboard.Uniform("uTex"), 0);
    shadersChecked = true;
  }

  ~Impl() {
    if (liquidVao) {
      glDeleteBuffers(1, &liquidVbo);
      glDeleteBuffers(1, &liquidIbo);
      glDeleteVertexArrays(1, &liquidVao);
    }
    if (batchVao) {
      glDeleteBuffers(1, &batchVbo);
      glDeleteBuffers(1, &batchIbo);
      glDeleteVertexArrays(1, &batchVao);
    }
    glDeleteBuffers(1, &quadVbo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &quadVao);
  }

  void WarnOnce(const std::string& key, const std::string& text) {
    if (warned.insert(key).second && world) world->log().Write(engine::LogLevel::Warning, text);
  }

  float ViewDepth(Vec3 p) const { return view.TransformPoint(p).z; }

  // Whether any of a mesh's box corners could be on screen: false when all eight lie beyond one
  // side of the view (left, right, below, above, behind or too far), so it need not be drawn.
  bool InView(const GpuMesh& m, const Mat4& world) const {
    const Mat4 clip = viewProj * world;
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
      const Vec3 p{(i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
                   (i & 4) ? m.boundsMax.z : m.boundsMin.z};
      const float x = clip.at(0, 0) * p.x + clip.at(0, 1) * p.y + clip.at(0, 2) * p.z + clip.at(0, 3);
      const float y = clip.at(1, 0) * p.x + clip.at(1, 1) * p.y + clip.at(1, 2) * p.z + clip.at(1, 3);
      const float z = clip.at(2, 0) * p.x + clip.at(2, 1) * p.y + clip.at(2, 2) * p.z + clip.at(2, 3);
      const float w = clip.at(3, 0) * p.x + clip.at(3, 1) * p.y + clip.at(3, 2) * p.z + clip.at(3, 3);
      outside[0] += x < -w;
      outside[1] += x > w;
      outside[2] += y < -w;
      outside[3] += y > w;
      outside[4] += z < -w;
      outside[5] += z > w;
    }
    for (int n : outside)
      if (n == 8) return false;
    return true;
  }

  // A mesh draw: opaque or transparent by its material; glass is any transparent lit mesh.
  void AddMesh(const MeshShape& shape, const Mat4& world, const engine::Material* material, Color tint,
               const std::string& who, bool castsShadow = true) {
    if (!Finite(world)) return;
    const MeshShape* known = &shape;
    MeshShape box;
    if (!shape.Known()) {
      WarnOnce("shape:" + who,
               "The mesh of " + who + " has the shape '" + shape.shape +
                   "', which is not one of box, sphere, cylinder, capsule, cone, lathe; a box is drawn");
      box = shape;
      box.shape = "box";
      known = &box;
    }
    const MeshShape& s = *known;
    const GpuMesh& gm = meshes.Get(s);
    DrawItem item{&gm, world, tint, textures.White(), kLit, !gm.doubleSided};
    bool transparentItem = false;
    if (material) {
      item.color = {material->color.r * tint.r, material->color.g * tint.g, material->color.b * tint.b,
                    material->color.a * tint.a};
      if (!material->texture.empty()) item.texture = textures.Get(material->texture);
      transparentItem = material->transparent;
    }
    const Bounds b = WorldBounds(gm, world);
    if (!InView(gm, world)) {
      ++stats.culled;
    } else if (transparentItem) {
      item.mode = kGlass;
      item.depth = ViewDepth(b.centre());
      transparent.push_back(item);
    } else {
      item.depth = ViewDepth(b.centre());
      item.order = static_cast<std::uint32_t>(opaque.size());
      opaque.push_back(item);
    }
    // Wide, thin boxes are surfaces that shadows fall on; other things cast them.
    const Vec3 ext = b.hi - b.lo;
    if (s.shape == "box" && ext.y < 0.12f && ext.x > 0.3f && ext.z > 0.2f && !transparentItem)
      receivers.push_back({b.hi.y, b.lo.x, b.hi.x, b.lo.z, b.hi.z});
    else if (castsShadow && ext.y > 0.005f)
      casters.push_back({b, transparentItem});
  }

  // Figure and face parts, lit with a strong rim, drawn in as few batches as fit: each part's
  // mesh is moved into place on the CPU with its colour on every vertex (a figure is a hundred
  // small parts, and a draw each costs a software rasteriser far more than the vertices do).
  // The parts are gathered while the scene is walked and turned into vertices when drawn, at most
  // kFigureBatchVertices at a time, so that the buffers stay the size of one batch however many
  // figures a moment shows (built whole, the proposal's three figures grew them to 13 MB, which
  // were kept from then on).
  struct BatchVertex {
    Vec3 position, normal;
    engine::Vec2 uv;
    Color color;
  };
  struct BatchPart {
    const MeshData* mesh;
    Mat4 world;
    Color color;
  };
  static constexpr auto kBatchVertices = static_cast<std::size_t>(kFigureBatchVertices);
  std::vector<BatchPart> batchParts;
  std::vector<BatchVertex> batchVertices;
  MeshShape partShape;  // a part's shape at unit size, kept between parts and frames
  std::vector<std::uint32_t> batchIndices;
  GLuint batchVao = 0, batchVbo = 0, batchIbo = 0;
  std::size_t batchVertexCapacity = 0, batchIndexCapacity = 0;

  void AddParts(const std::vector<Part>& parts) {
    for (const Part& p : parts) {
      if (!Finite(p.world)) continue;
      // Spheres, boxes and capsules (whose sizes follow blend shapes from frame to frame) come
      // from a few unit meshes scaled into place, so the mesh cache does not grow with every
      // expression; a capsule keeps the nearest quarter step of length to width.
      const MeshShape* shape = &p.shape;
      Mat4 world = p.world;
      auto resized = [&](Vec3 size) {
        partShape.shape = p.shape.shape;
        partShape.size = size;
        partShape.profile.assign(p.shape.profile.begin(), p.shape.profile.end());
        partShape.segments = p.shape.segments;
        partShape.bevel = p.shape.bevel;
        shape = &partShape;
      };
      if (p.shape.shape == "sphere" || p.shape.shape == "box") {
        world = p.world * Mat4::Scale(p.shape.size);
        resized(Vec3::One());
      } else if (p.shape.shape == "capsule" && p.shape.size.x > 1e-6f) {
        const float aspect = std::clamp(std::round(p.shape.size.y / p.shape.size.x * 4) / 4, 1.0f, 16.0f);
        world = p.world * Mat4::Scale({p.shape.size.x, p.shape.size.y / aspect, p.shape.size.z});
        resized({1, aspect, 1});
      }
      const GpuMesh& gm = meshes.Get(*shape);
      if (!gm.cpu || !InView(gm, world)) {
        ++stats.culled;
        continue;
      }
      // The cache keeps the mesh until the frame ends, after the batch is drawn.
      batchParts.push_back({gm.cpu.get(), world, p.color});
    }
  }

  // The mesh shader's uniforms for vertices already in world space, untextured and uncoloured
  // beyond their own colour: the figure batch and the liquid surface.
  void WorldSpaceUniforms(int mode, float rim) {
    const Mat4 identity = Mat4::Identity();
    glUniformMatrix4fv(mesh.Uniform("uModel"), 1, GL_FALSE, identity.m.data());
    glUniformMatrix4fv(mesh.Uniform("uNormalMat"), 1, GL_FALSE, identity.m.data());
    glUniform4f(mesh.Uniform("uColor"), 1, 1, 1, 1);
    glUniform1i(mesh.Uniform("uMode"), mode);
    glUniform1f(mesh.Uniform("uRim"), rim);
    glBindTexture(GL_TEXTURE_2D, textures.White());
  }

  // Draws the gathered parts, a batch each time the next part would take the vertices past
  // kBatchVertices (a part larger than that is drawn on its own). The vertices are the same, in
  // the same order, as one batch of all of them would have.
  void DrawBatch() {
    if (batchParts.empty()) return;
    if (!batchVao) {
      glGenVertexArrays(1, &batchVao);
      glGenBuffers(1, &batchVbo);
      glGenBuffers(1, &batchIbo);
      glBindVertexArray(batchVao);
      glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIbo);
      const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    }
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo);
    WorldSpaceUniforms(kLit, 1);
    // Closed parts face outwards; the open ones (collars, cuffs) show both sides.
    glDisable(GL_CULL_FACE);
    bool first = true;
    for (const BatchPart& part : batchParts) {
      if (!batchVertices.empty() && batchVertices.size() + part.mesh->vertices.size() > kBatchVertices) {
        DrawBatchVertices(first);
        first = false;
      }
      const Mat4 normalMat = part.world.NormalMatrix();
      const auto base = static_cast<std::uint32_t>(batchVertices.size());
      for (const Vertex& v : part.mesh->vertices)
        batchVertices.push_back(
            {part.world.TransformPoint(v.position), normalMat.TransformDirection(v.normal), v.uv, part.color});
      for (std::uint32_t i : part.mesh->indices) batchIndices.push_back(base + i);
    }
    DrawBatchVertices(first);
    glBindVertexArray(0);
  }

  // Uploads and draws the vertices built so far, then empties them. The frame's first batch
  // writes over the buffers' last contents; a later one gives them new storage first, so that
  // the driver need not wait for the batch before it to be drawn.
  void DrawBatchVertices(bool firstOfFrame) {
    if (batchIndices.empty()) {
      batchVertices.clear();
      return;
    }
    if (batchVertices.size() > batchVertexCapacity || !firstOfFrame) {
      batchVertexCapacity = std::max(batchVertices.size(), std::min(batchVertexCapacity * 2, kBatchVertices));
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVertexCapacity * sizeof(BatchVertex)), nullptr,
                   GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(batchVertices.size() * sizeof(BatchVertex)),
                    batchVertices.data());
    if (batchIndices.size() > batchIndexCapacity || !firstOfFrame) {
      batchIndexCapacity = std::max(batchIndices.size(), std::min(batchIndexCapacity * 2, 2 * kBatchVertices));
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchIndexCapacity * sizeof(std::uint32_t)),
                   nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(batchIndices.size() * sizeof(std::uint32_t)),
                    batchIndices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batchIndices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.batchDraws;
    stats.batchVertices += static_cast<int>(batchVertices.size());
    batchVertices.clear();
    batchIndices.clear();
  }

  // What figures and faces are built into, kept so that their buffers are reused.
  FigureOutput figureOut;
  FaceInput faceIn;
  std::vector<Part> faceParts;
  // The shape of the mesh being added, kept likewise.
  MeshShape shapeScratch;

  FigureLooks looks{[this](const std::string& key, const std::string& text) { WarnOnce(key, text); }};

  void AddFigure(engine::GameObject& go, const engine::Animator& animator, const Mat4& world,
                 FigureContext& ctx) {
    FigureInput in;
    for (int b = 0; b < engine::kBoneCount; ++b)
      in.pose[static_cast<std::size_t>(b)] = animator.BonePose(static_cast<engine::Bone>(b));
    // The face beneath gives the height and the skin.
    for (engine::Transform* child : go.transform().children()) {
      auto smr = child->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
      if (!smr || !smr->mesh || !IsFaceMesh(*smr->mesh)) continue;
      const float half = std::fabs(smr->mesh->size.y) * 0.5f * std::fabs(child->localScale().y);
      in.neckHeight = child->localPosition().y - half;
      if (smr->material) in.skin = smr->material->color;
      break;
    }
    const Look look = looks.Of(go);
    in.style = look.dress ? FigureStyle::Dress : FigureStyle::Suit;
    in.variant = HashName(go.name());
    if (look.skin.a > 0) in.skin = look.skin;
    in.outfit = look.outfit;
    in.viewer = camPos;
    FigureOutput& out = figureOut;
    BuildFigure(in, world, out);
    AddParts(out.parts);
    ++stats.figures;
    ctx.head = out.head;
    ctx.neck = in.neckHeight;
    ctx.skin = in.skin;
    // Soft contact shadows: a wide one under the figure and a darker one under each foot.
    const Vec3 mid = (out.leftFoot + out.rightFoot) * 0.5f;
    const float ground = world.Translation().y + 0.004f;
    const float spread = std::clamp((out.leftFoot - out.rightFoot).Length(), 0.2f, 0.9f);
    AddBlob({mid.x, ground, mid.z}, {0.5f + spread * 0.5f, 1, 0.42f + spread * 0.3f}, 0.34f);
    for (const Vec3& foot : {out.leftFoot, out.rightFoot})
      AddBlob({foot.x, ground + 0.0005f, foot.z + 0.03f}, {0.16f, 1, 0.28f},
              0.4f * std::clamp(1 - (foot.y - world.Translation().y - 0.035f) / 0.15f, 0.0f, 1.0f));
  }

  void AddBlob(Vec3 at, Vec3 scale, float alpha) {
    if (alpha <= 0.01f) return;
    blobs.push_back({&meshes.Get(BlobShape()), Mat4::Translate(at) * Mat4::Scale(scale),
                     {0.24f, 0.13f, 0.12f, alpha}, textures.White(), kBlob, true});
  }

  static MeshShape BlobShape() {
    MeshShape s;
    s.shape = "box";
    s.size = {1, 0.0005f, 1};
    return s;
  }

  void AddSkinned(engine::GameObject& go, const engine::SkinnedMeshRenderer& smr, const Mat4& world,
                  const FigureContext* figure) {
    if (!smr.mesh) {
      WarnOnce("skinned:" + go.name(),
               "The SkinnedMeshRenderer on " + go.name() + " has no mesh; nothing is drawn");
      return;
    }
    const engine::Mesh& mesh = *smr.mesh;
    if (IsFaceMesh(mesh)) {
      Mat4 placed = world;
      if (figure) {
        // Turn with the head: from the neck joint, by the head bone.
        const engine::Transform& t = go.transform();
        // The head is drawn larger than the face mesh (a stylised figure, and expressions
        // that read on a phone), growing up from the neck and sitting over the body.
        const Vec3 offset = t.localPosition() - Vec3{0, figure->neck, 0};
        placed = figure->head * Mat4::Trs({offset.x, offset.y * kHeadScale, offset.z * 0.4f}, t.localRotation(),
                                          t.localScale() * kHeadScale);
      }
      FaceInput& in = faceIn;
      in = FaceInput{std::move(in.headShape), std::move(in.names), std::move(in.weights)};
      in.headShape.Assign(mesh);
      in.headShape.shape = "sphere";
      in.names.resize(static_cast<std::size_t>(mesh.blendShapeNames.Count()));
      for (int i = 0; i < mesh.blendShapeNames.Count(); ++i)
        in.names[static_cast<std::size_t>(i)] = mesh.blendShapeNames[i];
      in.weights = smr.blendShapeWeights();
      if (smr.material) in.skin = smr.material->color;
      if (figure) in.skin = figure->skin;
      engine::GameObject* owner = go.transform().parent() ? &go.transform().parent()->gameObject() : &go;
      const Look look = looks.Of(*owner);
      in.longHair = look.longHair;
      const unsigned v = HashName(owner->name());
      static const Color hairs[] = {
          {0.17f, 0.12f, 0.1f, 1}, {0.42f, 0.29f, 0.17f, 1}, {0.11f, 0.11f, 0.11f, 1}};
      in.hair = in.longHair ? Color{0.4f, 0.22f, 0.16f, 1} : hairs[(v / 2) % 3];
      if (look.hair.a > 0) in.hair = look.hair;
      static const Color irises[] = {{0.36f, 0.24f, 0.16f, 1}, {0.24f, 0.42f, 0.6f, 1}, {0.3f, 0.46f, 0.3f, 1}};
      in.iris = irises[(v / 8) % 3];
      if (look.eyes.a > 0) in.iris = look.eyes;
      BuildFace(in, placed, faceParts);
      AddParts(faceParts);
      ++stats.faces;
      return;
    }
    // Any other skinned mesh: the shape, squashed by a "Pressed" shape (a pump head going down).
    Mat4 placed = world;
    const int pressed = smr.GetBlendShapeIndex("Pressed");
    if (pressed >= 0) {
      const float w = std::clamp(smr.GetBlendShapeWeight(pressed) / 100.0f, 0.0f, 1.0f);
      const float h = std::fabs(mesh.size.y);
      placed = world * Mat4::Translate({0, -h * 0.5f * 0.4f * w, 0}) * Mat4::Scale({1, 1 - 0.4f * w, 1});
    }
    shapeScratch.Assign(mesh);
    AddMesh(shapeScratch, placed, smr.material.get(), Color::White(), go.name(), false);
  }

  void AddParticles(engine::GameObject& go, const engine::ParticleSystem& ps) {
    if (ps.particleCount() == 0) return;
    auto renderer = go.GetComponent<engine::ParticleSystemRenderer>();
    if (renderer && !renderer->enabled) return;
    const int materials = renderer ? renderer->materials.Count() : 0;
    AddParticleBatch(ps, materials > 0 ? renderer->materials[0].get() : nullptr, false);
    // A second material draws a trail: fainter, smaller copies behind each particle along its
    // velocity (the streaks of a spray).
    if (materials > 1 && renderer->materials[1]) AddParticleBatch(ps, renderer->materials[1].get(), true);
  }

  void AddParticleBatch(const engine::ParticleSystem& ps, const engine::Material* material, bool trail) {
    Color tint = Color::White();
    GLuint texture = 0;
    if (material) {
      tint = material->color;
      if (!material->texture.empty() && art::Known(material->texture))
        texture = textures.Get(material->texture);
    }
    const std::size_t first = particles.size();
    const Vec3 centre = AppendParticleBillboards(ps, tint, trail, particles);
    const std::size_t count = particles.size() - first;
    if (count == 0) return;
    batches.push_back({first, count, texture, ViewDepth(centre / static_cast<float>(count))});
  }

  void AddSprite(engine::GameObject& go, const engine::SpriteRenderer& sr, const Mat4& world) {
    if (!Finite(world)) return;
    Color c = sr.color;
    GLuint texture = textures.White();
    if (sr.sprite) {
      c = {c.r * sr.sprite->tint.r, c.g * sr.sprite->tint.g, c.b * sr.sprite->tint.b,
           c.a * sr.sprite->tint.a};
      if (!sr.sprite->image.empty()) texture = textures.Get(sr.sprite->image);
    } else {
      WarnOnce("sprite:" + go.name(),
               "The SpriteRenderer on " + go.name() + " has no sprite; a plain quad is drawn");
    }
    if (c.a <= 0.002f) return;
    MeshShape quad;
    quad.shape = "box";
    quad.size = {1, 1, 0};
    const GpuMesh& gm = meshes.Get(quad);
    DrawItem item{&gm, world, c, texture, kUnlit, false};
    item.depth = ViewDepth(world.Translation());
    transparent.push_back(item);
  }

  void Visit(engine::GameObject& go, const Mat4& parent, const FigureContext* figure) {
    if (!go.activeSelf()) return;
    const engine::Transform& t = go.transform();
    const Mat4 world = parent * Mat4::Trs(t.localPosition(), t.localRotation(), t.localScale());
    FigureContext ownFigure{};
    const FigureContext* childFigure = figure;
    for (const auto& c : go.components()) {
      engine::Component* comp = c.get();
      if (auto* mr = dynamic_cast<engine::MeshRenderer*>(comp)) {
        if (!mr->enabled) continue;
        auto filter = go.GetComponent<engine::MeshFilter>();
        if (!filter || !filter->mesh) {
          WarnOnce("mesh:" + go.name(), "The MeshRenderer on " + go.name() +
                                            " has no MeshFilter with a mesh; a placeholder cube is drawn");
          engine::Material placeholder;
          placeholder.color = kPlaceholder;
          MeshShape cube;
          cube.size = {0.05f, 0.05f, 0.05f};
          AddMesh(cube, world, &placeholder, Color::White(), go.name());
          continue;
        }
        shapeScratch.Assign(*filter->mesh);
        if (mr->material) {
          AddMesh(shapeScratch, world, mr->material.get(), Color::White(), go.name());
        } else {
          static const engine::Material unset = [] {
            engine::Material m;
            m.color = kUnsetMaterial;
            return m;
          }();
          AddMesh(shapeScratch, world, &unset, Color::White(), go.name());
        }
      } else if (auto* animator = dynamic_cast<engine::Animator*>(comp)) {
        AddFigure(go, *animator, world, ownFigure);
        childFigure = &ownFigure;
      } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(comp)) {
        if (ps->isActiveAndEnabled() || ps->particleCount() > 0) AddParticles(go, *ps);
      } else if (auto* sr = dynamic_cast<engine::SpriteRenderer*>(comp)) {
        AddSprite(go, *sr, world);
      } else if (auto* cup = dynamic_cast<engine::FluidColliderCup*>(comp)) {
        // The glass holds its liquid whether or not the solver still uses the cup.
        AddVessel(*cup);
      }
    }
    // Skinned meshes after the animator, so that a face on the figure's own object follows it.
    for (const auto& c : go.components())
      if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(c.get()))
        AddSkinned(go, *smr, world, go.GetComponent<engine::Animator>() ? childFigure : figure);
    for (engine::Transform* child : t.children()) Visit(child->gameObject(), world, childFigure);
  }

  // The inside of a cup: its glass body's when it has one (a child drawn in a see-through
  // material with a turned mesh), whose section and profile the pool of liquid fills; else the
  // cylinder the fluid solver keeps its particles in.
  void AddVessel(const engine::FluidColliderCup& cup) {
    const engine::Transform& t = cup.transform();
    const Vec3 scale = t.lossyScale();
    const float rs = std::max(std::fabs(scale.x), std::fabs(scale.z)), ys = std::fabs(scale.y);
    const float half = 0.5f * cup.wallThickness * std::min(rs, ys);
    LiquidVessel v;
    v.origin = t.position();
    v.rotation = t.rotation();
    v.halfX = v.halfZ = cup.radius * rs - half;
    v.base = half;
    v.rim = cup.height * ys;
    for (engine::Transform* child : t.children()) {
      engine::GameObject& go = child->gameObject();
      auto filter = go.GetComponent<engine::MeshFilter>();
      auto renderer = go.GetComponent<engine::MeshRenderer>();
      if (!go.activeSelf() || !filter || !filter->mesh || !renderer || !renderer->material ||
          !renderer->material->transparent)
        continue;
      const engine::Mesh& m = *filter->mesh;
      shapeScratch.Assign(m);
      if (shapeScratch.shape != "lathe" || m.profile.Count() < 2) continue;
      const Vec3 s = Vec3::Scale(m.size, child->localScale()) * rs;
      const float height = std::fabs(s.y) * ys / std::max(rs, 1e-6f);
      const float bottom = child->localPosition().y * ys - height * 0.5f;
      constexpr float kGlass = 0.0035f;  // the glass's thickness, drawn
      v.halfX = std::fabs(s.x) * 0.5f - kGlass;
      v.halfZ = std::fabs(s.z) * 0.5f - kGlass;
      // A square bottle holds a square pool, its corners as round as the glass's.
      v.squareness = m.segments >= 3 && m.segments < 8 ? (m.bevel > 0 ? 4 : 6) : 2;
      v.base = std::max(v.base, bottom + kGlass);
      v.profilePoints = 0;
      for (int i = 0; i < m.profile.Count() && v.profilePoints < LiquidVessel::kMaxProfile; ++i) {
        const engine::Vec2 p = m.profile[i];
        // Only the side, where the profile rises: its caps on the axis are the glass's ends.
        if (p.x < 0.05f) continue;
        if (v.profilePoints > 0 && !(bottom + p.y * height > v.profile[v.profilePoints - 1].x)) continue;
        v.profile[v.profilePoints++] = {bottom + p.y * height, p.x};
      }
      break;
    }
    if (FinitePoint(v.origin) && v.halfX > 0 && v.halfZ > 0 && v.rim > v.base) vessels.push_back(v);
  }

  static bool FinitePoint(Vec3 p) { return std::isfinite(p.x + p.y + p.z); }

  // The liquid: every particle of the camera's fluid renderers, under one surface. Each flavour
  // pours in its own colour, drawn mostly as the mix of all that is poured, so that the perfume
  // reads as one liquid coloured by its flavours rather than as streaks of several colours.
  void AddFluid(const engine::Camera& camera) {
    auto fluidRenderer = camera.GetComponent<engine::CameraFluidRenderer>();
    if (!fluidRenderer || !fluidRenderer->isActiveAndEnabled()) return;
    for (const auto& r : fluidRenderer->particleRenderers) {
      if (!r) continue;
      const float radius = r->DrawnRadius();
      if (!(radius > 0)) continue;
      const Color c = r->particleColor;
      const std::size_t before = liquidParticles.size();
      const std::span<const Vec3> positions = r->Positions(), velocities = r->Velocities();
      for (std::size_t i = 0; i < positions.size(); ++i) {
        if (!FinitePoint(positions[i])) continue;
        liquidParticles.push_back({positions[i], {c.r, c.g, c.b, 1}});
        liquidVelocities.push_back(i < velocities.size() && FinitePoint(velocities[i]) ? velocities[i] : Vec3{});
      }
      if (liquidParticles.size() > before) liquidRadius = std::max(liquidRadius, radius);
    }
    if (liquidParticles.empty()) return;
    double mix[3] = {0, 0, 0};
    for (const LiquidParticle& p : liquidParticles) {
      mix[0] += p.color.r;
      mix[1] += p.color.g;
      mix[2] += p.color.b;
    }
    const float n = static_cast<float>(liquidParticles.size());
    const float m[3] = {static_cast<float>(mix[0]) / n, static_cast<float>(mix[1]) / n,
                        static_cast<float>(mix[2]) / n};
    for (LiquidParticle& p : liquidParticles) {
      p.color.r += (m[0] - p.color.r) * kLiquidMix;
      p.color.g += (m[1] - p.color.g) * kLiquidMix;
      p.color.b += (m[2] - p.color.b) * kLiquidMix;
    }
    // A falling drop also leaves lighter samples along the way it came, over about the time
    // between drops of a stream, so that a pour reads as one thin stream rather than beads.
    const std::size_t drops = liquidParticles.size();
    for (std::size_t i = 0; i < drops; ++i) {
      const Vec3 v = liquidVelocities[i];
      const float speed = v.Length();
      if (!(speed > kTrailSpeed)) continue;
      const float length = std::min(speed * kTrailSeconds, 8 * liquidRadius);
      const int samples = static_cast<int>(length / liquidRadius);
      const LiquidParticle drop = liquidParticles[i];
      for (int k = 1; k <= samples; ++k)
        liquidParticles.push_back({drop.position - v * (length * static_cast<float>(k) / static_cast<float>(samples) / speed),
                                   drop.color, kTrailWeight});
    }
  }

  // Byte for byte, so that only what would build the very same surface counts as the same (the
  // types hold floats and nothing else between them).
  template <class T>
  static bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
  }

  void DrawLiquid() {
    static_assert(sizeof(LiquidParticle) == 8 * sizeof(float), "no padding to compare");
    static_assert(sizeof(LiquidVessel) == 45 * sizeof(float), "no padding to compare");
    // Liquid asleep in a glass that stands still (most frames but the pour's and the spray's):
    // the surface in the buffers is the one these particles would build.
    if (!(liquidRadius == builtRadius) || !SameBytes(liquidParticles, builtParticles) ||
        !SameBytes(vessels, builtVessels)) {
      liquid.Build(liquidParticles, liquidRadius, vessels);
      builtParticles.assign(liquidParticles.begin(), liquidParticles.end());
      builtVessels.assign(vessels.begin(), vessels.end());
      builtRadius = liquidRadius;
      liquidUploaded = false;
      ++stats.liquidBuilds;
    }
    if (liquid.empty()) return;
    if (!liquidVao) {
      glGenVertexArrays(1, &liquidVao);
      glGenBuffers(1, &liquidVbo);
      glGenBuffers(1, &liquidIbo);
      glBindVertexArray(liquidVao);
      glBindBuffer(GL_ARRAY_BUFFER, liquidVbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, liquidIbo);
      const auto stride = static_cast<GLsizei>(sizeof(LiquidVertex));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LiquidVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LiquidVertex, normal)));
      glDisableVertexAttribArray(2);
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LiquidVertex, color)));
    }
    glBindVertexArray(liquidVao);
    glBindBuffer(GL_ARRAY_BUFFER, liquidVbo);
    const auto& vs = liquid.vertices();
    const auto& is = liquid.indices();
    if (!liquidUploaded) Upload(vs, is);
    WorldSpaceUniforms(kLiquid, 0);
    glVertexAttrib2f(2, 0, 0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(is.size()), GL_UNSIGNED_INT, nullptr);
  }

  // The surface into the liquid's buffers (bound), grown when it no longer fits.
  void Upload(const std::vector<LiquidVertex>& vs, const std::vector<std::uint32_t>& is) {
    liquidUploaded = true;
    if (vs.size() > liquidVertexCapacity) {
      liquidVertexCapacity = std::max(vs.size(), liquidVertexCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(liquidVertexCapacity * sizeof(LiquidVertex)), nullptr,
                   GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vs.size() * sizeof(LiquidVertex)), vs.data());
    if (is.size() > liquidIndexCapacity) {
      liquidIndexCapacity = std::max(is.size(), liquidIndexCapacity * 2);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(liquidIndexCapacity * sizeof(std::uint32_t)),
                   nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(is.size() * sizeof(std::uint32_t)), is.data());
  }

  // Shadows of things that stand on a surface: on the highest surface beneath their middle.
  void AddShadows() {
    const GpuMesh& blob = meshes.Get(BlobShape());
    for (const Caster& c : casters) {
      const Vec3 mid = c.bounds.centre();
      const Receiver* best = nullptr;
      for (const Receiver& r : receivers)
        if (mid.x >= r.minX && mid.x <= r.maxX && mid.z >= r.minZ && mid.z <= r.maxZ &&
            r.top <= c.bounds.lo.y + 0.02f && (!best || r.top > best->top))
          best = &r;
      if (!best) continue;
      const float gap = c.bounds.lo.y - best->top;
      if (gap > 0.06f) continue;
      const float w = std::max(c.bounds.hi.x - c.bounds.lo.x, 0.01f),
                  d = std::max(c.bounds.hi.z - c.bounds.lo.z, 0.01f);
      const float alpha = (c.glass ? 0.22f : 0.38f) * (1 - gap / 0.06f);
      blobs.push_back(
          {&blob,
           Mat4::Translate({mid.x, best->top + 0.0015f, mid.z}) * Mat4::Scale({w * 1.5f, 1, d * 1.5f}),
           {0.18f, 0.1f, 0.1f, alpha},
           textures.White(),
           kBlob,
           true});
    }
  }

  void DrawItems(std::span<const DrawItem> items, bool twoPassGlass) {
    GLint uModel = mesh.Uniform("uModel"), uNormal = mesh.Uniform("uNormalMat"),
          uColor = mesh.Uniform("uColor"), uMode = mesh.Uniform("uMode"), uRim = mesh.Uniform("uRim");
    for (const DrawItem& it : items) {
      glUniformMatrix4fv(uModel, 1, GL_FALSE, it.world.m.data());
      glUniformMatrix4fv(uNormal, 1, GL_FALSE, it.world.NormalMatrix().m.data());
      glUniform4f(uColor, it.color.r, it.color.g, it.color.b, it.color.a);
      glUniform1i(uMode, it.mode);
      glUniform1f(uRim, it.rim);
      glBindTexture(GL_TEXTURE_2D, it.texture);
      glBindVertexArray(it.mesh->vao);
      if (twoPassGlass && it.mode == kGlass) {
        // Back faces first, then the front: the far side of the glass shows through the near.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        glCullFace(GL_BACK);
        glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        continue;
      }
      if (it.cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      } else {
        glDisable(GL_CULL_FACE);
      }
      glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
  }

  void DrawBillboards(const Billboard* data, std::size_t count, int mode, GLuint texture) {
    if (count == 0) return;
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto bytes = static_cast<GLsizeiptr>(count * sizeof(Billboard));
    if (count > instanceCapacity) {
      instanceCapacity = std::max(count, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Billboard)), nullptr,
                   GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
    glUniform1i(billboard.Uniform("uMode"), mode);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : textures.White());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count));
  }

  void Render(engine::World& w, int fbW, int fbH, GLuint target) {
    CheckShaders();
    world = &w;
    looks.Collect(w);
    stats = {};
    opaque.clear();
    transparent.clear();
    blobs.clear();
    receivers.clear();
    casters.clear();
    particles.clear();
    liquidParticles.clear();
    liquidVelocities.clear();
    vessels.clear();
    liquidRadius = 0;
    batches.clear();
    batchParts.clear();
    if (checkGlErrors) TakeGlError();

    engine::Screen::Of(w).SetSize(fbW, fbH);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, fbW, fbH);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.93f, 0.85f, 0.86f, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    engine::Ref<engine::Camera> camera = engine::Camera::MainOf(w);
    if (!camera) {
      WarnOnce("camera", "There is no active camera: only the interface is drawn");
      glError = checkGlErrors ? TakeGlError() : "";
      return;
    }
    const engine::Transform& ct = camera->transform();
    camPos = ct.position();
    const float fov = camera->VerticalFieldOfView(static_cast<float>(fbW) / static_cast<float>(fbH));
    const float nearPlane =
        std::isfinite(camera->nearClipPlane) && camera->nearClipPlane > 1e-4f ? camera->nearClipPlane : 0.3f;
    const float farPlane = std::isfinite(camera->farClipPlane) && camera->farClipPlane > nearPlane * 1.001f
                               ? camera->farClipPlane
                               : nearPlane * 1000.0f;
    view = Mat4::View(camPos, ct.rotation());
    proj = Mat4::Perspective(fov, static_cast<float>(fbW) / static_cast<float>(fbH), nearPlane, farPlane);
    viewProj = proj * view;

    // The key light: the object holding the light's shadow-map component shines along its +Z.
    lightDir = Vec3{-0.35f, 0.8f, -0.5f}.Normalized();
    if (auto light = w.FindObjectOfType<engine::FluidShadowMap>())
      lightDir = -(light->transform().forward().Normalized());
    if (lightDir.Length() < 0.5f) lightDir = {0, 1, 0};

    for (engine::GameObject* root : w.roots()) Visit(*root, Mat4::Identity(), nullptr);
    AddFluid(*camera);
    AddShadows();
    // Opaque things nearest first, so that the depth test spares the shading of what they hide
    // (the wall behind the counter and the figures); see-through things farthest first.
    // (Ties keep the order they were added in, as a stable sort would, without its buffer.)
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.depth < b.depth || (a.depth == b.depth && a.order < b.order);
    });
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    std::sort(batches.begin(), batches.end(),
              [](const BillboardBatch& a, const BillboardBatch& b) { return a.depth > b.depth; });

    // Opaque meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    mesh.Use();
    glActiveTexture(GL_TEXTURE0);
    glUniformMatrix4fv(mesh.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m.data());
    glUniform3f(mesh.Uniform("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
    // A warm key light, a cool-pink sky and a warm floor bounce; fog in the colour of the room's air.
    glUniform3f(mesh.Uniform("uLightColor"), 0.66f, 0.58f, 0.5f);
    glUniform3f(mesh.Uniform("uSky"), 0.6f, 0.57f, 0.62f);
    glUniform3f(mesh.Uniform("uGround"), 0.46f, 0.37f, 0.35f);
    glUniform3f(mesh.Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
    const Vec3 camRight = ct.rotation() * Vec3{1, 0, 0};
    glUniform3f(mesh.Uniform("uCamRight"), camRight.x, camRight.y, camRight.z);
    glUniform3f(mesh.Uniform("uFogColor"), 0.95f, 0.87f, 0.86f);
    glUniform3f(mesh.Uniform("uFog"), 3.0f, 10.0f, 0.4f);
    // Meshes without per-vertex colours are white.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    DrawBatch();
    DrawItems(opaque, false);

    // The liquid: its surface, a little see-through, over what stands behind it and under the
    // glass drawn later.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawLiquid();
    billboard.Use();
    glUniformMatrix4fv(billboard.Uniform("uView"), 1, GL_FALSE, view.m.data());
    glUniformMatrix4fv(billboard.Uniform("uProj"), 1, GL_FALSE, proj.m.data());

    // Shadows, then everything see-through, back to front.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    mesh.Use();
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    DrawItems(blobs, false);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Transparent meshes and particle batches interleaved by depth.
    std::size_t bi = 0;
    auto drawBatchesBehind = [&](float depth) {
      bool any = false;
      while (bi < batches.size() && batches[bi].depth >= depth) {
        if (!any) {
          billboard.Use();
          glDisable(GL_CULL_FACE);
          any = true;
        }
        const BillboardBatch& b = batches[bi++];
        DrawBillboards(particles.data() + b.first, b.count, b.texture ? 1 : 0, b.texture);
      }
      if (any) mesh.Use();
    };
    for (const DrawItem& it : transparent) {
      drawBatchesBehind(it.depth);
      DrawItems(std::span<const DrawItem>(&it, 1), true);
    }
    drawBatchesBehind(-1e30f);

    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);

    stats.opaque = static_cast<int>(opaque.size() + batchParts.size());
    stats.transparent = static_cast<int>(transparent.size());
    stats.particles = static_cast<int>(particles.size());
    stats.fluid = static_cast<int>(liquidVelocities.size());
    stats.liquidTriangles = static_cast<int>(liquid.indices().size() / 3);
    stats.shadows = static_cast<int>(blobs.size());
    stats.meshesMade = meshes.EndFrame();
    stats.meshesCached = static_cast<int>(meshes.size());
    stats.batchVerticesKept = static_cast<int>(batchVertices.capacity());
    glError = checkGlErrors ? TakeGlError() : "";
    if (!glError.empty()) WarnOnce("gl:" + glError, "The scene renderer hit " + glError);
  }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Render(engine::World& world, int w, int h, unsigned target) {
  impl_->Render(world, std::max(w, 1), std::max(h, 1), target);
}
void SceneRenderer::CheckShaders() { impl_->CheckShaders(); }
void SceneRenderer::CheckGlErrors(bool on) { impl_->checkGlErrors = on; }
bool SceneRenderer::PreloadStep(std::chrono::steady_clock::time_point deadline) {
  return impl_->textures.PreloadStep(deadline);
}
const SceneStats& SceneRenderer::stats() const { return impl_->stats; }
const std::string& SceneRenderer::lastGlError() const { return impl_->glError; }

}  // namespace render
