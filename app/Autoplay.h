#pragma once
// The built-in player of the headless runner (--autoplay). Between frames it looks at the scene
// as a player would see it and, when something it can act on is shown and takes input, thinks
// for a moment and then taps or clicks it, once; what it does shows in the trace's input lines.
//
// What it plays, mini-game by mini-game:
//   bottle pick    presses a bottle's button (sometimes a second one, swapping the bottle), then
//                  the complete button once the standing bottle is settled;
//   flavour pick   taps flavour bottles until the request's complete button shows, then presses
//                  it. `success` never pours an allergic flavour, `fail` pours exactly one, and
//                  `random` taps any bottle (and now and then one more after the button shows);
//   label pick     presses a label (sometimes a second one), then the complete button;
//   spray          taps the perfume bottle whenever it is armed, until the reaction ends;
//   level end      presses the level-complete screen's button once it is live.
//
// "Shown and takes input": a panel faded in (canvas on, alpha 1, interactable), a button bound,
// active and interactable, a bottle active with an enabled collider and ready for taps. Before
// each action it thinks 0.3 to 1 s of game time, drawn from its own generator, so the game's
// draws from the shared generator stay as they are without it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class World;
}

namespace game {
class FlavorBottleManager;
class GameStatesManager;
class LabelPickManager;
class PerfumeBottleUIPicker;
}  // namespace game

namespace sillage {

class Trace;

enum class AutoplayPolicy { Success, Fail, Random };

// "success", "fail" or "random"; nothing for anything else.
std::optional<AutoplayPolicy> ParseAutoplayPolicy(std::string_view text);

class Autoplayer {
 public:
  static constexpr float kMinThink = 0.3f;
  static constexpr float kMaxThink = 1.0f;

  // `trace` (may be null) receives an input line for every tap and click.
  Autoplayer(engine::World& world, AutoplayPolicy policy, std::uint64_t seed, Trace* trace = nullptr);

  // Looks at the scene after a frame and queues at most one tap or click for the next frame's
  // input step. The runner calls it before every frame.
  void Tick();

  // Takes the player's actions instead of the built-in taps and clicks: it is handed each
  // action's target once the thinking is over (`tap` for a collider, else a button) and carries
  // it out some other way, e.g. shows it to a real finger. Returns false when it could not.
  using Actor = std::function<bool(engine::GameObject& target, bool tap)>;
  void SetActor(Actor actor) { actor_ = std::move(actor); }
  // Told of every built-in tap ("tap") and click ("click") as it is queued (the recorder).
  using Listener = std::function<void(const char* op, engine::GameObject& target)>;
  void SetListener(Listener listener) { listener_ = std::move(listener); }

  AutoplayPolicy policy() const { return policy_; }
  // Taps and clicks queued so far.
  int actions() const { return actions_; }

 private:
  enum class Kind {
    None,
    LevelComplete,
    PickBottle,
    ConfirmBottle,
    PourFlavor,
    ConfirmFlavors,
    PickLabel,
    ConfirmLabel,
    Spray
  };
  struct Choice {
    Kind kind = Kind::None;
    std::vector<engine::Ref<engine::GameObject>> candidates;
    bool tap = false;  // a tap on a collider rather than a click on a button
  };

  // What can be done now; candidates are the objects that may be acted on for it.
  Choice Decide();
  Choice DecideBottlePick();
  Choice DecideFlavorPick();
  Choice DecideLabelPick();
  // A new level since the last look: a fresh plan.
  void FollowLevel();
  // A new level or the next mini-game since the last look: finds the managers again.
  void FollowMiniGames();
  void Act(const Choice& choice, engine::GameObject& target);
  bool Chance(float p) { return random_.Float(0, 1) < p; }

  engine::World& world_;
  AutoplayPolicy policy_;
  engine::SeededRandom random_;
  Trace* trace_;
  Actor actor_;
  Listener listener_;
  int actions_ = 0;

  // The action being thought about: its kind, its target and when the thinking is over.
  Kind pendingKind_ = Kind::None;
  engine::Ref<engine::GameObject> pendingTarget_;
  double actAt_ = 0;

  // The live level's mini-game managers, found when its sequencer or its position changes
  // instead of searching the level's objects every frame.
  struct MiniGames {
    engine::Ref<game::GameStatesManager> states;
    int index = -1;
    engine::Ref<game::PerfumeBottleUIPicker> bottles;
    engine::Ref<game::LabelPickManager> labels;
    engine::Ref<game::FlavorBottleManager> flavours;
    bool found[3] = {false, false, false};  // a manager was found (a dead one is looked for again)
  } games_;

  // The plan of the level being played.
  engine::Ref<engine::Transform> level_;
  int bottlePresses_ = 0, bottlePressesPlanned_ = 1;
  int labelPresses_ = 0, labelPressesPlanned_ = 1;
  // The flavour pour the plan was made for (the number of pours before it), and the plan.
  int pourPlannedAt_ = -1;
  bool pourAllergic_ = false;  // fail: this pour is the allergic one
  bool pourExtra_ = false;     // random: pour once more although the button shows
};

}  // namespace sillage
