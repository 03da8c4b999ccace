// Transforms through a parent chain, re-parenting, and Euler angles.

#include "EngineTestSupport.h"
#include "engine/core/Random.h"

namespace engine_test {
namespace {

using engine::Quat;
using engine::Transform;
using engine::Vec3;

// Compares each component on its own with an absolute tolerance, so rounding in the trigonometry
// does not fail a test.
void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(EngineMath, AxesFollowTheLeftHandedYUpConvention) {
  // A positive turn about Y takes forward to the right, one about X tips forward down, and one
  // about Z takes right to up.
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3{0, -1, 0});
  ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
  // Z first, then X, then Y.
  Quat q = Quat::Euler(30, 40, 50);
  // A quaternion product applies its rightmost factor first, so the Z turn of 50 degrees stands
  // last and the Y turn of 40 first.
  Quat composed = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) *
                  Quat::AngleAxis(50, Vec3::Forward());
  EXPECT_LT(Quat::Angle(q, composed), 1e-3f);
}

TEST(EngineMath, AngleBetweenRotations) {
  EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // From 170 to -170 is 340 degrees one way and 20 the other. Angle gives the shorter.
  EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 170, 0), Quat::Euler(0, -170, 0)), 20.0f, 1e-3f);
  // Precise near zero: equal rotations are 0 degrees apart, a tiny turn is measured as such.
  engine::SeededRandom rng(5);
  for (int i = 0; i < 200; ++i) {
    Quat q = Quat::Euler(rng.Float(-180, 180), rng.Float(-180, 180), rng.Float(-180, 180));
    ASSERT_LT(Quat::Angle(q, q), 1e-3f);
    // Taking the angle from the arc cosine of a float dot product would fail here: one rounding
    // step below 1 already amounts to about 0.04 degrees, more than the turn being measured.
    ASSERT_NEAR(Quat::Angle(q, q * Quat::AngleAxis(0.01f, Vec3::Up())), 0.01f, 2e-3f);
  }
}

class EngineEulerRoundTrip : public ::testing::TestWithParam<Vec3> {};

// Different Euler angles can describe one rotation, so the angles are only checked to lie from 0
// up to but not including 360, and the rotations built from them are compared.
TEST_P(EngineEulerRoundTrip, GivesBackAnEquivalentRotation) {
  Vec3 e = GetParam();
  Quat q = Quat::Euler(e);
  Vec3 back = q.EulerAngles();
  for (float a : {back.x, back.y, back.z}) {
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 360.0f);
  }
  EXPECT_LT(Quat::Angle(q, Quat::Euler(back)), 0.01f) << back.x << ", " << back.y << ", " << back.z;
}

// With X at 90, -90 or 270 degrees the Y and Z turns share one axis, so only their combination is
// fixed and the angles may come back split differently. The rows at 89.9, 89.99 and -89.95 come
// close to that case.
INSTANTIATE_TEST_SUITE_P(Table, EngineEulerRoundTrip,
                         ::testing::Values(Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{-45, 200, 300},
                                           Vec3{180, 0, 0}, Vec3{0, 359.9f, 0}, Vec3{90, 30, 0},
                                           Vec3{90, 30, 45}, Vec3{-90, 10, 20}, Vec3{270, 0, 60},
                                           Vec3{89.9f, 10, 20}, Vec3{89.99f, 120, -40}, Vec3{-89.95f, 5, 5},
                                           Vec3{88, 250, 100}));

TEST(EngineMath, EulerRoundTripOverManyRotations) {
  engine::SeededRandom rng(9);
  for (int i = 0; i < 2000; ++i) {
    Vec3 e{rng.Float(-360, 360), rng.Float(-360, 360), rng.Float(-360, 360)};
    Quat q = Quat::Euler(e);
    ASSERT_LT(Quat::Angle(q, Quat::Euler(q.EulerAngles())), 0.01f) << e.x << ", " << e.y << ", " << e.z;
  }
}

TEST(EngineMath, EulerAnglesOfSimpleTurnsReadBackDirectly) {
  ExpectNear(Quat::Euler(0, 90, 0).EulerAngles(), {0, 90, 0}, 1e-3f);
  // Negative angles are read back in the range from 0 to 360, so -90 becomes 270.
  ExpectNear(Quat::Euler(0, -90, 0).EulerAngles(), {0, 270, 0}, 1e-3f);
  ExpectNear(Quat::Euler(30, 40, 50).EulerAngles(), {30, 40, 50}, 1e-3f);
}

class EngineTransform : public EngineWorld {
 protected:
  // parent at (1, 2, 3), turned 90 degrees about Y, scaled 2; child one unit along the parent's x.
  void SetUp() override {
    parent = &Object("parent").transform();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    child = &world.CreateObject("child", parent).transform();
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalEulerAngles({0, 0, 30});
    child->SetLocalScale({1, 3, 1});
  }
  // Both pointers are set again by SetUp for each test, because every test runs on a new fixture
  // object.
  Transform* parent = nullptr;
  Transform* child = nullptr;
};

