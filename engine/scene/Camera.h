#pragma once
// A perspective camera. It looks along its object's forward axis (+Z, see Math.h) with its up
// axis up; the picture is the screen of its world (Screen.h), pixels from the bottom-left.
//
// Camera::main() is the first active and enabled camera marked isMain, in hierarchy order, or
// else the first active and enabled camera; empty when there is none.

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Ray.h"

namespace engine {

class World;

class Camera : public Behaviour {
 public:
  // Vertical field of view in degrees. The projection keeps it within [0.01, 179] so that a
  // designer's 0 or 180 gives a usable picture rather than infinities.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool isMain = false;
  // When above 0: on a screen narrower than this width/height ratio the vertical field of view
  // widens so that the picture keeps the horizontal extent it has at this ratio (a portrait
  // game designed for 9:16 then shows the same width on a 9:19.5 phone). 0 keeps the vertical
  // field of view on every screen.
  float fitWidthAspect = 0;

  static Ref<Camera> main();
  static Ref<Camera> MainOf(const World& world);

  // The ray from the near plane through a pixel, in world space.
  Ray ScreenPointToRay(Vec2 pixel) const;
  // Pixel x and y of a world point, and as z its depth in front of the camera in metres
  // (negative behind it, where x and y are mirrored and mean nothing).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The world point at pixel (x, y) and depth z in front of the camera; undoes WorldToScreenPoint.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // The vertical field of view in degrees that the picture has on a screen of this width/height
  // ratio: fieldOfView kept within its range, widened by fitWidthAspect. The renderer projects
  // with it, so that taps and pictures agree.
  float VerticalFieldOfView(float aspect) const;

  void VisitFields(FieldVisitor& v) override {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("isMain", isMain);
    v("fitWidthAspect", fitWidthAspect);
  }

 private:
  // tan(fov / 2) on this world's screen, and the screen size in pixels.
  float TanHalfFov() const;
  Vec2 ScreenSize() const;
};

}  // namespace engine
