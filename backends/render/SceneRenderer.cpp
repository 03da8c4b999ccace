#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "art/GeneratedImages.h"
#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/RenderData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "render/Figure.h"
#include "render/GpuCache.h"
#include "render/Mat4.h"
#include "render/Shader.h"

namespace render {

using engine::Color;
using engine::Vec3;

namespace {

// ------------------------------------------------------------------ shaders

constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(uNormalMat) * aNormal;
  vUv = aUv;
  gl_Position = uViewProj * w;
}
)";

// uMode: 0 lit, 1 glass, 2 unlit (sprites), 3 shadow blob.
constexpr const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamPos;
uniform int uMode;
out vec4 fragColor;
void main() {
  if (uMode == 3) {
    float d = length(vUv * 2.0 - 1.0);
    fragColor = vec4(uColor.rgb, uColor.a * (1.0 - smoothstep(0.15, 1.0, d)));
    return;
  }
  vec4 base = uColor * texture(uTex, vUv);
  if (uMode == 2) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCamPos - vWorld);
  float ndl = dot(n, uLightDir);
  float wrap = max((ndl + 0.35) / 1.35, 0.0);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(uLightDir + v);
  float glass = uMode == 1 ? 1.0 : 0.0;
  float specular = pow(max(dot(n, h), 0.0), mix(24.0, 90.0, glass));
  vec3 col = base.rgb * (ambient + uLightColor * wrap) + uLightColor * specular * mix(0.12, 1.1, glass);
  float alpha = base.a;
  if (uMode == 1) {
    float rim = pow(1.0 - abs(dot(n, v)), 2.5);
    col += vec3(0.35) * rim;
    alpha = clamp(base.a + rim * 0.45 + specular * 0.7, 0.0, 1.0);
  }
  fragColor = vec4(col, alpha);
}
)";

constexpr const char* kBillboardVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vCenter;
out float vRadius;
void main() {
  vec4 c = uView * vec4(aCenterSize.xyz, 1.0);
  vRadius = aCenterSize.w * 0.5;
  vCenter = c.xyz;
  vec3 p = c.xyz + vec3(aCorner * vRadius, 0.0);
  vUv = aCorner * 0.5 + 0.5;
  vColor = aColor;
  gl_Position = uProj * vec4(p, 1.0);
}
)";

// uMode: 0 soft disc, 1 textured, 2 lit sphere (fluid) that writes its own depth.
constexpr const char* kBillboardFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vCenter;
in float vRadius;
uniform int uMode;
uniform sampler2D uTex;
uniform vec3 uLightView;
uniform mat4 uProj;
out vec4 fragColor;
void main() {
  vec2 q = vUv * 2.0 - 1.0;
  float r2 = dot(q, q);
  if (uMode == 2) {
    if (r2 > 1.0) discard;
    vec3 n = vec3(q.x, q.y, -sqrt(1.0 - r2));
    float diff = max(dot(n, uLightView), 0.0) * 0.55 + 0.5;
    vec3 h = normalize(uLightView + vec3(0.0, 0.0, -1.0));
    float specular = pow(max(dot(n, h), 0.0), 40.0) * 0.5;
    fragColor = vec4(vColor.rgb * diff + vec3(specular), vColor.a);
    vec4 clip = uProj * vec4(vCenter + n * vRadius, 1.0);
    gl_FragDepth = clip.z / clip.w * 0.5 + 0.5;
    return;
  }
  if (uMode == 1) {
    vec4 t = texture(uTex, vec2(vUv.x, 1.0 - vUv.y));
    fragColor = vColor * t;
  } else {
    float a = 1.0 - smoothstep(0.35, 1.0, sqrt(r2));
    fragColor = vec4(vColor.rgb, vColor.a * a);
  }
  if (fragColor.a < 0.004) discard;
}
)";

// ------------------------------------------------------------------ draw lists

enum Mode { kLit = 0, kGlass = 1, kUnlit = 2, kBlob = 3 };

struct DrawItem {
  const GpuMesh* mesh;
  Mat4 world;
  Color color;
  GLuint texture;
  int mode;
  bool cull = true;
  float depth = 0;  // view-space depth of its centre, for sorting
};

struct Billboard {
  float x, y, z, size;
  float r, g, b, a;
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

std::vector<std::string> NamesOf(const engine::Mesh& mesh) {
  std::vector<std::string> names;
  for (int i = 0; i < mesh.blendShapeNames.Count(); ++i) names.push_back(mesh.blendShapeNames[i]);
  return names;
}

// Colour of a mesh renderer with no material yet (a label before one is chosen): plain paper.
constexpr Color kUnsetMaterial{0.93f, 0.91f, 0.87f, 1};
constexpr Color kPlaceholder{1, 0, 1, 1};

}  // namespace