TEST_F(EngineTransform, WorldPoseComposesThroughTheParents) {
  // The local (1, 0, 0) is scaled to (2, 0, 0), turned by the parent to (0, 0, -2) and added to
  // (1, 2, 3), which gives (1, 2, 1).
  ExpectNear(child->position(), {1, 2, 1});
  EXPECT_LT(Quat::Angle(child->rotation(), Quat::Euler(0, 90, 30)), 0.01f);
  // The scales multiply along the chain: 2 * 1, 2 * 3 and 2 * 1.
  ExpectNear(child->lossyScale(), {2, 6, 2});
  ExpectNear(parent->TransformPoint({0, 0, 1}), {3, 2, 3});
  ExpectNear(parent->InverseTransformPoint(parent->TransformPoint({0.3f, -4, 7})), {0.3f, -4, 7});
  ExpectNear(child->forward(), child->rotation() * Vec3::Forward());

  Transform& grandchild = world.CreateObject("grandchild", child).transform();
  grandchild.SetLocalPosition({0, 1, 0});
  // Child's local +y (turned 30 degrees about z, scaled 3) then the parent's turn and scale.
  Vec3 inChild = Quat::Euler(0, 0, 30) * Vec3{0, 3, 0};
  ExpectNear(grandchild.position(), Vec3{1, 2, 1} + Quat::Euler(0, 90, 0) * (inChild * 2.0f));
}

TEST_F(EngineTransform, SettingTheWorldPoseSolvesTheLocalOne) {
  child->SetPosition({5, 2, 3});
  ExpectNear(child->position(), {5, 2, 3});
  // The offset from the parent is (4, 0, 0). Undoing the 90 degree turn gives (0, 0, 4), and
  // undoing the scale of 2 gives (0, 0, 2).
  ExpectNear(child->localPosition(), {0, 0, 2});
  child->SetRotation(Quat::Euler(10, 20, 30));
  EXPECT_LT(Quat::Angle(child->rotation(), Quat::Euler(10, 20, 30)), 0.01f);
  // The local rotation is the inverse of the parent's followed on the right by the wanted world
  // rotation, and the inverse of 90 degrees about Y is -90.
  EXPECT_LT(Quat::Angle(child->localRotation(), Quat::Euler(0, -90, 0) * Quat::Euler(10, 20, 30)), 0.01f);
  child->SetEulerAngles({0, 45, 0});
  EXPECT_LT(Quat::Angle(child->rotation(), Quat::Euler(0, 45, 0)), 0.01f);
}

TEST_F(EngineTransform, SetParentKeepingTheWorldPose) {
  Transform& other = Object("other").transform();
  other.SetLocalPosition({-3, 0, 0});
  other.SetLocalEulerAngles({0, 0, 45});
  other.SetLocalScale({0.5f, 0.5f, 0.5f});
  Vec3 pos = child->position();
  Quat rot = child->rotation();
  // Passing true keeps the world pose, so the local one must be solved against a parent with
  // another position, turn and scale. Both child counts have to change with it.
  child->SetParent(&other, true);
  EXPECT_EQ(child->parent(), &other);
  EXPECT_EQ(other.childCount(), 1);
  EXPECT_EQ(parent->childCount(), 0);
  ExpectNear(child->position(), pos);
  EXPECT_LT(Quat::Angle(child->rotation(), rot), 0.01f);
}

TEST_F(EngineTransform, SetParentKeepingTheLocalPose) {
  // Passing false keeps the local values as they are. Without a parent they become the world pose,
  // so the child jumps from (1, 2, 1) to (1, 0, 0).
  child->SetParent(nullptr, false);
  EXPECT_EQ(child->parent(), nullptr);
  ExpectNear(child->position(), {1, 0, 0});
  EXPECT_LT(Quat::Angle(child->rotation(), Quat::Euler(0, 0, 30)), 0.01f);
  EXPECT_EQ(world.roots().back(), &child->gameObject()) << "a new root goes last";
  EXPECT_EQ(child->GetSiblingIndex(), 1);
  EXPECT_EQ(parent->GetSiblingIndex(), 0);
}

TEST_F(EngineTransform, SetParentRefusesACycle) {
  // The child is already below the parent, so this link would close a loop. The call throws, and
  // the existing link stays as it was.
  EXPECT_THROW(parent->SetParent(child), engine::InvalidOperationError);
  EXPECT_EQ(child->parent(), parent);
}

TEST_F(EngineTransform, ChildrenByIndexAndPath) {
  Transform& second = world.CreateObject("second", parent).transform();
  world.CreateObject("leaf", &second);
  EXPECT_EQ(&parent->GetChild(1), &second);
  // The child made in SetUp holds index 0, so this one gets index 1, and 2 is the first index out
  // of range.
  EXPECT_EQ(second.GetSiblingIndex(), 1);
  EXPECT_THROW(parent->GetChild(2), engine::IndexOutOfRangeError);
  EXPECT_THROW(parent->GetChild(-1), engine::IndexOutOfRangeError);
  ASSERT_NE(parent->Find("second/leaf"), nullptr);
  EXPECT_EQ(parent->Find("second/leaf")->name(), "leaf");
  // A path that leads nowhere gives null, unlike GetChild, which throws for a bad index.
  EXPECT_EQ(parent->Find("second/nope"), nullptr);
  EXPECT_TRUE(parent->Find("second/leaf")->IsChildOf(*parent));
  EXPECT_EQ(&parent->Find("second/leaf")->root(), parent);
}

}  // namespace
}  // namespace engine_test
