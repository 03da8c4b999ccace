// Ray casts against box, sphere and capsule colliders: the nearest entry wins, disabled colliders
// and inactive objects are never hit, and shapes follow their object's position, rotation and
// scale through the parent chain.

#include <optional>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace scene_test {
namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::CapsuleDirection;
using engine::Physics;
using engine::Quat;
using engine::Ray;
using engine::RaycastHit;
using engine::SphereCollider;
using engine::Vec3;

// Casts rays into small scenes and checks which collider is reported, how far away and with what
// surface normal. Most scenes lie on the +Z axis in front of one fixed ray from the origin, so an
// expected distance is simply the z at which the shape is entered. One table of cases switches
// colliders and objects on and off in a row of boxes; another places a single shape through
// position, rotation, scale and parent. The remaining tests cover the ray itself: where it starts,
// how far it reaches and whether it has a direction.
class Raycast : public SceneWorld {
 protected:
  const Ray forward{{0, 0, 0}, {0, 0, 1}};
  // Name of the object hit along `ray`, "" for none.
  std::string Hit(const Ray& ray, float maxDistance = Physics::kInfinity) {
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, maxDistance)) return "";
    last = hit;
    return hit.collider->name();
  }
  // Written only on a hit, so after a miss it still holds the record of an earlier cast.
  RaycastHit last;
};

using Boxes = std::vector<engine::GameObject*>;

// Three unit boxes in a row in front of the ray, then something switched off.
struct RowCase {
  const char* name;
  // Receives the boxes in the order they were created: index 0 is Far, 1 is Middle and 2 is Near.
  std::function<void(Boxes&)> change;
  // Name of the box that should be hit, or an empty string for a miss.
  std::string expected;
};
std::ostream& operator<<(std::ostream& os, const RowCase& c) { return os << c.name; }

class RaycastRow : public Raycast, public ::testing::WithParamInterface<RowCase> {};

// The unit boxes stand at z = 2, 4 and 6, so the ray would enter them at 1.5, 3.5 and 5.5.
// Whatever is switched off must be passed over in favour of the next one behind it.
TEST_P(RaycastRow, NearestEnabledColliderOnAnActiveObjectIsHit) {
  engine::GameObject& group = Object("Group");
  std::vector<engine::GameObject*> boxes;
  // Created far to near, so that hierarchy order is not distance order.
  for (const char* n : {"Far", "Middle", "Near"}) {
    float z = n[0] == 'F' ? 6.0f : (n[0] == 'M' ? 4.0f : 2.0f);
    // The shared parent lets one case switch off all three boxes by deactivating a single object.
    engine::GameObject& go = Object(n, {0, 0, z}, &group);
    go.AddComponent<BoxCollider>();
    boxes.push_back(&go);
  }
  GetParam().change(boxes);
  EXPECT_EQ(Hit(forward), GetParam().expected);
}

// Builds the change for a case. The index is captured by value because the lambda runs long after
// this function has returned.
auto Disable(int i) {
  return [i](Boxes& b) { b[i]->GetComponent<BoxCollider>()->enabled = false; };
}

