// Liquid against the shapes: it falls, lands, heaps up and comes to rest where the shapes hold it.

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "FluidTestSupport.h"

namespace fluid_test {
namespace {

using engine::Vec3;

constexpr float kR = 0.005f;  // particle radius of these scenes

// The lowest any particle has been, in a plane's frame, over the frames it was shown.
struct Watch {
  float lowest = 1e9f;
  void See(const engine::GameObject& plane, const engine::FluidEmitter& e) {
    for (Vec3 p : e.positions()) lowest = std::min(lowest, FluidWorld::Local(plane, p).y);
  }
};

// --------------------------------------------------------------------------- cup

// A table, a cup of 3 cm radius and 8 cm height on it, and a bottle 15 cm above pouring into it.
class FluidCup : public FluidWorld {
 protected:
  engine::GameObject* cup = nullptr;
  engine::FluidColliderCup* shape = nullptr;
  void SetUp() override {
    Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0}));
    cup = &Object("Cup", {0.1f, 0, 0});
    shape = &Collider<engine::FluidColliderCup>(*cup);
  }
  engine::FluidEmitter& Pour(int capacity = 150) {
    return Emitter(Object("Bottle", {0.1f, 0.15f, 0}, {180, 0, 0}),
                   {.capacity = capacity, .emissionRate = 120, .speed = 0.3f, .particleRadius = kR});
  }
  // Particles whose centre is not inside the cup's inner volume, a particle radius off its walls.
  int Outside(const engine::FluidEmitter& e, float slack = 1e-4f) const {
    const float inner = shape->radius - 0.5f * shape->wallThickness - kR + slack;
    const float floor = 0.5f * shape->wallThickness + kR - slack;
    int n = 0;
    for (Vec3 p : e.positions()) {
      Vec3 l = Local(*cup, p);
      if (Radial(l) > inner || l.y < floor || l.y > shape->height) ++n;
    }
    return n;
  }
  float Top(const engine::FluidEmitter& e) const {
    float top = 0;
    for (Vec3 p : e.positions()) top = std::max(top, Local(*cup, p).y);
    return top;
  }
};

TEST_F(FluidCup, PouredLiquidComesToRestInsideTheCup) {
  auto& e = Pour();
  Seconds(3);
  ASSERT_EQ(e.particleCount(), 150);
  EXPECT_EQ(Outside(e), 0);
  EXPECT_LT(MaxSpeed(e), 0.01f);
  // At rest, frame after frame: nothing creeps, nothing jitters.
  float moved = 0;
  for (int i = 0; i < 60; ++i) {
    std::vector<Vec3> before = Snapshot(e);
    Frames(1);
    moved = std::max(moved, MaxMove(before, e));
  }
  EXPECT_LT(moved, 1e-4f);
  EXPECT_EQ(Outside(e), 0);
}

TEST_F(FluidCup, LiquidHeapsUpInsteadOfCollapsing) {
  auto& e = Pour();
  Seconds(3);
  // Even packed as densely as spheres can be, 150 drops fill the cup this high.
  const float inner = shape->radius - 0.5f * shape->wallThickness;
  const float volume = 150 * (4.0f / 3.0f) * engine::kPi * kR * kR * kR / 0.74f;
  const float densest = volume / (engine::kPi * inner * inner);
  EXPECT_GT(Top(e) + kR, densest);
  EXPECT_LT(WorstOverlap(e), 0.25f);
}

TEST_F(FluidCup, CarriesItsLiquidWhenItMoves) {
  auto& e = Pour(100);
  Seconds(3);
  ASSERT_EQ(Outside(e), 0);
  // A second's slide of 10 cm, then a lift of 5 cm, as a tween would move it.
  for (int i = 1; i <= 60; ++i) {
    cup->transform().SetPosition(
        {0.1f + 0.1f * static_cast<float>(i) / 60, 0.05f * static_cast<float>(i) / 60, 0});
    Frames(1);
    ASSERT_EQ(Outside(e, 0.002f), 0) << "frame " << i;
  }
  Seconds(2);
  EXPECT_EQ(Outside(e), 0);
  EXPECT_LT(MaxSpeed(e), 0.01f);
}

TEST_F(FluidCup, AJerkedCupSplashesButNothingPassesThroughItsWall) {
  auto& e = Pour(100);
  Seconds(3);
  ASSERT_EQ(Outside(e), 0);
  // Two centimetres in one frame and back: the wall moves further than the gap between the
  // liquid and itself, and throws the liquid against the far wall at twice its speed.
  const float wall = shape->radius;
  const float rim = shape->height - kR;
  int through = 0;
  std::vector<Vec3> before = Snapshot(e);
  const Vec3 home = cup->transform().position();
  for (int f = 0; f < 120; ++f) {
    const Vec3 cupWas = cup->transform().position();  // the cup is not rotated
    if (f == 0) cup->transform().SetPosition(home + Vec3{0.02f, 0, 0});
    if (f == 1) cup->transform().SetPosition(home);
    Frames(1);
    for (std::size_t i = 0; i < before.size(); ++i) {
      Vec3 a = before[i] - cupWas, b = Local(*cup, e.positions()[i]);
      bool belowRim = a.y < rim && b.y < rim;
      if (belowRim && (Radial(a) < wall) != (Radial(b) < wall)) ++through;
    }
    before = Snapshot(e);
  }
  EXPECT_EQ(through, 0);
  ASSERT_EQ(e.particleCount(), 100);
}

