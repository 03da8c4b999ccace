// The level-complete screen's confetti: still from the first frame, Play rewinds and plays every
// system with its children, Stop lets the particles in flight live out, and a duplicate.

#include <vector>

#include "interface/ConfettiUiController.h"
#include "interface/PanelTestSupport.h"

namespace panels_test {
namespace {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;
using game::ConfettiUiController;

// Follows the particle counts and emission of three systems while the controller stops and plays
// them. The systems emit as soon as the screen loads, and the controller's first frame ends that;
// Play and Stop are then called directly or through buttons bound in the scene. LoadScreen fills
// the shared list of systems, so a test that skips it has none to look at.
class Confetti : public PanelWorld {
 protected:
  // Left (a burst of 20 at the start, with a child system Sparks) and Right (a steady stream).
  void LoadScreen() {
    Load("scenes/LevelComplete");
    systems = {&Get<ParticleSystem>("Left"), &Get<ParticleSystem>("Sparks"), &Get<ParticleSystem>("Right")};
  }
  int Particles() {
    int n = 0;
    for (auto* s : systems) n += s->particleCount();
    return n;
  }
  std::vector<ParticleSystem*> systems;
};

TEST_F(Confetti, StandsStillFromTheFirstFrameOn) {
  LoadScreen();
  for (auto* s : systems) EXPECT_TRUE(s->isEmitting()) << s->name() << " plays when it is enabled";
  Frames(1);
  for (auto* s : systems) EXPECT_FALSE(s->isEmitting()) << s->name();
  int afterFirstFrame = Particles();
  // Emission has ended, so the count can only fall from here. Checking each frame catches a late
  // birth that the final zero would hide.
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    ASSERT_LE(Particles(), afterFirstFrame) << "no particle is born after the first frame";
  }
  EXPECT_EQ(Particles(), 0) << "those in flight have lived out";
}

TEST_F(Confetti, PlayRewindsEverySystemWithItsChildrenAndPlaysIt) {
  LoadScreen();
  // This frame has to pass before Play: the controller stops its systems on its first frame and
  // would end an emission started earlier.
  Frames(1);
  ASSERT_TRUE(Click(Object("PlayConfetti"))) << "bound in content to ConfettiUiController.Play";
  for (auto* s : systems) EXPECT_TRUE(s->isPlaying() && s->isEmitting()) << s->name();
  Frames(30);
  EXPECT_EQ(Get<ParticleSystem>("Left").particleCount(), 20);
  EXPECT_GT(Get<ParticleSystem>("Sparks").particleCount(), 10);
  EXPECT_GT(Get<ParticleSystem>("Right").particleCount(), 20);

  ConfettiUiController::Instance->Play();
  for (auto* s : systems) {
    EXPECT_EQ(s->totalTime(), 0) << s->name() << " starts over";
    EXPECT_TRUE(s->isEmitting()) << s->name();
    // A system with no particles passes this loop unchecked, so the counts below complete it: 0
    // for the two that start empty, and 20 for Left, whose new burst has age 0.
    for (float age : s->ages()) ASSERT_EQ(age, 0) << s->name() << ": the old particles are cleared";
  }
  EXPECT_EQ(Get<ParticleSystem>("Sparks").particleCount(), 0);
  EXPECT_EQ(Get<ParticleSystem>("Right").particleCount(), 0);
  EXPECT_EQ(Get<ParticleSystem>("Left").particleCount(), 20) << "its start burst comes again, at once";
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(Confetti, StopEndsTheEmissionAndLetsTheParticlesInFlightLiveOut) {
  LoadScreen();
  Frames(1);
  ConfettiUiController::Instance->Play();
  Frames(30);
  int inFlight = Particles();
  ASSERT_TRUE(Click(Object("StopConfetti"))) << "bound in content to ConfettiUiController.Stop";
  for (auto* s : systems) EXPECT_FALSE(s->isEmitting()) << s->name();
  EXPECT_EQ(Particles(), inFlight) << "nothing is cleared";
  Frames(45);
  EXPECT_GT(Particles(), 0);
  EXPECT_LT(Particles(), inFlight) << "the oldest sparks have lived out";
  Frames(120);
  EXPECT_EQ(Particles(), 0);
}

TEST_F(Confetti, WithNoSystemsPlayAndStopDoNothing) {
  auto& confetti = world.CreateObject("Confetti").AddComponent<ConfettiUiController>();
  confetti.Play();
  confetti.Stop();
  // Two frames take in the controller's first-frame stop, which must cope with an empty list as
  // well.
  Frames(2);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(Confetti, ADuplicateIsDestroyedWithAnErrorAndStopsNothing) {
  LoadScreen();
  Frames(1);
  Ref<ConfettiUiController> first = ConfettiUiController::Instance;
  first->Play();

  GameObject& spare = world.CreateObject("Spare Confetti");
  // While the object is inactive the creation step waits, which leaves time to set the field
  // below.
  spare.SetActive(false);
  auto& duplicate = spare.AddComponent<ConfettiUiController>();
  // The duplicate gets the same systems as the first controller. With a list of its own left
  // empty, the last check would pass even if its first-frame stop did run.
  duplicate.Confetti = first->Confetti;
  spare.SetActive(true);
  // The reference is of no use once the component is destroyed; the Ref turns false then and can
  // still be asked.
  Ref<ConfettiUiController> dup(duplicate);
  EXPECT_EQ(log.Count(engine::LogLevel::Error,
                      "Multiple confetti controllers found. Make sure you have no duplicates."),
            1);
  EXPECT_EQ(ConfettiUiController::Instance, first);

  Frames(1);
  EXPECT_FALSE(dup);
  for (auto* s : systems)
    EXPECT_TRUE(s->isEmitting()) << s->name() << ": the duplicate's first frame stops nothing";
}

}  // namespace
}  // namespace panels_test