// Covers the ways a collider can drop out: its own flag, its object, or an inactive parent. The
// last case adds a second, disabled collider to the nearest object, which must not hide the
// enabled box beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastRow,
    ::testing::Values(
        RowCase{"AllOn", [](Boxes&) {}, "Near"}, RowCase{"NearestDisabled", Disable(2), "Middle"},
        RowCase{"NearestInactive", [](Boxes& b) { b[2]->SetActive(false); }, "Middle"},
        RowCase{"ParentOfAllInactive",
                [](Boxes& b) { b[0]->transform().parent()->gameObject().SetActive(false); }, ""},
        RowCase{"TwoNearestOff",
                [](Boxes& b) {
                  // The two boxes are switched off by different means, so both checks have to work
                  // in the same cast.
                  b[2]->SetActive(false);
                  b[1]->GetComponent<BoxCollider>()->enabled = false;
                },
                "Far"},
        RowCase{"ReenabledAfterDisabling",
                [](Boxes& b) {
                  // Off and on again before the cast: only the state at the time of the cast
                  // counts.
                  auto c = b[2]->GetComponent<BoxCollider>();
                  c->enabled = false;
                  c->enabled = true;
                },
                "Near"},
        RowCase{"SecondDisabledColliderOnTheNearestObject",
                [](Boxes& b) { b[2]->AddComponent<SphereCollider>().enabled = false; }, "Near"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// One shape placed by its transform chain, and where the forward ray along +Z enters it.
struct ShapeCase {
  const char* name;
  // Fills an empty world with the shape; it gets the fixture too, though the cases here need only
  // the world.
  std::function<void(Raycast&, engine::World&)> build;
  std::optional<float> distance;  // none: a miss
  // Not looked at when distance is empty.
  Vec3 normal;
};
std::ostream& operator<<(std::ostream& os, const ShapeCase& c) { return os << c.name; }

class RaycastShapes : public Raycast, public ::testing::WithParamInterface<ShapeCase> {};

// The expected distances are worked out by hand from default sizes: a box of side 1, and a sphere
// or capsule of radius 0.5.
TEST_P(RaycastShapes, EntryDistanceAndNormalFollowTheTransformChain) {
  const ShapeCase& c = GetParam();
  c.build(*this, world);
  RaycastHit hit;
  bool got = Physics::Raycast(forward, hit);
  // Stops here if hit and miss disagree, since the lines below read both the hit record and the
  // optional distance.
  ASSERT_EQ(got, c.distance.has_value());
  if (!got) return;
  EXPECT_NEAR(hit.distance, *c.distance, 1e-4f);
  // The ray starts at the origin with a unit direction along +Z, so the hit point is the distance
  // itself on the z axis.
  EXPECT_TRUE(Near(hit.point, {0, 0, *c.distance}));
  EXPECT_TRUE(Near(hit.normal, c.normal)) << "normal";
  // Scaled objects are the reason for this check: a normal carried through a scale has to be
  // brought back to length one.
  EXPECT_NEAR(hit.normal.Length(), 1.0f, 1e-5f);
}

// The pose is set after the object is attached, so position, rotation and scale are relative to
// the parent when there is one.
engine::GameObject& Place(engine::World& w, const char* name, Vec3 at, Quat rot = {},
                          Vec3 scale = Vec3::One(), engine::GameObject* parent = nullptr) {
  engine::GameObject& go = w.CreateObject(name, parent ? &parent->transform() : nullptr);
  go.transform().SetLocalPosition(at);
  go.transform().SetLocalRotation(rot);
  go.transform().SetLocalScale(scale);
  return go;
}

INSTANTIATE_TEST_SUITE_P(Cases, RaycastShapes,
                         ::testing::Values(ShapeCase{"BoxStretchedAlongTheRay",
                                                     [](Raycast&, engine::World& w) {
                                                       // Half the depth is 0.5 * 4 = 2, so the front face
                                                       // is at 5 - 2 = 3.
                                                       Place(w, "B", {0, 0, 5}, {}, {1, 1, 4})
                                                           .AddComponent<BoxCollider>();
                                                     },
                                                     3.0f,
                                                     {0, 0, -1}},
                                           ShapeCase{"BoxStretchedAlongXThenTurnedOntoTheRay",
                                                     [](Raycast&, engine::World& w) {
                                                       // The long x axis is turned onto z, giving the same
                                                       // entry at 3. Applying the scale in world axes
                                                       // instead would give 4.5.
                                                       Place(w, "B", {0, 0, 5}, Quat::Euler(0, 90, 0),
                                                             {4, 1, 1})
                                                           .AddComponent<BoxCollider>();
                                                     },
                                                     3.0f,
                                                     {0, 0, -1}},
                                           ShapeCase{
                                               "BoxCenterAndSizeInLocalUnitsUnderAScaledParent",
                                               [](Raycast&, engine::World& w) {
                                                 // In world units the box object is at 10 - 1 * 2 =
                                                 // 8, its centre is 0.5 * 2 = 1 further on at 9, and
                                                 // its depth is 0.5 * 2 = 1. The front face is
                                                 // therefore at 9 - 0.5 = 8.5.
                                                 auto& parent = Place(w, "P", {0, 0, 10}, {}, {2, 2, 2});
                                                 auto& box =
                                                     Place(w, "B", {0, 0, -1}, {}, Vec3::One(), &parent)
                                                         .AddComponent<BoxCollider>();
                                                 box.center = {0, 0, 0.5f};
                                                 box.size = {1, 1, 0.5f};
                                               },
                                               8.5f,
                                               {0, 0, -1}},
                                           ShapeCase{"BoxTiltedShowsATiltedFace",
                                                     [](Raycast&, engine::World& w) {
                                                       // The face lies 0.5 from the centre along its own
                                                       // normal, but along the ray that is 0.5 / cos 30 =
                                                       // 0.577, so the entry is at about 4.423. The normal
                                                       // tilts with the box.
                                                       Place(w, "B", {0, 0, 5}, Quat::Euler(30, 0, 0))
                                                           .AddComponent<BoxCollider>();
                                                     },
                                                     5.0f - 0.5f / std::cos(30 * engine::kDeg2Rad),
                                                     Quat::Euler(30, 0, 0) * Vec3{0, 0, -1}},
                                           ShapeCase{
                                               "BoxBesideTheRayIsMissed",
                                               [](Raycast&, engine::World& w) {
                                                 // The box covers x from 0.1 to 1.1, which leaves the
                                                 // ray at x = 0 just outside.
                                                 Place(w, "B", {0.6f, 0, 5}).AddComponent<BoxCollider>();
                                               },
                                               std::nullopt,
                                               {}},
                                           ShapeCase{"BoxScaledToNothingIsMissed",
                                                     [](Raycast&, engine::World& w) {
                                                       // A scale of zero on y leaves a box without height;
                                                       // it counts as no shape at all, although the ray
                                                       // runs straight through where it stands.
                                                       Place(w, "B", {0, 0, 5}, {}, {1, 0, 1})
                                                           .AddComponent<BoxCollider>();
                                                     },
                                                     std::nullopt,
                                                     {}},
                                           ShapeCase{"SphereTakesTheLargestScale",
                                                     [](Raycast&, engine::World& w) {
                                                       // A sphere stays round under uneven scale and uses
                                                       // the largest factor by size, ignoring the sign: 0.5
                                                       // * 3 = 1.5, so the entry is at 3.5.
                                                       Place(w, "S", {0, 0, 5}, {}, {1, -3, 1})
                                                           .AddComponent<SphereCollider>();
                                                     },
                                                     3.5f,
                                                     {0, 0, -1}},
                                           ShapeCase{"SphereCenterTurnsWithItsObject",
                                                     [](Raycast&, engine::World& w) {
                                                       // The half turn swings the centre offset from -2 to
                                                       // +2, which puts the sphere at z = 7 and its near
                                                       // side at 6.5.
                                                       Place(w, "S", {0, 0, 5}, Quat::Euler(0, 180, 0))
                                                           .AddComponent<SphereCollider>()
                                                           .center = {0, 0, -2};
                                                     },
                                                     6.5f,
                                                     {0, 0, -1}},
                                           ShapeCase{"CapsuleAlongTheRayIsHitAtItsTip",
                                                     [](Raycast&, engine::World& w) {
                                                       auto& c = Place(w, "C", {0, 0, 10})
                                                                     .AddComponent<CapsuleCollider>();
                                                       // The height includes both round ends, so the tip is
                                                       // half of it, 2, in front of the centre, at z = 8.
                                                       c.height = 4;
                                                       c.direction = CapsuleDirection::Z;
                                                     },
                                                     8.0f,
                                                     {0, 0, -1}},
                                           ShapeCase{
                                               "CapsuleAcrossTheRayIsHitOnItsSide",
                                               [](Raycast&, engine::World& w) {
                                                 // The direction is left at its default, which is
                                                 // upright, so the ray meets the side at one radius,
                                                 // 10 - 0.5 = 9.5, and the height plays no part.
                                                 Place(w, "C", {0, 0, 10})
                                                     .AddComponent<CapsuleCollider>()
                                                     .height = 4;
                                               },
                                               9.5f,
                                               {0, 0, -1}},
                                           ShapeCase{
                                               "CapsuleRadiusTakesTheLargerCrossScale",
                                               [](Raycast&, engine::World& w) {
                                                 // With the capsule along x, the scales across it are
                                                 // 1 on y and 2 on z. The larger one sets the radius,
                                                 // 0.5 * 2 = 1, and the entry is at 9.
                                                 auto& c = Place(w, "C", {0, 0, 10}, {}, {1, 1, 2})
                                                               .AddComponent<CapsuleCollider>();
                                                 c.direction = CapsuleDirection::X;
                                               },
                                               9.0f,
                                               {0, 0, -1}},
                                           ShapeCase{"CapsuleTurnedOntoTheRayByItsParent",
                                                     [](Raycast&, engine::World& w) {
                                                       // The parent turns the capsule's upright axis onto
                                                       // the ray. Its height of 4 is stretched by 1.5 to 6,
                                                       // so the tip is 3 in front of the centre, at z = 7.
                                                       auto& parent =
                                                           Place(w, "P", {0, 0, 10}, Quat::Euler(90, 0, 0));
                                                       Place(w, "C", {}, {}, {1, 1.5f, 1}, &parent)
                                                           .AddComponent<CapsuleCollider>()
                                                           .height = 4;
                                                     },
                                                     7.0f,
                                                     {0, 0, -1}},
                                           ShapeCase{"CapsuleEndGrazedOffAxis",
                                                     [](Raycast&, engine::World& w) {
                                                       // Upright capsule from y = -1.5 to 1.5 (segment
                                                       // -1..1), lowered so that the ray meets the upper cap
                                                       // 0.3 m off its centre line.
                                                       auto& c = Place(w, "C", {0, -1.3f, 10})
                                                                     .AddComponent<CapsuleCollider>();
                                                       // The centre of the upper cap is at y = -1.3 + 1 =
                                                       // -0.3, so the ray passes 0.3 above it. With radius
                                                       // 0.5 the surface is 0.4 in front of that centre,
                                                       // which gives 9.6 and a normal of (0, 0.6, -0.8).
                                                       c.height = 3;
                                                     },
                                                     10.0f - std::sqrt(0.25f - 0.09f),
                                                     {0, 0.3f / 0.5f, -0.4f / 0.5f}}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                           // GoogleTest builds the test name from this, so the case names must be
                           // unique and made of letters and digits.
                           return std::string(info.param.name);
                         });

// The origin lies inside the sphere, so the ray has no entry into it and leaving it does not count
// as a hit. The next surface is the front of the box at 5 - 0.5 = 4.5.
TEST_F(Raycast, RayStartingInsideAColliderGoesThroughItToTheNext) {
  Object("Around", {0, 0, 0}).AddComponent<SphereCollider>().radius = 1;
  Object("Beyond", {0, 0, 5}).AddComponent<BoxCollider>();
  EXPECT_EQ(Hit(forward), "Beyond");
  EXPECT_NEAR(last.distance, 4.5f, 1e-5f);
}

// The front face is at 4.5. A limit of exactly 4.5 still hits, so the maximum distance is
// inclusive.
TEST_F(Raycast, MaxDistanceStopsShortOfAFartherCollider) {
  Object("Box", {0, 0, 5}).AddComponent<BoxCollider>();
  EXPECT_EQ(Hit(forward, 4.4f), "");
  EXPECT_EQ(Hit(forward, 4.5f), "Box");
}

// Casting before and after the move shows that a collider's place is taken from its transform at
// the time of the cast, with no call needed to refresh it.
TEST_F(Raycast, CollidersFollowTheirObjectWhenItMoves) {
  engine::GameObject& box = Object("Box", {3, 0, 5});
  box.AddComponent<BoxCollider>();
  EXPECT_EQ(Hit(forward), "");
  box.transform().SetPosition({0, 0, 5});
  EXPECT_EQ(Hit(forward), "Box");
  // From z = 10 looking back the ray enters through the far face at z = 5.5, so the normal points
  // along +Z, towards the ray's origin.
  EXPECT_EQ(Hit(Ray({0, 0, 10}, {0, 0, -1})), "Box") << "from the other side";
  EXPECT_TRUE(Near(last.normal, {0, 0, 1}));
}

// Uses one collider of each kind, since each shape has its own intersection to get right. All
// three lie ahead of the origin and none contains it, so the miss comes from the missing direction
// and not from the rule for rays that start inside.
TEST_F(Raycast, ZeroDirectionHitsNothing) {
  Object("Box", {0, 0, 0.2f}).AddComponent<BoxCollider>().center = {0, 0, 2};
  Object("Ball", {0, 0, 2}).AddComponent<SphereCollider>();
  Object("Pill", {0, 0, 2}).AddComponent<CapsuleCollider>();
  EXPECT_EQ(Hit(Ray({0, 0, 0}, {0, 0, 0})), "");
}

}  // namespace
}  // namespace scene_test