// A full cup swung side to side and rocked, on each solver path: the liquid sloshes against the
// wall and base, and no drop may pass through either below the rim, in any frame.
class FluidCupSloshing : public FluidCup, public ::testing::WithParamInterface<bool> {};

TEST_P(FluidCupSloshing, NoDropPassesThroughTheWallOrBase) {
  engine::FluidSolver::Of(world).referencePath = GetParam();
  auto& e = Pour(200);
  Seconds(3);
  ASSERT_EQ(e.particleCount(), 200);
  ASSERT_EQ(Outside(e), 0);
  const float wall = shape->radius, rim = shape->height - kR;
  std::vector<Vec3> before;
  for (Vec3 p : e.positions()) before.push_back(Local(*cup, p));
  int through = 0, moving = 0;
  for (int f = 1; f <= 180; ++f) {
    // 1 cm either way and 8 degrees of rocking, twice a second: faster than the liquid settles.
    const float phase = 2 * engine::kPi * 2 * static_cast<float>(f) / 60;
    cup->transform().SetPosition({0.1f + 0.01f * std::sin(phase), 0, 0});
    cup->transform().SetEulerAngles({0, 0, 8 * std::sin(phase + 1)});
    Frames(1);
    moving = std::max(moving, engine::FluidSolver::Of(world).steppedParticleCount());
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Vec3 a = before[i], b = Local(*cup, e.positions()[i]);
      const bool belowRim = a.y < rim && b.y < rim;
      if (belowRim && (Radial(a) < wall) != (Radial(b) < wall)) ++through;  // the wall
      if (Radial(a) < wall && Radial(b) < wall && (a.y > 0) != (b.y > 0)) ++through;  // the base
      before[i] = b;
    }
  }
  EXPECT_EQ(moving, 200) << "the swinging cup keeps all of its liquid awake";
  EXPECT_EQ(through, 0);
  ASSERT_EQ(e.particleCount(), 200);
}

INSTANTIATE_TEST_SUITE_P(Paths, FluidCupSloshing, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "First" : "Current"); });

TEST_F(FluidCup, AHitchFrameDoesNotThrowLiquidThroughTheWalls) {
  auto& e = Pour(100);
  Seconds(3);
  ASSERT_EQ(Outside(e), 0);
  world.Step(1.0);  // a one-second frame
  world.Step(0.5);
  Seconds(1);
  EXPECT_EQ(e.particleCount(), 100);
  EXPECT_EQ(Outside(e), 0);
}

TEST_F(FluidCup, AStrayDropFarAwayLeavesTheCupsLiquidAlone) {
  auto& e = Pour(100);
  Seconds(3);
  ASSERT_EQ(Outside(e), 0);
  std::vector<Vec3> settled = Snapshot(e);
  // One drop twenty metres off: the grid can no longer cover everything with fine cells.
  auto& stray = Emitter(Object("Far", {20, 1, 0}), {.capacity = 1, .particleRadius = kR});
  ASSERT_TRUE(stray.EmitAt({20, 1, 0}, {}));
  Seconds(2);
  EXPECT_EQ(Outside(e), 0);
  // The grid is laid out anew, so the heap may settle again by a hair, no more: a pair lost to
  // the coarser layout would let drops sink into one another.
  EXPECT_LT(MaxMove(settled, e), 0.2f * kR);
  EXPECT_LT(MaxSpeed(e), 0.01f);
  ASSERT_EQ(stray.particleCount(), 1);
  EXPECT_NEAR(stray.positions()[0].y, kR, 1e-4f);  // landed on the table
}

TEST_F(FluidCup, LiquidAtRestSleepsWhereSteppingWouldLeaveIt) {
  auto& e = Pour(100);
  Seconds(3);
  engine::FluidSolver& solver = engine::FluidSolver::Of(world);
  ASSERT_EQ(solver.steppedParticleCount(), 0) << "settled liquid is left out of the step";
  const std::vector<Vec3> settled = Snapshot(e);
  const std::vector<Vec3> speeds(e.velocities().begin(), e.velocities().end());
  // A new collider wakes every sleeper: stepped again, the liquid stays exactly where sleeping
  // kept it, each drop with the velocity it slept with, and falls asleep again.
  Collider<engine::FluidColliderSphere>(Object("Far", {5, 1, 0}));
  Frames(1);
  EXPECT_EQ(solver.steppedParticleCount(), 100);
  EXPECT_EQ(Snapshot(e), settled);
  EXPECT_EQ(std::vector<Vec3>(e.velocities().begin(), e.velocities().end()), speeds);
  Frames(1);
  EXPECT_EQ(solver.steppedParticleCount(), 0);
}

