// The screen interface: layout rectangles, layout groups, rich text, buttons and pointer routing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/ui/Ui.h"

namespace {

using namespace engine;

class UiTest : public ::testing::Test {
 protected:
  // A screen-space canvas at the root with a rectangle child.
  GameObject& MakeCanvas(const char* name, int order = 0) {
    GameObject& c = world.CreateObject(name);
    c.AddComponent<Canvas>().sortingOrder = order;
    c.AddComponent<RectTransform>();
    return c;
  }
  GameObject& MakeElement(GameObject& parent, const char* name, Rect r) {
    GameObject& go = world.CreateObject(name, &parent.transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    go.AddComponent<Image>();
    return go;
  }
  World world;
};

TEST_F(UiTest, RectanglesFollowAnchorsPivotAndOffsets) {
  GameObject& canvas = MakeCanvas("Canvas");
  GameObject& panel = world.CreateObject("Panel", &canvas.transform());
  auto& p = panel.AddComponent<RectTransform>();
  // Stretched over the canvas with 20 units of margin.
  p.anchorMin = {0, 0};
  p.anchorMax = {1, 1};
  p.SetOffsetMin({20, 20});
  p.SetOffsetMax({-20, -20});
  EXPECT_EQ(p.rect(), (Rect{20, 20, 680, 1240}));

  GameObject& button = world.CreateObject("Button", &panel.transform());
  auto& b = button.AddComponent<RectTransform>();
  b.anchorMin = b.anchorMax = {0.5f, 0};  // bottom centre of the panel
  b.pivot = {0.5f, 0};
  b.anchoredPosition = {0, 100};
  b.sizeDelta = {300, 120};
  EXPECT_EQ(b.rect(), (Rect{210, 120, 300, 120}));

  // Moving the top edge keeps the bottom one.
  b.SetOffsetMax({150, 300});
  EXPECT_EQ(b.rect(), (Rect{210, 120, 300, 200}));
}

TEST_F(UiTest, ACanvasUnderSceneObjectsSpansItsWholeArea) {
  // A level's panel: a canvas beneath plain scene objects, as a template puts it.
  GameObject& level = world.CreateObject("Level");
  GameObject& game = world.CreateObject("MiniGame", &level.transform());
  GameObject& canvas = world.CreateObject("Canvas", &game.transform());
  canvas.AddComponent<Canvas>().referenceResolution = {720, 1280};
  auto& own = canvas.AddComponent<RectTransform>();
  EXPECT_EQ(own.rect(), (Rect{0, 0, 720, 1280}));
  GameObject& button = world.CreateObject("Button", &canvas.transform());
  auto& b = button.AddComponent<RectTransform>();
  b.anchorMin = b.anchorMax = {0.5f, 0};
  b.anchoredPosition = {0, 140};
  b.sizeDelta = {300, 110};
  EXPECT_EQ(b.rect(), (Rect{210, 85, 300, 110}));

  // A canvas laid out inside another rectangle stays a rectangle of its parent.
  GameObject& inner = world.CreateObject("Inner", &canvas.transform());
  inner.AddComponent<Canvas>();
  auto& r = inner.AddComponent<RectTransform>();
  r.sizeDelta = {100, 50};
  EXPECT_EQ(r.rect(), (Rect{310, 615, 100, 50}));
}

TEST_F(UiTest, LayoutGroupsPlaceActiveChildrenInRowsFromTheTop) {
  GameObject& canvas = MakeCanvas("Canvas");
  GameObject& box = MakeElement(canvas, "Box", {0, 0, 400, 300});
  auto& layout = box.AddComponent<LayoutGroup>();
  layout.kind = LayoutGroup::Kind::Grid;
  layout.columns = 2;
  layout.cellSize = {100, 50};
  layout.spacing = 10;
  layout.centre = false;
  layout.paddingLeft = 5;
  layout.paddingTop = 5;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 4; ++i)
    cells.push_back(MakeElement(box, "Cell", {}).GetComponent<RectTransform>().get());
  cells[2]->gameObject().SetActive(false);  // skipped: the others close up
  layout.Apply();
  EXPECT_EQ(cells[0]->rect(), (Rect{5, 245, 100, 50}));
  EXPECT_EQ(cells[1]->rect(), (Rect{115, 245, 100, 50}));
  EXPECT_EQ(cells[3]->rect(), (Rect{5, 185, 100, 50}));

