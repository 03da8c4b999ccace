#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Screen.h"

namespace engine {

Ref<Camera> Camera::main() { return MainOf(World::Current()); }

Ref<Camera> Camera::MainOf(const World& world) {
  // The cameras on active objects, in hierarchy order, are remembered by the world until the
  // scene changes; asked every frame, this is a short loop rather than a walk of the scene.
  Camera* first = nullptr;
  Camera* marked = nullptr;
  world.VisitObjectsOfType<Camera>([&](Camera& cam) {
    if (!cam.isActiveAndEnabled()) return true;
    if (!first) first = &cam;
    if (cam.isMain) {
      marked = &cam;
      return false;
    }
    return true;
  });
  return Ref<Camera>(marked ? marked : first);
}

float Camera::VerticalFieldOfView(float aspect) const {
  float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
  if (std::isfinite(fitWidthAspect) && fitWidthAspect > 0 && std::isfinite(aspect) && aspect > 0 &&
      aspect < fitWidthAspect) {
    const float tanHalf = std::tan(fov * 0.5f * kDeg2Rad) * fitWidthAspect / aspect;
    fov = std::clamp(2.0f * std::atan(tanHalf) * kRad2Deg, 0.01f, 179.0f);
  }
  return fov;
}

float Camera::TanHalfFov() const {
  const Vec2 size = ScreenSize();
  return std::tan(VerticalFieldOfView(size.x / size.y) * 0.5f * kDeg2Rad);
}

Vec2 Camera::ScreenSize() const {
  const Screen& s = Screen::Of(gameObject().world());
  return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
  Vec2 size = ScreenSize();
  float tanHalf = TanHalfFov();
  float aspect = size.x / size.y;
  // The point on the plane one metre in front of the camera, in camera space.
  Vec3 local{(2.0f * pixel.x / size.x - 1.0f) * tanHalf * aspect, (2.0f * pixel.y / size.y - 1.0f) * tanHalf,
             1.0f};
  const Transform& t = transform();
  Quat rot = t.rotation();
  Vec3 dir = rot * local;
  return Ray(t.position() + dir * nearClipPlane, dir);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec2 size = ScreenSize();
  float tanHalf = TanHalfFov();
  float aspect = size.x / size.y;
  const Transform& t = transform();
  Vec3 local = t.rotation().Inverse() * (world - t.position());
  // A point in the camera's own plane has no picture; keep the numbers finite.
  float depth = local.z;
  float d = std::fabs(depth) < 1e-12f ? (depth < 0 ? -1e-12f : 1e-12f) : depth;
  float nx = local.x / (d * tanHalf * aspect);
  float ny = local.y / (d * tanHalf);
  return {(nx + 1.0f) * 0.5f * size.x, (ny + 1.0f) * 0.5f * size.y, depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec2 size = ScreenSize();
  float tanHalf = TanHalfFov();
  float aspect = size.x / size.y;
  float depth = screen.z;
  Vec3 local{(2.0f * screen.x / size.x - 1.0f) * tanHalf * aspect * depth,
             (2.0f * screen.y / size.y - 1.0f) * tanHalf * depth, depth};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

}  // namespace engine
