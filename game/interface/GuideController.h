#pragma once
// What the screen tells a player who has had nothing explained: the level's number, one line
// saying what to do in the mini-game being played (where its own panel has no title), the
// sprays left while spraying, and on the fail screen the allergen she reacted to, with its
// icon. In the level where a mini-game is met for the first time, the tutorial hand points at
// the first thing to tap until the player acts. It only reads the game's state; it never
// changes how a mini-game plays.

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Field.h"
#include "engine/core/List.h"
#include "engine/core/Ref.h"
#include "engine/ui/Ui.h"
#include "interface/InfinityCanvasController.h"
#include "level/MiniGame.h"

namespace game {

class FlavorBottleItem;

class GuideController : public engine::Behaviour {
 public:
  // Seconds after a mini-game starts before the hand shows (its panel or bottles settle first).
  static constexpr float HandDelay = 1.2f;
  // While spraying the bottle first glides 4.5 s to her; the hand waits for it to arrive.
  static constexpr float SprayHandDelay = 4.6f;

  engine::Ref<engine::CanvasGroup> InstructionGroup;  // the instruction's panel
  engine::Ref<engine::RichTextLabel> Instruction;
  engine::Ref<engine::RichTextLabel> Progress;  // the sprays left, under the instruction
  engine::Ref<engine::RichTextLabel> LevelNumber;
  engine::Ref<InfinityCanvasController> Tutorial;
  engine::Ref<engine::RectTransform> HandTarget;  // the tutorial's waypoints sit beneath it
  engine::Ref<engine::CanvasGroup> FailReasonGroup;
  engine::Ref<engine::RichTextLabel> FailReason;
  engine::Ref<engine::Image> FailReasonIcon;
  // One per flavour bottle: its flavour's icon, shown above the bottle while it takes taps, so
  // that the bottles read at phone size as the request panel shows them.
  engine::List<engine::Ref<engine::Image>> FlavorTags;

  // The instruction for a mini-game, empty where its panel carries its own title.
  static std::string_view InstructionFor(MiniGameType type);
  // The first level index (in the level list) whose mini-games include `type`; the spray on the
  // arm and on the chest count as one game. -1 when none does.
  static int FirstLevelWith(MiniGameType type);
  // Whether the player has acted in the mini-game now being played.
  bool Acted() const;
  // The point the hand should press now, in layout units; false when there is none.
  bool HandPoint(engine::Vec2& point) const;
  // Sprays left on the perfume now: 0 once the last is made, -1 when there is no perfume.
  int SpraysLeft() const;
  bool handShown() const { return _handShown; }
  MiniGameType current() const { return _current; }

  void VisitFields(engine::FieldVisitor& v) override {
    v("InstructionGroup", InstructionGroup);
    v("Instruction", Instruction);
    v("Progress", Progress);
    v("LevelNumber", LevelNumber);
    v("Tutorial", Tutorial);
    v("HandTarget", HandTarget);
    v("FailReasonGroup", FailReasonGroup);
    v("FailReason", FailReason);
    v("FailReasonIcon", FailReasonIcon);
    v("FlavorTags", FlavorTags);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void MiniGameStarted(MiniGame& game);
  void ShowHand(bool show);
  void UpdateFailReason();
  void UpdateFlavorTags();
  void UpdateFlavorInstruction();
  void CountSprays();

  MiniGameType _current = MiniGameType::None;
  float _startedAt = 0;
  bool _acted = false;
  bool _handShown = false;
  bool _sprayArmed = false;
  bool _flavoursOffered = false;
  bool _sprayWasEnabled = false;  // the perfume took taps in the last frame
  int _spraysMade = 0;  // a flavour bottle has taken taps in this flavour pick
  float _instructionAlpha = 0;  // where the instruction's fade is heading
  engine::Ref<engine::Behaviour> _currentGame;
  std::vector<engine::Ref<FlavorBottleItem>> _tagItems;  // scratch list of the flavour tags' step
};

}  // namespace game