  layout.kind = LayoutGroup::Kind::Horizontal;
  layout.centre = true;
  layout.Apply();
  // Three cells of 100 with 10 between them, centred in 400: from 40 to 360.
  EXPECT_FLOAT_EQ(cells[0]->rect().x, 40);
  EXPECT_FLOAT_EQ(cells[3]->rect().x, 260);
  EXPECT_FLOAT_EQ(cells[3]->rect().y, 125);
}

// Rectangles and layout groups remember what they are laid out against until the scene
// changes; each change below comes right after an ask, which must not be answered from before it.
TEST_F(UiTest, RectanglesAndLayoutsFollowEachKindOfSceneChangeBetweenAsks) {
  GameObject& canvas = MakeCanvas("Canvas");
  GameObject& left = MakeElement(canvas, "Left", {0, 0, 300, 300});
  GameObject& right = MakeElement(canvas, "Right", {400, 100, 300, 300});
  GameObject& item = MakeElement(left, "Item", {10, 20, 50, 50});
  auto& r = *item.GetComponent<RectTransform>();
  EXPECT_EQ(r.rect(), (Rect{10, 20, 50, 50}));
  item.transform().SetParent(&right.transform(), false);  // placed under another rectangle
  EXPECT_EQ(r.rect(), (Rect{410, 120, 50, 50}));
  item.transform().SetParent(nullptr, false);  // a root: laid out on the default area
  EXPECT_EQ(r.rect(), (Rect{10, 20, 50, 50}));
  item.AddComponent<Canvas>().referenceResolution = {360, 640};  // now a canvas of its own
  EXPECT_EQ(r.rect(), (Rect{0, 0, 360, 640}));
  item.transform().SetParent(&right.transform(), false);
  EXPECT_EQ(r.rect(), (Rect{410, 120, 50, 50})) << "a canvas inside a rectangle stays a rectangle";
  // The parent's rectangle removed (at the end of the frame): its canvas is the area then.
  GameObject& panel = world.CreateObject("Panel", &canvas.transform());
  panel.AddComponent<Canvas>().referenceResolution = {200, 100};
  auto& panelRect = panel.AddComponent<RectTransform>();
  GameObject& inner = MakeElement(panel, "Inner", {5, 5, 10, 10});
  auto& in = *inner.GetComponent<RectTransform>();
  EXPECT_EQ(in.rect(), (Rect{315, 595, 10, 10}));
  world.Destroy(&panelRect);
  world.Step(1.0 / 60);
  EXPECT_EQ(in.rect(), (Rect{5, 5, 10, 10}));

  // A layout's cells: one activated, one added, one moved away, each after an Apply.
  GameObject& box = MakeElement(canvas, "Box", {0, 0, 400, 100});
  auto& layout = box.AddComponent<LayoutGroup>();
  layout.cellSize = {100, 50};
  layout.spacing = 0;
  GameObject& a = MakeElement(box, "A", {});
  GameObject& b = MakeElement(box, "B", {});
  b.SetActive(false);
  auto x = [](GameObject& go) { return go.GetComponent<RectTransform>()->rect().x; };
  layout.Apply();
  EXPECT_FLOAT_EQ(x(a), 150);  // one cell centred in 400
  b.SetActive(true);
  layout.Apply();
  EXPECT_FLOAT_EQ(x(a), 100);
  EXPECT_FLOAT_EQ(x(b), 200);
  GameObject& c = MakeElement(box, "C", {});
  layout.Apply();
  EXPECT_FLOAT_EQ(x(a), 50);
  EXPECT_FLOAT_EQ(x(c), 250);
  a.transform().SetParent(&right.transform(), false);
  layout.Apply();
  EXPECT_FLOAT_EQ(x(b), 100);
  EXPECT_FLOAT_EQ(x(c), 200);
}

TEST_F(UiTest, RichTextRunsCarryColourAndBold) {
  RichTextLabel& label = world.CreateObject("Label").AddComponent<RichTextLabel>();
  label.color = Color::White();
  label.text = "LEVEL <color=#ff0000>FAIL<b>!</b></color> <i>x</i> a<b";
  auto runs = label.Runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "LEVEL ");
  EXPECT_EQ(runs[1].text, "FAIL");
  EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
  EXPECT_FALSE(runs[1].bold);
  EXPECT_EQ(runs[2].text, "!");
  EXPECT_TRUE(runs[2].bold);
  EXPECT_EQ(runs[2].color, (Color{1, 0, 0, 1}));
  // Unknown and unclosed tags stay as text, in the outer style.
  EXPECT_EQ(runs[3].text, " <i>x</i> a<b");
  EXPECT_EQ(runs[3].color, Color::White());
  EXPECT_EQ(label.PlainText(), "LEVEL FAIL! <i>x</i> a<b");
}

