// The label pick: no label and a dead complete button before the first press, label buttons in
// list order, presses that switch the label at once, and completion.

#include "interface/PanelTestSupport.h"
#include "level/DataStore.h"
#include "minigames/label_pick/LabelElement.h"
#include "minigames/label_pick/LabelPickCanvasController.h"
#include "minigames/label_pick/LabelPickItem.h"
#include "minigames/label_pick/LabelPickManager.h"
#include "minigames/spraying/Perfume.h"

namespace panels_test {
namespace {

using engine::GameObject;
using engine::Ref;
using game::LabelElement;
using game::LabelPickManager;

// Loads the panel's scene with a bottle already chosen. A test that presses buttons calls Play,
// waits kFadeFrames so that the panel has faded in, and then clicks label buttons by list index.
class LabelPick : public PanelWorld {
 protected:
  // The bottle the bottle pick published, with its label surface on a child object.
  LabelPick() {
    Load("scenes/LabelPick");
    bottle = engine::Instantiate(library.LoadTemplate("prefabs/bottles/Aurevo"));
    // The bottle is published before the first frame, so it is there when the panel's objects run
    // in that frame.
    game::DataStore::Instance->PerfumeData.Perfume = bottle->GetComponent<game::Perfume>();
    Frames(1);
  }
  LabelPickManager& manager() { return Get<LabelPickManager>("LabelPick"); }
  engine::MeshRenderer& labelSurface() {
    return *bottle->transform().Find("Label")->gameObject().GetComponent<engine::MeshRenderer>();
  }
  engine::Button& completeButton() { return Get<engine::Button>("Complete"); }
  engine::CanvasGroup& completeGroup() { return Get<engine::CanvasGroup>("Complete"); }
  const engine::List<engine::Shared<game::LabelSo>>& labels() { return manager().LabelListSo->LabelSos; }
  // Each call of the finish callback adds one, so a second finish would show as 2.
  void Play() {
    manager().Play([this] { ++finishes; });
  }
  // The label button `index` of the panel: the object carrying its LabelElement.
  GameObject& LabelButton(int index) {
    // Relies on the buttons being laid out in list order, which the list-order test below checks.
    return Object("Labels").transform().GetChild(index).Find("Face")->gameObject();
  }
  Ref<GameObject> bottle;
  int finishes = 0;
};

TEST_F(LabelPick, BeforeTheFirstPressTheBottleShowsNoLabelAndTheCompleteButtonIsDead) {
  EXPECT_FALSE(labelSurface().enabled) << "hidden from the bottle's creation, whatever the template says";
  EXPECT_FLOAT_EQ(completeGroup().alpha, 0);
  EXPECT_FALSE(completeButton().enabled());
  Play();
  Frames(kFadeFrames);
  // Shows that the panel itself is live, so the refused click that follows is down to the complete
  // button alone.
  EXPECT_TRUE(Get<engine::CanvasGroup>("LabelPickCanvas").interactable) << "the panel takes presses";
  EXPECT_FALSE(Click(Object("Complete"))) << "its complete button does not";
  EXPECT_EQ(finishes, 0);
  EXPECT_FALSE(labelSurface().enabled);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(LabelPick, TheButtonsFollowTheListOrderOnePerRecord) {
  Play();
  // The counts must match before the loop, which indexes both the children and the records with i.
  ASSERT_EQ(Object("Labels").transform().childCount(), labels().Count());
  for (int i = 0; i < labels().Count(); ++i) {
    SCOPED_TRACE(labels()[i]->name);
    GameObject& button = LabelButton(i);
    EXPECT_EQ(button.GetComponent<LabelElement>()->labelSo(), labels()[i]);
    EXPECT_EQ(button.GetComponent<engine::Image>()->sprite, labels()[i]->LabelSprite);
    // One listener only: a second would make a single press act twice.
    EXPECT_EQ(button.GetComponent<engine::Button>()->onClick.RuntimeCount(), 1u);
  }
}

TEST_F(LabelPick, TheFirstPressShowsTheLabelAtOnceAndFadesTheCompleteButtonIn) {
  Play();
  Frames(kFadeFrames);
  ASSERT_TRUE(Click(LabelButton(1)));
  EXPECT_EQ(LightPulses(), 1);
  // No frame is run between the click and these checks, so the label is switched by the press and
  // not by a later update.
  EXPECT_TRUE(labelSurface().enabled);
  EXPECT_EQ(labelSurface().material, labels()[1]->LabelMaterial);
  EXPECT_TRUE(completeButton().enabled());
  // The fade starts at the press: one frame before kFadeFrames the alpha is still partway, and the
  // next frame lands on 1.
  Frames(kFadeFrames - 1);
  EXPECT_GT(completeGroup().alpha, 0);
  EXPECT_LT(completeGroup().alpha, 1);
  Frames(1);
  EXPECT_FLOAT_EQ(completeGroup().alpha, 1);
}

TEST_F(LabelPick, LaterPressesSwitchTheLabelAtOnceEachWithAPulse) {
  Play();
  Frames(kFadeFrames);
  // Pressing 2 twice covers the repeat, which leaves the material as it is but still counts as a
  // pulse.
  for (int index : {0, 2, 2, 1}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(Click(LabelButton(index)));
    EXPECT_EQ(labelSurface().material, labels()[index]->LabelMaterial);
    EXPECT_EQ(manager().liveLabelSo(), labels()[index]);
  }
  EXPECT_EQ(LightPulses(), 4) << "the same label pressed again pulses too";
  EXPECT_EQ(completeButton().onClick.RuntimeCount(), 1u) << "bound once, at the first choice";
}

TEST_F(LabelPick, CompletionHidesThePanelFinishesAndTheLastLabelStays) {
  Play();
  Frames(kFadeFrames);
  Click(LabelButton(0));
  Click(LabelButton(2));
  Frames(kFadeFrames);
  ASSERT_TRUE(Click(Object("Complete")));
  EXPECT_EQ(finishes, 1);
  // Presses are refused at once, without waiting for the fade-out; the canvas being switched off
  // is checked once that has run.
  EXPECT_FALSE(Get<engine::CanvasGroup>("LabelPickCanvas").interactable);
  EXPECT_FALSE(Click(LabelButton(0))) << "the hidden panel takes no presses";
  EXPECT_FALSE(Click(Object("Complete")));
  Frames(kFadeFrames);
  EXPECT_FALSE(Get<engine::Canvas>("LabelPickCanvas").enabled());
  EXPECT_TRUE(labelSurface().enabled);
  EXPECT_EQ(labelSurface().material, labels()[2]->LabelMaterial);
  EXPECT_EQ(finishes, 1);
  // These are the two label presses; the complete button adds no light pulse.
  EXPECT_EQ(LightPulses(), 2);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

}  // namespace
}  // namespace panels_test