TEST_F(FluidCup, SleepingLiquidWakesForWhatCouldMoveItOnly) {
  auto& e = Pour(100);
  engine::GameObject& far = Object("FarBall", {3, 0.5f, 0});
  Collider<engine::FluidColliderSphere>(far);
  engine::FluidSolver& solver = engine::FluidSolver::Of(world);
  Seconds(3);
  ASSERT_EQ(e.particleCount(), 100);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool wakes;
    double frame = kFrame;  // the delta of the frame after the act
  };
  const Case cases[] = {
      {"a collider far away moves", [&] { far.transform().SetPosition({3.2f, 0.5f, 0}); }, false},
      {"the cup moves a millimetre", [&] { cup->transform().SetPosition({0.101f, 0, 0}); }, true},
      {"the cup is rescaled", [&] { cup->transform().SetLocalScale({1.01f, 1, 1.01f}); }, true},
      {"a drop is poured above it",
       [&] {
         auto& drop = Emitter(Object("Drop", {0.1f, 0.3f, 0}), {.capacity = 1, .particleRadius = kR});
         drop.EmitAt({0.1f, 0.1f, 0}, {});
       },
       true},
      {"the gravity changes", [&] { solver.gravity = {0, -9.0f, 0}; }, true},
      {"a frame 5% shorter (the same substeps)", [] {}, false, kFrame * 0.95},
      {"a frame twice as long", [] {}, true, kFrame * 2},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 600 && solver.steppedParticleCount() > 0; ++i) Frames(1);
    ASSERT_EQ(solver.steppedParticleCount(), 0) << "settled before: " << c.what;
    c.act();
    world.Step(c.frame);
    EXPECT_EQ(solver.steppedParticleCount() >= e.particleCount(), c.wakes) << c.what;
  }
}

// --------------------------------------------------------------------------- carried

// A cup held 40 cm above a floor, 100 drops poured into it and settled, that can then glide:
// 20 cm to the side and a 30 degree turn about its axis, eased in and out over two seconds.
struct HeldCup {
  engine::World world;
  engine::FluidSolver& solver = engine::FluidSolver::Of(world);
  engine::GameObject& cup = world.CreateObject("Cup");
  engine::FluidEmitter* liquid = nullptr;
  double t = 0;

  explicit HeldCup(bool carrying) {
    solver.carrying = carrying;
    world.CreateObject("Floor").AddComponent<engine::FluidColliderPlane>();
    cup.transform().SetPosition({0, 0.4f, 0});
    cup.AddComponent<engine::FluidColliderCup>();
    engine::GameObject& bottle = world.CreateObject("Bottle");
    bottle.transform().SetPosition({0, 0.55f, 0});
    bottle.transform().SetEulerAngles({180, 0, 0});
    liquid = &FluidWorld::AddEmitter(bottle, {.capacity = 100, .emissionRate = 120, .speed = 0.3f});
    for (int i = 0; i < 240; ++i) world.Step(kFrame);
  }
  // One frame of the glide, turned by `turn` (Euler angles) besides; false once it is over.
  bool Glide(Vec3 turn = {}) {
    t = std::min(t + kFrame, 2.0);
    const double u = t / 2.0, s = u * u * (3 - 2 * u);
    cup.transform().SetPosition({0.2f * static_cast<float>(s), 0.4f, 0});
    cup.transform().SetEulerAngles(Vec3{0, 30 * static_cast<float>(s), 0} + turn);
    world.Step(kFrame);
    return t < 2.0;
  }
  std::vector<Vec3> InCup() const {
    std::vector<Vec3> local;
    for (Vec3 p : liquid->positions()) local.push_back(FluidWorld::Local(cup, p));
    return local;
  }
};

TEST(FluidCarried, LiquidRestingInAGlidingCupRidesAsleepAndEndsAsSteppingWouldLeaveIt) {
  HeldCup carried(true), stepped(false);
  ASSERT_EQ(carried.liquid->particleCount(), 100);
  ASSERT_EQ(carried.solver.steppedParticleCount(), 0) << "settled in the cup before the glide";
  int asleep = 0;
  std::vector<Vec3> held;  // the liquid in the cup's frame, the first frame it rode asleep
  float drift = 0;
  while (carried.Glide()) {
    stepped.Glide();
    if (carried.solver.steppedParticleCount() > 0) continue;
    ++asleep;
    if (held.empty()) held = carried.InCup();
    const std::vector<Vec3> now = carried.InCup();
    for (std::size_t i = 0; i < now.size(); ++i) drift = std::max(drift, (now[i] - held[i]).Length());
    const float speed = carried.liquid->velocities()[0].Length();
    EXPECT_GT(speed, 0.0f) << "riding liquid moves at the cup's speed";
  }
  EXPECT_GE(asleep, 100) << "of the glide's 120 frames, the liquid rode asleep in";
  EXPECT_LT(drift, 1e-5f) << "the liquid rides rigidly with the cup";
  for (int i = 0; i < 120; ++i) {
    carried.world.Step(kFrame);
    stepped.world.Step(kFrame);
  }
  ASSERT_EQ(carried.liquid->particleCount(), 100);
  ASSERT_EQ(stepped.liquid->particleCount(), 100);
  // Where it rests in the cup, against the same glide stepped all the way: its centre of mass
  // and the mean height of its highest tenth (the particles are 5 mm across).
  auto shape = [](std::vector<Vec3> local) {
    Vec3 centre{};
    for (Vec3 p : local) centre += p;
    std::sort(local.begin(), local.end(), [](Vec3 a, Vec3 b) { return a.y > b.y; });
    float top = 0;
    for (std::size_t i = 0; i < local.size() / 10; ++i) top += local[i].y;
    return std::pair{centre / static_cast<float>(local.size()), top / static_cast<float>(local.size() / 10)};
  };
  const auto [centreA, topA] = shape(carried.InCup());
  const auto [centreB, topB] = shape(stepped.InCup());
  EXPECT_LT((centreA - centreB).Length(), 0.001f);
  EXPECT_LT(std::fabs(topA - topB), 0.0025f);
}