TEST_F(UiTest, RuntimeListenersGoAsASetWhileBoundOnesStay) {
  Button& button = world.CreateObject("Button").AddComponent<Button>();
  std::vector<std::string> calls;
  button.onClick.persistent.Add(PersistentCall{"", "", "", [&] { calls.push_back("bound"); }});
  button.onClick.AddListener([&] { calls.push_back("first"); });
  button.onClick.RemoveAllListeners();
  button.onClick.AddListener([&] { calls.push_back("second"); });
  button.OnPointerClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"bound", "second"}));

  // Not interactable through a canvas group above it: the click does nothing.
  GameObject& parent = world.CreateObject("Panel");
  parent.AddComponent<CanvasGroup>().interactable = false;
  button.transform().SetParent(&parent.transform());
  calls.clear();
  button.OnPointerClick();
  EXPECT_TRUE(calls.empty());
}

TEST_F(UiTest, PointerGoesToTheTopmostElementAndClicksOnReleaseOverIt) {
  GameObject& back = MakeCanvas("Back", 0);
  GameObject& front = MakeCanvas("Front", 5);
  int backClicks = 0, frontClicks = 0;
  GameObject& b1 = MakeElement(front, "FrontButton", {100, 100, 200, 100});
  b1.AddComponent<Button>().onClick.AddListener([&] { ++frontClicks; });
  GameObject& b2 = MakeElement(back, "BackButton", {100, 100, 400, 400});
  b2.AddComponent<Button>().onClick.AddListener([&] { ++backClicks; });
  UiEvents& ui = UiEvents::Of(world);

  EXPECT_EQ(ui.Raycast({150, 150})->name(), "FrontButton");  // higher sorting order wins
  EXPECT_TRUE(ui.PointerDown({150, 150}));
  EXPECT_TRUE(ui.PointerUp({160, 150}));
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);

  // Pressed on one button, released over the other: no click.
  ui.PointerDown({150, 150});
  ui.PointerUp({450, 450});
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);

  // A disabled canvas, or a group that lets rays through, is not hit.
  front.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(ui.Raycast({150, 150})->name(), "BackButton");
  back.AddComponent<CanvasGroup>().blocksRaycasts = false;
  EXPECT_FALSE(ui.Raycast({150, 150}));
  EXPECT_FALSE(ui.PointerDown({150, 150}));  // the pointer is the 3D scene's
}

TEST_F(UiTest, PressAndReleaseReachEveryHandlerOnThePressedObject) {
  // A second handler beside the button, as the button bounce sits.
  struct Recorder : Behaviour, PointerDownHandler, PointerUpHandler {
    std::vector<std::string>* calls = nullptr;
    void OnPointerDown() override { calls->push_back("down"); }
    void OnPointerUp() override { calls->push_back("up"); }
  };
  GameObject& canvas = MakeCanvas("Canvas");
  GameObject& button = MakeElement(canvas, "Button", {100, 100, 200, 100});
  std::vector<std::string> calls;
  button.AddComponent<Button>().onClick.AddListener([&] { calls.push_back("click"); });
  button.AddComponent<Recorder>().calls = &calls;
  // A caption over the button takes the ray; the press goes to the button's object above it.
  GameObject& caption = MakeElement(button, "Caption", {0, 0, 200, 100});
  caption.GetComponent<Image>()->raycastTarget = true;
  UiEvents& ui = UiEvents::Of(world);
  ASSERT_EQ(ui.Raycast({150, 150})->name(), "Caption");

  ui.PointerDown({150, 150});
  ui.PointerUp({150, 150});
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "click"}));

  // Released elsewhere: the pressed object still hears the release, without a click.
  calls.clear();
  ui.PointerDown({150, 150});
  ui.PointerUp({600, 600});
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));

  // The headless runner's click goes the same way.
  calls.clear();
  EXPECT_TRUE(ui.ClickObject(button));
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(UiTest, FadesRunOnTheClock) {
  GameObject& panel = MakeCanvas("Panel");
  auto& group = panel.AddComponent<CanvasGroup>();
  group.alpha = 0;
  UiTweens::Fade(group, 1, 0.3f).SetEase(Ease::Linear);
  for (int i = 0; i < 9; ++i) world.Step(1.0 / 60);
  EXPECT_NEAR(group.alpha, 0.5f, 1e-4);
  for (int i = 0; i < 9; ++i) world.Step(1.0 / 60);
  EXPECT_FLOAT_EQ(group.alpha, 1);
}