struct SceneRenderer::Impl {
  Shader mesh{"mesh", kMeshVs, kMeshFs};
  Shader billboard{"billboard", kBillboardVs, kBillboardFs};
  MeshCache meshes;
  TextureCache textures;
  GLuint quadVao = 0, quadVbo = 0, instanceVbo = 0;
  std::size_t instanceCapacity = 0;

  SceneStats stats;
  std::string glError;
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
  std::vector<Billboard> particles, fluid;
  std::vector<BillboardBatch> batches;
  // The figure whose subtree is being walked: its face follows the head.
  struct FigureContext {
    Mat4 head;
    float neck;
  };

  Impl() {
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &quadVao);
    glBindVertexArray(quadVao);
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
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
    mesh.Use();
    glUniform1i(mesh.Uniform("uTex"), 0);
    billboard.Use();
    glUniform1i(billboard.Uniform("uTex"), 0);
  }

  ~Impl() {
    glDeleteBuffers(1, &quadVbo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &quadVao);
  }

  void WarnOnce(const std::string& key, const std::string& text) {
    if (warned.insert(key).second && world) world->log().Write(engine::LogLevel::Warning, text);
  }

  float ViewDepth(Vec3 p) const { return view.TransformPoint(p).z; }

  // A mesh draw: opaque or transparent by its material; glass is any transparent lit mesh.
  void AddMesh(const MeshShape& shape, const Mat4& world, const engine::Material* material, Color tint,
               const std::string& who, bool castsShadow = true) {
    if (!Finite(world)) return;
    MeshShape s = shape;
    if (!s.Known()) {
      WarnOnce("shape:" + who,
               "The mesh of " + who + " has the shape '" + s.shape +
                   "', which is not one of box, sphere, cylinder, capsule, cone, lathe; a box is drawn");
      s.shape = "box";
    }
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
    if (transparentItem) {
      item.mode = kGlass;
      item.depth = ViewDepth(b.centre());
      transparent.push_back(item);
    } else {
      opaque.push_back(item);
    }
    // Wide, thin boxes are surfaces that shadows fall on; other things cast them.
    const Vec3 ext = b.hi - b.lo;
    if (s.shape == "box" && ext.y < 0.12f && ext.x > 0.3f && ext.z > 0.2f && !transparentItem)
      receivers.push_back({b.hi.y, b.lo.x, b.hi.x, b.lo.z, b.hi.z});
    else if (castsShadow && ext.y > 0.005f)
      casters.push_back({b, transparentItem});
  }

  void AddParts(const std::vector<Part>& parts) {
    for (const Part& p : parts) {
      if (!Finite(p.world)) continue;
      DrawItem item{&meshes.Get(p.shape), p.world, p.color, textures.White(), kLit, true};
      item.cull = !item.mesh->doubleSided;
      opaque.push_back(item);
    }
  }

  // The figure's look; a suit and short hair without one. Values it does not know are warned
  // about once and drawn as the default.
  struct Look {
    bool dress = false;
    bool longHair = false;
  };
  Look LookOf(engine::GameObject& go) {
    Look look;
    auto given = go.GetComponent<engine::FigureLook>();
    if (!given) return look;
    look.dress = given->outfit == "dress";
    if (!look.dress && given->outfit != "suit")
      WarnOnce("outfit:" + go.name(), "The FigureLook on " + go.name() + " has an unknown outfit \"" +
                                          given->outfit + "\"; it wears a suit");
    look.longHair = given->hair == "long";
    if (!look.longHair && given->hair != "short")
      WarnOnce("hair:" + go.name(), "The FigureLook on " + go.name() + " has an unknown hair \"" +
                                        given->hair + "\"; it is short");
    return look;
  }

  void AddFigure(engine::GameObject& go, const engine::Animator& animator, const Mat4& world,
                 FigureContext& ctx) {
    FigureInput in;
    for (int b = 0; b < engine::kBoneCount; ++b)
      in.pose[static_cast<std::size_t>(b)] = animator.BonePose(static_cast<engine::Bone>(b));
    // The face beneath gives the height and the skin.
    for (engine::Transform* child : go.transform().children()) {
      auto smr = child->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
      if (!smr || !smr->mesh || !IsFace(NamesOf(*smr->mesh))) continue;
      const float half = std::fabs(smr->mesh->size.y) * 0.5f * std::fabs(child->localScale().y);
      in.neckHeight = child->localPosition().y - half;
      if (smr->material) in.skin = smr->material->color;
      break;
    }
    in.style = LookOf(go).dress ? FigureStyle::Dress : FigureStyle::Suit;
    in.variant = HashName(go.name());
    FigureOutput out = BuildFigure(in, world);
    AddParts(out.parts);
    ++stats.figures;
    ctx.head = out.head;
    ctx.neck = in.neckHeight;
    // One soft shadow under the figure, between its feet.
    const Vec3 mid = (out.leftFoot + out.rightFoot) * 0.5f;
    blobs.push_back({&meshes.Get(BlobShape()),
                     Mat4::Translate({mid.x, 0.004f, mid.z}) * Mat4::Scale({0.55f, 1, 0.45f}),
                     {0.2f, 0.12f, 0.12f, 0.4f},
                     textures.White(),
                     kBlob,
                     true});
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
    std::vector<std::string> names = NamesOf(mesh);
    if (IsFace(names)) {
      Mat4 placed = world;
      if (figure) {
        // Turn with the head: from the neck joint, by the head bone.
        const engine::Transform& t = go.transform();
        const Vec3 offset = t.localPosition() - Vec3{0, figure->neck, 0};
        placed = figure->head * Mat4::Trs(offset, t.localRotation(), t.localScale());
      }
      FaceInput in;
      in.headShape = MeshShape::Of(mesh);
      in.headShape.shape = "sphere";
      in.names = std::move(names);
      in.weights = smr.blendShapeWeights();
      if (smr.material) in.skin = smr.material->color;
      engine::GameObject* owner = go.transform().parent() ? &go.transform().parent()->gameObject() : &go;
      in.longHair = LookOf(*owner).longHair;
      in.hair = in.longHair ? Color{0.36f, 0.2f, 0.16f, 1} : Color{0.17f, 0.12f, 0.1f, 1};
      if (!in.longHair) {
        const unsigned v = HashName(owner->name());
        static const Color hairs[] = {
            {0.17f, 0.12f, 0.1f, 1}, {0.42f, 0.29f, 0.17f, 1}, {0.11f, 0.11f, 0.11f, 1}};
        in.hair = hairs[(v / 2) % 3];
      }
      AddParts(BuildFace(in, placed));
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
    AddMesh(MeshShape::Of(mesh), placed, smr.material.get(), Color::White(), go.name(), false);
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
    const auto& pos = ps.positions();
    const auto& vel = ps.velocities();
    const auto& colors = ps.colors();
    const auto& sizes = ps.sizes();
    const auto& ages = ps.ages();
    const auto& lives = ps.lifetimes();
    constexpr int kTrailSteps = 3;
    constexpr float kTrailSpacing = 0.025f;  // seconds of travel between trail copies
    const std::size_t first = particles.size();
    Vec3 centre{};
    for (std::size_t i = 0; i < pos.size(); ++i) {
      const float life = i < lives.size() && lives[i] > 0 ? lives[i] : 1.0f;
      const float age = i < ages.size() ? ages[i] : 0.0f;
      // Grow in over the first tenth of the life, fade out over the last third.
      const float t = std::clamp(age / life, 0.0f, 1.0f);
      const float fade = std::clamp((1 - t) / 0.33f, 0.0f, 1.0f) * std::clamp(t / 0.1f + 0.3f, 0.0f, 1.0f);
      const Color c = i < colors.size() ? colors[i] : Color::White();
      const float size = i < sizes.size() ? sizes[i] : 0.05f;
      if (!std::isfinite(pos[i].x + pos[i].y + pos[i].z + size)) continue;
      const Color rgb{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * fade};
      if (!trail) {
        particles.push_back({pos[i].x, pos[i].y, pos[i].z, size, rgb.r, rgb.g, rgb.b, rgb.a});
        centre += pos[i];
        continue;
      }
      const Vec3 v = i < vel.size() ? vel[i] : Vec3{};
      if (!std::isfinite(v.x + v.y + v.z) || v.Length() < 1e-4f) continue;
      for (int k = 1; k <= kTrailSteps; ++k) {
        const Vec3 at = pos[i] - v * (kTrailSpacing * static_cast<float>(k));
        const float share = 1.0f - static_cast<float>(k) / (kTrailSteps + 1);
        particles.push_back(
            {at.x, at.y, at.z, size * (0.4f + 0.4f * share), rgb.r, rgb.g, rgb.b, rgb.a * share * 0.6f});
        centre += at;
      }
    }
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
        if (mr->material) {
          AddMesh(MeshShape::Of(*filter->mesh), world, mr->material.get(), Color::White(), go.name());
        } else {
          engine::Material unset;
          unset.color = kUnsetMaterial;
          AddMesh(MeshShape::Of(*filter->mesh), world, &unset, Color::White(), go.name());
        }
      } else if (auto* animator = dynamic_cast<engine::Animator*>(comp)) {
        AddFigure(go, *animator, world, ownFigure);
        childFigure = &ownFigure;
      } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(comp)) {
        if (ps->isActiveAndEnabled() || ps->particleCount() > 0) AddParticles(go, *ps);
      } else if (auto* sr = dynamic_cast<engine::SpriteRenderer*>(comp)) {
        AddSprite(go, *sr, world);
      }
    }
    // Skinned meshes after the animator, so that a face on the figure's own object follows it.
    for (auto& smr : go.GetComponents<engine::SkinnedMeshRenderer>())
      AddSkinned(go, *smr, world, go.GetComponent<engine::Animator>() ? childFigure : figure);
    for (engine::Transform* child : t.children()) Visit(child->gameObject(), world, childFigure);
  }

  void AddFluid(const engine::Camera& camera) {
    auto fluidRenderer = camera.GetComponent<engine::CameraFluidRenderer>();
    if (!fluidRenderer || !fluidRenderer->isActiveAndEnabled()) return;
    for (const auto& r : fluidRenderer->particleRenderers) {
      if (!r) continue;
      const float radius = r->DrawnRadius();
      if (!(radius > 0)) continue;
      const Color c = r->particleColor;
      for (const Vec3& p : r->Positions()) {
        if (!std::isfinite(p.x + p.y + p.z)) continue;
        fluid.push_back({p.x, p.y, p.z, radius * 2, c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)});
      }
    }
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

  void DrawItems(const std::vector<DrawItem>& items, bool twoPassGlass) {
    GLint uModel = mesh.Uniform("uModel"), uNormal = mesh.Uniform("uNormalMat"),
          uColor = mesh.Uniform("uColor"), uMode = mesh.Uniform("uMode");
    for (const DrawItem& it : items) {
      glUniformMatrix4fv(uModel, 1, GL_FALSE, it.world.m.data());
      glUniformMatrix4fv(uNormal, 1, GL_FALSE, it.world.NormalMatrix().m.data());
      glUniform4f(uColor, it.color.r, it.color.g, it.color.b, it.color.a);
      glUniform1i(uMode, it.mode);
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

  void Render(engine::World& w, int fbW, int fbH) {
    world = &w;
    stats = {};
    opaque.clear();
    transparent.clear();
    blobs.clear();
    receivers.clear();
    casters.clear();
    particles.clear();
    fluid.clear();
    batches.clear();
    TakeGlError();

    engine::Screen::Of(w).SetSize(fbW, fbH);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fbW, fbH);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.93f, 0.85f, 0.86f, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    engine::Ref<engine::Camera> camera = engine::Camera::MainOf(w);
    if (!camera) {
      WarnOnce("camera", "There is no active camera: only the interface is drawn");
      glError = TakeGlError();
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
    glUniform3f(mesh.Uniform("uLightColor"), 0.62f, 0.58f, 0.54f);
    glUniform3f(mesh.Uniform("uSky"), 0.62f, 0.6f, 0.64f);
    glUniform3f(mesh.Uniform("uGround"), 0.42f, 0.36f, 0.36f);
    glUniform3f(mesh.Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
    DrawItems(opaque, false);

    // The liquid, as lit spheres writing their own depth.
    const Vec3 lightView = view.TransformDirection(lightDir).Normalized();
    billboard.Use();
    glUniformMatrix4fv(billboard.Uniform("uView"), 1, GL_FALSE, view.m.data());
    glUniformMatrix4fv(billboard.Uniform("uProj"), 1, GL_FALSE, proj.m.data());
    glUniform3f(billboard.Uniform("uLightView"), lightView.x, lightView.y, lightView.z);
    glDisable(GL_CULL_FACE);
    DrawBillboards(fluid.data(), fluid.size(), 2, 0);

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
      DrawItems({it}, true);
    }
    drawBatchesBehind(-1e30f);

    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);

    stats.opaque = static_cast<int>(opaque.size());
    stats.transparent = static_cast<int>(transparent.size());
    stats.particles = static_cast<int>(particles.size());
    stats.fluid = static_cast<int>(fluid.size());
    stats.shadows = static_cast<int>(blobs.size());
    glError = TakeGlError();
    if (!glError.empty()) WarnOnce("gl:" + glError, "The scene renderer hit " + glError);
  }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Render(engine::World& world, int w, int h) {
  impl_->Render(world, std::max(w, 1), std::max(h, 1));
}
bool SceneRenderer::PreloadStep(std::chrono::steady_clock::time_point deadline) {
  return impl_->textures.PreloadStep(deadline);
}
const SceneStats& SceneRenderer::stats() const { return impl_->stats; }
const std::string& SceneRenderer::lastGlError() const { return impl_->glError; }

}  // namespace render