TEST(FluidCarried, WhatCouldStirTheLiquidWakesIt) {
  struct Case {
    const char* what;
    std::function<void(HeldCup&)> act;
    bool wakes;
  };
  const Case cases[] = {
      {"the glide goes on", [](HeldCup& h) { h.Glide(); }, false},
      {"the cup stops dead", [](HeldCup& h) { h.world.Step(kFrame); }, true},
      {"the cup tips by 5 degrees", [](HeldCup& h) { h.Glide({5, 0, 0}); }, true},
      {"the cup spins about its axis, twice a second", [](HeldCup& h) { h.Glide({0, 12, 0}); }, true},
      {"a ball moves in above the liquid",
       [](HeldCup& h) {
         engine::GameObject& ball = h.world.CreateObject("Ball");
         ball.transform().SetPosition({3, 0.44f, 0});
         auto shape = std::make_unique<engine::FluidColliderSphere>();
         shape->radius = 0.01f;
         ball.AddComponent(std::move(shape));
         h.Glide();  // the new collider itself wakes everything; let the liquid rest again
         for (int i = 0; i < 30 && h.solver.steppedParticleCount() > 0; ++i) h.Glide();
         ASSERT_EQ(h.solver.steppedParticleCount(), 0) << "riding again before the ball moves";
         ball.transform().SetPosition(h.cup.transform().position() + Vec3{0, 0.06f, 0});
         h.Glide();
       },
       true},
      {"the cup is rescaled",
       [](HeldCup& h) {
         h.cup.transform().SetLocalScale({1.01f, 1, 1.01f});
         h.Glide();
       },
       true},
  };
  for (const Case& c : cases) {
    HeldCup h(true);
    for (int i = 0; i < 40 && (h.solver.steppedParticleCount() > 0 || i < 10); ++i) h.Glide();
    ASSERT_EQ(h.solver.steppedParticleCount(), 0) << "riding asleep before: " << c.what;
    c.act(h);
    EXPECT_EQ(h.solver.steppedParticleCount() >= h.liquid->particleCount(), c.wakes) << c.what;
  }
}

TEST(FluidCarried, RidingLiquidWakesBeforeTheCupCarriesItIntoAShape) {
  // A ball hangs where the glide takes the liquid: the liquid must meet it as liquid, not ride
  // through it.
  HeldCup h(true);
  engine::GameObject& ball = h.world.CreateObject("Ball");
  ball.transform().SetPosition({0.2f, 0.43f, 0});
  auto shape = std::make_unique<engine::FluidColliderSphere>();
  shape->radius = 0.012f;
  ball.AddComponent(std::move(shape));
  for (int i = 0; i < 60; ++i) h.world.Step(kFrame);  // the new collider woke it: it settles again
  int asleep = 0;
  float deepest = 0;  // how far any particle got into the ball
  while (h.Glide()) {
    asleep += h.solver.steppedParticleCount() == 0;
    for (Vec3 p : h.liquid->positions())
      deepest = std::max(deepest, 0.012f + 0.005f - (p - ball.transform().position()).Length());
  }
  EXPECT_GT(asleep, 20) << "it rode asleep while the ball was far";
  EXPECT_LT(deepest, 0.002f) << "no particle rode into the ball";
}