TEST(UiContent, ButtonsBindRegisteredMethodsAndRefuseUnknownOnes) {
  namespace fs = std::filesystem;
  struct Counter : Behaviour {
    int count = 0;
    void Bump() { ++count; }
  };
  TypeRegistry types;
  RegisterUiTypes(types);
  types.RegisterComponent<Counter>("Counter");
  types.RegisterMethod<Counter>("Counter", "Bump", &Counter::Bump);

  fs::path dir = fs::temp_directory_path() / ("sillage-ui-content-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "prefabs");
  auto write = [&](const char* method) {
    std::ofstream(dir / "prefabs" / (std::string(method) + ".json"))
        << R"({"name": "Panel", "components": [{"type": "Counter"}], "children": [
             {"name": "Button", "components": [{"type": "Button", "onClick": [
               {"target": ".", "component": "Counter", "method": ")"
        << method << R"("}]}]}]})";
  };
  write("Bump");
  write("Explode");

  World world;
  ContentLibrary content(dir, types);
  Ref<GameObject> panel = content.Instantiate(*content.LoadTemplate("prefabs/Bump"));
  auto button = panel->transform().Find("Button")->gameObject().GetComponent<Button>();
  button->onClick.RemoveAllListeners();  // bound listeners stay
  EXPECT_TRUE(UiEvents::Of(world).ClickObject(button->gameObject()));
  EXPECT_EQ(panel->GetComponent<Counter>()->count, 1);

  try {
    content.LoadTemplate("prefabs/Explode");
    FAIL() << "an unknown method was bound";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.jsonPath(), "/children/0/components/0/onClick/0/method");
    EXPECT_NE(e.message().find("Explode"), std::string::npos);
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Pointer presses are reported naming an object that PressObject reproduces them on, and
// releases naming the button clicked (none when let go elsewhere).
TEST_F(UiTest, PointerEventsNameWhatPressObjectAndReleaseOverReproduce) {
  struct Bounce : Behaviour, PointerDownHandler, PointerUpHandler {
    std::vector<std::string>* calls = nullptr;
    void OnPointerDown() override { calls->push_back(gameObject().name() + " down"); }
    void OnPointerUp() override { calls->push_back(gameObject().name() + " up"); }
  };
  struct Case {
    bool captionHasItsOwnHandler;
    const char* named;
  } cases[] = {{false, "Button"}, {true, "Caption"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    World w;
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    auto element = [&](GameObject& parent, const char* name) -> GameObject& {
      GameObject& go = w.CreateObject(name, &parent.transform());
      auto& rt = go.AddComponent<RectTransform>();
      rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
      rt.anchoredPosition = {100, 100};
      rt.sizeDelta = {200, 100};
      go.AddComponent<Image>();
      return go;
    };
    GameObject& button = element(canvas, "Button");
    std::vector<std::string> calls;
    button.AddComponent<Button>().onClick.AddListener([&] { calls.push_back("click"); });
    GameObject& caption = element(button, "Caption");
    caption.GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    if (c.captionHasItsOwnHandler) caption.AddComponent<Bounce>().calls = &calls;
    UiEvents& ui = UiEvents::Of(w);
    std::vector<std::pair<bool, std::string>> events;
    ui.pointerEvents.Add(Delegate<bool, GameObject*>(
        [&](bool down, GameObject* go) { events.emplace_back(down, go ? go->name() : "-"); }));

    ui.PointerDown({150, 150});
    ui.PointerUp({150, 150});
    ui.PointerDown({150, 150});
    ui.PointerUp({600, 600});
    const auto pointerCalls = calls;
    EXPECT_EQ(events, (std::vector<std::pair<bool, std::string>>{
                          {true, c.named}, {false, "Button"}, {true, c.named}, {false, "-"}}));

    calls.clear();
    events.clear();
    ui.PressObject(*w.FindByName(c.named));
    ui.ReleaseOver(&button);
    ui.PressObject(*w.FindByName(c.named));
    ui.ReleaseOver(nullptr);
    EXPECT_EQ(calls, pointerCalls);
    EXPECT_EQ(events, (std::vector<std::pair<bool, std::string>>{
                          {true, c.named}, {false, "Button"}, {true, c.named}, {false, "-"}}));
  }
}

}  // namespace