TEST(FluidPaths, BothSolverPathsSettleAPourAlike) {
  // The first, plain path (quaternions per contact, no culling, no sleeping, pairs one by one)
  // and the current one (pairs four at a time from one particle's position) differ in rounding
  // and in the order corrections land, so their particles part ways in a splash; the settled
  // liquid must not.
  auto pour = [](engine::World& w, bool reference) -> engine::FluidEmitter& {
    engine::FluidSolver::Of(w).referencePath = reference;
    w.CreateObject("Table").AddComponent<engine::FluidColliderPlane>();
    w.CreateObject("Cup").AddComponent<engine::FluidColliderCup>();
    engine::GameObject& bottle = w.CreateObject("Bottle");
    bottle.transform().SetPosition({0.005f, 0.15f, 0});
    bottle.transform().SetEulerAngles({180, 0, 0});
    return FluidWorld::AddEmitter(bottle, {.capacity = 150, .emissionRate = 120, .speed = 0.3f});
  };
  engine::World a, b;
  engine::FluidEmitter& current = pour(a, false);
  engine::FluidEmitter& plain = pour(b, true);
  for (int i = 0; i < 240; ++i) {
    a.Step(kFrame);
    b.Step(kFrame);
  }
  ASSERT_EQ(current.particleCount(), plain.particleCount());
  auto centre = [](const engine::FluidEmitter& e) {
    Vec3 sum{};
    for (Vec3 p : e.positions()) sum += p;
    return sum / static_cast<float>(e.particleCount());
  };
  // The surface: the mean height of the highest 5%. The single highest drop is one drop's luck
  // (on top of another or settled into a gap beside it, a radius lower), not the liquid's level.
  auto surface = [](const engine::FluidEmitter& e) {
    std::vector<float> h;
    for (Vec3 p : e.positions()) h.push_back(p.y);
    std::sort(h.begin(), h.end(), std::greater<>());
    const std::size_t n = std::max<std::size_t>(1, h.size() / 20);
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += h[i];
    return sum / static_cast<float>(n);
  };
  EXPECT_LT((centre(current) - centre(plain)).Length(), 0.5e-3f);  // a tenth of a radius
  EXPECT_NEAR(surface(current), surface(plain), 2e-3f);
}

TEST(FluidDeterminism, SameSceneSameLiquid) {
  // Two worlds built and stepped alike end with the very same particles.
  auto build = [](engine::World& w) -> engine::FluidEmitter& {
    w.CreateObject("Table").AddComponent<engine::FluidColliderPlane>();
    w.CreateObject("Cup").AddComponent<engine::FluidColliderCup>();
    engine::GameObject& bottle = w.CreateObject("Bottle");
    bottle.transform().SetPosition({0.005f, 0.15f, 0});
    bottle.transform().SetEulerAngles({160, 0, 0});
    return FluidWorld::AddEmitter(
        bottle, {.capacity = 120, .emissionRate = 120, .speed = 0.3f, .particleRadius = kR});
  };
  engine::World first, second;
  engine::FluidEmitter& a = build(first);
  engine::FluidEmitter& b = build(second);
  for (int i = 0; i < 150; ++i) {
    first.Step(kFrame);
    second.Step(kFrame);
  }
  ASSERT_EQ(a.particleCount(), 120);
  ASSERT_EQ(b.particleCount(), 120);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(a.positions()[i], b.positions()[i]) << i;
}

// --------------------------------------------------------------------------- plane

struct PlaneCase {
  const char* name;
  Vec3 euler;     // of the plane
  Vec3 velocity;  // of the dropped particles
  bool rests;     // comes to rest on it (else: still sliding)
};

class FluidPlane : public FluidWorld, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(FluidPlane, StopsLiquidAtItsSurface) {
  const PlaneCase& c = GetParam();
  engine::GameObject& plane = Object("Floor", {0, 0.2f, 0}, c.euler);
  Collider<engine::FluidColliderPlane>(plane);
  auto& e = Emitter(Object("Bottle", {0, 1, 0}), {.capacity = 60, .particleRadius = kR});
  // A loose block of drops 10 cm above the surface.
  for (int i = 0; i < 60; ++i)
    e.EmitAt(plane.transform().TransformPoint({0.012f * static_cast<float>(i % 5),
                                               0.1f + 0.012f * static_cast<float>(i / 25),
                                               0.012f * static_cast<float>((i / 5) % 5)}),
             c.velocity);
  Watch watch;
  std::vector<Vec3> mid;
  for (int f = 0; f < 180; ++f) {
    Frames(1);
    watch.See(plane, e);
    if (f == 149) mid = Snapshot(e);
  }
  EXPECT_GT(watch.lowest, kR - 1e-4f);  // never into the surface, however fast it came
  ASSERT_EQ(e.particleCount(), 60);
  if (c.rests) {
    EXPECT_LT(MaxSpeed(e), 0.01f);
    EXPECT_LT(MaxMove(mid, e), 1e-4f);
  } else {
    EXPECT_GT(MaxMove(mid, e), 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FluidPlane,
                         ::testing::Values(PlaneCase{"Level", {0, 0, 0}, {}, true},
                                           PlaneCase{"ThrownDownFast", {0, 0, 0}, {0, -20, 0}, true},
                                           PlaneCase{"GentleSlope", {0, 0, 10}, {}, true},
                                           PlaneCase{"SteepSlope", {0, 0, 45}, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------------------- funnel

struct FunnelCase {
  const char* name;
  float spoutRadius;
  bool passes;
};

class FluidFunnel : public FluidWorld, public ::testing::WithParamInterface<FunnelCase> {};

TEST_P(FluidFunnel, LetsLiquidOutThroughItsSpoutOnly) {
  Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0}));
  engine::GameObject& funnel = Object("Funnel", {0, 0.1f, 0});
  auto& shape = Collider<engine::FluidColliderFunnel>(
      funnel, [&](engine::FluidColliderFunnel& f) { f.spoutRadius = GetParam().spoutRadius; });
  // Poured off-centre and at a slant, so that it runs down the cone's wall.
  auto& e = Emitter(Object("Bottle", {0.02f, 0.25f, 0}, {150, 0, 0}),
                    {.capacity = 80, .emissionRate = 60, .speed = 0.3f, .particleRadius = kR});
  int through = 0, elsewhere = 0;
  for (int f = 0; f < 360; ++f) {
    std::vector<Vec3> before = Snapshot(e);
    Frames(1);
    for (std::size_t i = 0; i < before.size(); ++i) {
      Vec3 a = Local(funnel, before[i]), b = Local(funnel, e.positions()[i]);
      if (a.y < 0 || b.y >= 0) continue;  // crossed the spout's exit plane this frame
      (Radial(a) < shape.spoutRadius ? through : elsewhere) += 1;
    }
  }
  EXPECT_EQ(elsewhere, 0);
  ASSERT_EQ(e.particleCount(), 80);
  float highest = 0;
  for (Vec3 p : e.positions()) highest = std::max(highest, p.y);
  if (GetParam().passes) {
    EXPECT_EQ(through, 80);
    EXPECT_LT(highest, 0.1f);  // all of it ran out, none is left in the funnel
  } else {
    EXPECT_EQ(through, 0);
    for (Vec3 p : e.positions()) {
      Vec3 l = Local(funnel, p);
      EXPECT_GT(l.y, 0.0f);
      EXPECT_LT(Radial(l), shape.topRadius);
    }
  }
  EXPECT_LT(MaxSpeed(e), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Spouts, FluidFunnel,
                         ::testing::Values(FunnelCase{"Open", 0.01f, true},
                                           FunnelCase{"NarrowerThanADrop", 0.004f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------------------- shoves

// Two drops placed nearly on top of each other beside a wall, the outer one clear of it: the
// first pass shoves it most of a radius towards the wall within the one substep, further than
// the colliders' check at the substep's start looked, and the wall must still stop it there.
struct ShoveCase {
  const char* name;
  bool cup;  // the inside of a cup's thin wall, else a solid plane standing upright
};

class FluidShove : public FluidWorld, public ::testing::WithParamInterface<ShoveCase> {};

TEST_P(FluidShove, ADropShovedAgainstAWallInOnePassStaysOutOfIt) {
  const float gap = 0.35f * kR;  // from the wall's face to the drop's surface
  float face = 0;                         // the wall's face along x, drops on its -x side
  if (GetParam().cup) {
    auto& cup = Collider<engine::FluidColliderCup>(Object("Cup", {0, 0, 0}));
    face = cup.radius - 0.5f * cup.wallThickness;
  } else {
    Collider<engine::FluidColliderPlane>(Object("Wall", {0, 0, 0}, {0, 0, 90}));  // solid for x > 0
  }
  auto& e = Emitter(Object("Bottle", {0, 1, 0}), {.capacity = 2, .particleRadius = kR});
  const float x = face - kR - gap;
  ASSERT_TRUE(e.EmitAt({x, 0.04f, 0}, {}));
  ASSERT_TRUE(e.EmitAt({x - 0.2f * kR, 0.04f, 0}, {}));
  world.Step(1.0 / 120);  // one substep
  ASSERT_EQ(e.particleCount(), 2);
  EXPECT_GT(e.positions()[0].x, x + 0.5f * gap) << "shoved up to the wall";
  EXPECT_LE(e.positions()[0].x, face - kR + 1e-5f) << "no deeper into the wall than touching it";
}

INSTANTIATE_TEST_SUITE_P(Walls, FluidShove,
                         ::testing::Values(ShoveCase{"UprightPlane", false}, ShoveCase{"CupWall", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A particle's start kept for the passes is kept under the collider that asked for it: a
// particle between two shells (a funnel's spout over a bottle) asks each in turn, and a start
// taken in the other's frame would put it on the wrong side of a wall.
TEST(FluidStartSlot, GivesEachColliderTheStartInItsOwnFrame) {
  const auto a = engine::FluidFrame::Of({{0, 0.1f, 0}, engine::Quat::Euler(0, 0, 30)});
  const auto b = engine::FluidFrame::Of({{0.02f, 0, 0}, engine::Quat::Identity()});
  const Vec3 start{0.01f, 0.05f, 0.003f};
  engine::FluidStart::Slot slot;
  struct Ask {
    const engine::FluidFrame* frame;
    std::uint32_t collider;
  };
  for (const Ask ask : {Ask{&a, 0}, Ask{&a, 0}, Ask{&b, 1}, Ask{&a, 0}, Ask{&b, 1}, Ask{&b, 1}}) {
    const Vec3 want = ask.frame->ToLocal(start);
    const Vec3 got = engine::FluidStart(*ask.frame, start, 0, slot, ask.collider).Local();
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  }
}

// The cup works out its floor and side in closed form, alone or four particles at once; it must
// give exactly what the general profile gives for the same walls, wherever the particle and its start are: inside, outside,
// on either side of a wall, past the rim or the outer corner, with a short or a long travel.
TEST(FluidCupProjection, MatchesTheGeneralProfileToTheBit) {
  struct Size {
    float radius, height, wall;
    Vec3 scale;
  };
  const Size sizes[] = {{0.034f, 0.18f, 0.003f, {1, 1, 1}},
                        {0.04f, 0.15f, 0.003f, {1.3f, 0.7f, 1.3f}},
                        {0.1f, 0.3f, 0.002f, {1, 1, 1}},
                        {0.03f, 0.08f, 0.0f, {0.5f, 2, 0.5f}}};
  std::mt19937 random(7);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
  int contacts = 0, quartets = 0;
  for (const Size& size : sizes) {
    engine::FluidColliderCup cup;
    cup.radius = size.radius;
    cup.height = size.height;
    cup.wallThickness = size.wall;
    ASSERT_TRUE(cup.Prepare(size.scale));
    const float R = size.radius * std::max(size.scale.x, size.scale.z), H = size.height * size.scale.y;
    engine::FluidShellProfile profile;
    profile.count = 3;
    profile.points[0] = {0, 0};
    profile.points[1] = {R, 0};
    profile.points[2] = {R, H};
    profile.halfThickness = 0.5f * size.wall * std::min(std::max(size.scale.x, size.scale.z), size.scale.y);
    ASSERT_TRUE(profile.Finish());
    const auto frame = engine::FluidFrame::Of({{0, 0, 0}, engine::Quat::Identity()});
    // Points around the walls, some exactly on the axis, the wall's middle or the rim.
    auto point = [&] {
      const float s = random() % 8 == 0 ? (random() % 2 ? 0.0f : R) : uniform(0, 1.4f * R);
      const float y = random() % 8 == 0 ? (random() % 2 ? 0.0f : H) : uniform(-0.3f * H, 1.3f * H);
      const float a = uniform(0, 2 * engine::kPi);
      return Vec3{s * std::cos(a), y, s * std::sin(a)};
    };
    auto same = [](Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int k = 0; k < 20000; k += 4) {
      // Four cases at a time: each through the closed form and the general profile, then the
      // four together through the cup's four-lane form.
      float lanes[7][4];
      Vec3 want[4], wantNormal[4];
      int expected = 0;
      for (int l = 0; l < 4; ++l) {
        const Vec3 start = point();
        const Vec3 p =
            random() % 3 == 0 ? start + Vec3{uniform(-0.01f, 0.01f), uniform(-0.01f, 0.01f), 0} : point();
        const float r = uniform(0.002f, 0.008f), travel = random() % 2 ? uniform(0, 0.005f) : uniform(0, 0.2f);
        Vec3 got = p, gotNormal{9, 9, 9};
        want[l] = p;
        wantNormal[l] = {9, 9, 9};
        engine::FluidStart::Slot slot;
        const engine::FluidStart from(frame, start, travel, slot, 0);
        const bool hit = cup.Project(from, got, r, gotNormal);
        const bool general = profile.Project(engine::FluidStart(frame, start, travel), want[l], r, wantNormal[l]);
        ASSERT_EQ(hit, general) << "at " << k + l;
        ASSERT_TRUE(same(got, want[l]) && same(gotNormal, wantNormal[l]))
            << "at " << k + l << ": (" << got.x << ", " << got.y << ", " << got.z << ") against (" << want[l].x
            << ", " << want[l].y << ", " << want[l].z << ")";
        contacts += hit;
        expected |= general << l;
        const float column[7] = {p.x, p.y, p.z, from.Axial(), from.Local().y, r, travel};
        for (int m = 0; m < 7; ++m) lanes[m][l] = column[m];
      }
      using engine::fluid_lanes::F4;
      F4 p[3] = {F4::Load(lanes[0]), F4::Load(lanes[1]), F4::Load(lanes[2])};
      F4 normal[3] = {F4::All(9), F4::All(9), F4::All(9)};
      F4 unmoved[3] = {p[0], p[1], p[2]};
      const int touches = cup.Touches4(unmoved, F4::Load(lanes[3]), F4::Load(lanes[4]), F4::Load(lanes[5]),
                                       F4::Load(lanes[6]));
      const int hits =
          cup.Project4(p, F4::Load(lanes[3]), F4::Load(lanes[4]), F4::Load(lanes[5]), F4::Load(lanes[6]), normal);
      ASSERT_EQ(touches, hits) << "at " << k;
      if (hits < 0) continue;  // left to Project, which was checked above
      ++quartets;
      ASSERT_EQ(hits, expected) << "at " << k;
      for (int l = 0; l < 4; ++l) {
        const Vec3 got{p[0].Lane(l), p[1].Lane(l), p[2].Lane(l)};
        const Vec3 gotNormal{normal[0].Lane(l), normal[1].Lane(l), normal[2].Lane(l)};
        ASSERT_TRUE(same(got, want[l]) && same(gotNormal, wantNormal[l])) << "lane " << l << " at " << k;
      }
    }
  }
  EXPECT_GT(contacts, 20000);  // the table reaches the walls, not just the open space between them
  EXPECT_GT(quartets, 5000);   // and the four-lane form takes most quartets itself
}

// --------------------------------------------------------------------------- solids

TEST_F(FluidWorld, LiquidRestsOnTopOfABox) {
  Collider<engine::FluidColliderPlane>(Object("Table", {0, 0, 0}));
  engine::GameObject& box = Object("Box", {0, 0.05f, 0}, {0, 30, 0});
  Collider<engine::FluidColliderBox>(box, [](engine::FluidColliderBox& b) { b.size = {0.2f, 0.1f, 0.2f}; });
  auto& e = Emitter(Object("Bottle", {0, 0.3f, 0}, {180, 0, 0}),
                    {.capacity = 40, .emissionRate = 80, .speed = 0.5f, .particleRadius = kR});
  Seconds(3);
  ASSERT_EQ(e.particleCount(), 40);
  for (Vec3 p : e.positions()) {
    Vec3 l = Local(box, p);
    EXPECT_GE(l.y, 0.05f + kR - 1e-4f);  // on the top face, not in it
    EXPECT_LT(std::max(std::fabs(l.x), std::fabs(l.z)), 0.1f);
  }
  EXPECT_LT(MaxSpeed(e), 0.01f);
}

TEST_F(FluidWorld, LiquidRunsOffASphereAndNeverInsideIt) {
  engine::GameObject& table = Object("Table", {0, 0, 0});
  Collider<engine::FluidColliderPlane>(table);
  engine::GameObject& ball = Object("Ball", {0, 0.1f, 0});
  Collider<engine::FluidColliderSphere>(ball, [](engine::FluidColliderSphere& s) { s.radius = 0.1f; });
  // Poured well off the top, where the ball is steeper than its friction holds (atan 0.3).
  auto& e = Emitter(Object("Bottle", {0.04f, 0.4f, 0}, {180, 0, 0}),
                    {.capacity = 40, .emissionRate = 80, .speed = 0.5f, .particleRadius = kR});
  float closest = 1;
  for (int f = 0; f < 240; ++f) {
    Frames(1);
    for (Vec3 p : e.positions()) closest = std::min(closest, (p - ball.transform().position()).Length());
  }
  EXPECT_GE(closest, 0.1f + kR - 1e-4f);
  ASSERT_EQ(e.particleCount(), 40);
  for (Vec3 p : e.positions()) EXPECT_LT(p.y, 0.05f);  // all of it ended on the table
}

// --------------------------------------------------------------------------- the step itself

TEST_F(FluidWorld, OneSolverStepsEachFrameOnce) {
  // Several emitters and colliders each ask for the world's solver; it must step once a frame.
  Collider<engine::FluidColliderSphere>(Object("Far", {50, 0, 0}));
  auto& e = Emitter(Object("A", {0, 1, 0}), {.capacity = 1});
  Emitter(Object("B", {0, 1, 0}), {.capacity = 0});
  ASSERT_TRUE(e.EmitAt({0, 5, 0}, {}));
  engine::FluidSolver* solver = engine::FluidSolver::Find(world);
  ASSERT_NE(solver, nullptr);
  EXPECT_EQ(solver, &engine::FluidSolver::Of(world));
  Frames(1);
  EXPECT_NEAR(e.velocities()[0].y, -9.81f * kFrame, 0.01f);
  EXPECT_NEAR(e.positions()[0].y, 5.0f - 0.5f * 9.81f * kFrame * kFrame, 0.002f);
}

TEST_F(FluidWorld, LiquidThatFallsOutOfTheWorldIsDropped) {
  auto& e = Emitter(Object("Bottle", {0, 1, 0}, {180, 0, 0}), {.capacity = 20, .emissionRate = 60});
  Seconds(15);
  EXPECT_EQ(e.emittedCount(), 20);
  EXPECT_EQ(e.particleCount(), 0);
  EXPECT_EQ(engine::FluidSolver::Of(world).liveParticleCount(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(FluidWorld, BadColliderSizesAreReportedAndReplaced) {
  auto& cup = Collider<engine::FluidColliderCup>(Object("Cup", {0, 0, 0}), [](engine::FluidColliderCup& c) {
    c.radius = -1;
    c.height = NAN;
  });
  auto& box = Collider<engine::FluidColliderBox>(Object("Crate", {1, 0, 0}), [](engine::FluidColliderBox& b) {
    b.size = {1, -2, 1};
  });
  Frames(1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "FluidColliderCup on 'Cup': field 'radius'"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "FluidColliderCup on 'Cup': field 'height'"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "FluidColliderBox on 'Crate': field 'size'"), 1);
  EXPECT_GT(cup.radius, 0);
  EXPECT_GT(cup.height, 0);
  EXPECT_EQ(box.size, Vec3::One());
}

}  // namespace
}  // namespace fluid_test
