// The keyboard and gamepad focus on a small UI: where each direction leads,
// which screen has the focus, what cannot take it, and what a press reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/render/headless_screen.hpp"
#include "platform/render/ui_focus.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_test_receiver.hpp"
#include "platform/vehicle/drive_controls.hpp"

namespace nl::test {
namespace {

// A 1280x720 screen. Menu (full screen): buttons A B C over D E F, each
// pressing SetLevel(1..6), and a Volume slider below them. Dialog (a panel
// in the middle, closed): Ok and Cancel. Prompt: a button of the menu's that
// takes the focus when it appears (hidden). Drive: on-screen driving
// controls whose pedals are hidden.
struct FocusScene {
  Engine engine;
  HeadlessScreen renderer{engine};
  SceneObject& target = engine.create_object("GameManager");
  UiTestReceiver& receiver = target.add_component<UiTestReceiver>();
  SceneObject& canvas = engine.create_object("Canvas");
  SceneObject& menu = engine.create_object("Menu", &canvas);
  std::vector<SceneObject*> grid = {&engine.create_object("A", &menu), &engine.create_object("B", &menu),
                                    &engine.create_object("C", &menu), &engine.create_object("D", &menu),
                                    &engine.create_object("E", &menu), &engine.create_object("F", &menu)};
  SceneObject& volume = engine.create_object("Volume", &menu);
  SceneObject& prompt = engine.create_object("Prompt", &menu);
  SceneObject& drive = engine.create_object("Drive", &canvas);
  SceneObject& pedals = engine.create_object("Pedals", &drive);
  SceneObject& dialog = engine.create_object("Dialog", &canvas);
  SceneObject& ok = engine.create_object("Ok", &dialog);
  SceneObject& cancel = engine.create_object("Cancel", &dialog);
  Slider* slider = nullptr;

  static RectLayout& rect(SceneObject& o, glm::vec2 pos, glm::vec2 size) {
    auto& r = o.add_component<RectLayout>();
    r.set_anchored_position(pos);
    r.size = size;
    return r;
  }
  Button& button(SceneObject& o, glm::vec2 pos, int level) {
    rect(o, pos, {160, 80});
    o.add_component<Image>();
    Button& b = o.add_component<Button>();
    b.on_click = {&target, "UiTestReceiver.SetLevel", level};
    return b;
  }

  FocusScene() {
    engine.set_renderer(&renderer);
    auto& c = canvas.add_component<RectLayout>();
    c.anchor_min = {0, 0};
    c.anchor_max = {1, 1};
    c.size = {0, 0};
    rect(menu, {0, 0}, {1280, 720});
    menu.add_component<Image>();
    // Reference units, y up: the top row at y 150, the bottom at 0.
    for (int i = 0; i < 6; ++i) button(*grid[i], {static_cast<float>(i % 3 - 1) * 300, i < 3 ? 150.0f : 0.0f}, i + 1);
    rect(volume, {0, -200}, {400, 40});
    volume.add_component<Image>();
    slider = &volume.add_component<Slider>();
    slider->on_change = {&target, "UiTestReceiver.SetVolume"};
    button(prompt, {0, 300}, 9).focus_when_shown = true;
    prompt.set_active(false);
    rect(drive, {0, 0}, {1280, 720});
    drive.add_component<DriveControls>();
    rect(pedals, {500, -300}, {100, 100});
    pedals.add_component<Image>();
    pedals.set_active(false);
    rect(dialog, {0, 0}, {640, 300});
    dialog.add_component<Image>();
    button(ok, {-150, 0}, 7);
    button(cancel, {150, 0}, 8);
    dialog.set_active(false);
    engine.run_frame();
    receiver.seen.clear();
  }

  std::string focus() {
    ui_focus().update(engine, kUiReference);
    const SceneObject* o = ui_focus().focused();
    return o ? o->name : "-";
  }
  void tap(Key k) {
    engine.input().queue_tap(k);
    engine.run_frame();
  }
  void frames(int n) { engine.run_frames(static_cast<std::uint64_t>(n)); }
  /// The operations that reached the receiver so far, without frames and frame numbers.
  std::vector<std::string> reached() {
    std::vector<std::string> ops;
    for (const std::string& s : receiver.seen)
      if (s.rfind("frame@", 0) != 0) ops.push_back(s.substr(0, s.find('@')));
    receiver.seen.clear();
    return ops;
  }
};

TEST(UiFocus, ArrowsAndPadMoveToTheNearestInTheirDirection) {
  FocusScene s;
  EXPECT_EQ(s.focus(), "A");  // the first button of the screen
  EXPECT_TRUE(ui_focus().visible());
  const std::pair<Key, const char*> steps[] = {
      {Key::Right, "B"},   {Key::Right, "C"},   {Key::Right, "C"},  // nothing further: stays
      {Key::Down, "F"},    {Key::Left, "E"},    {Key::Up, "B"},     {Key::Up, "B"},
      {Key::Down, "E"},    {Key::Down, "Volume"},                    // the slider below the grid
      {Key::Up, "E"},      {Key::PadLeft, "D"}, {Key::PadUp, "A"},  {Key::PadRight, "B"},
      {Key::PadDown, "E"},
  };
  for (auto [key, expected] : steps) {
    SCOPED_TRACE(std::string(key_name(key)) + " to " + expected);
    s.tap(key);
    EXPECT_EQ(s.focus(), expected);
  }
  EXPECT_TRUE(s.reached().empty());  // moving presses nothing
}

TEST(UiFocus, EnterAndPadAPressLeftAndRightMoveAFocusedSlider) {
  FocusScene s;
  s.tap(Key::Enter);
  s.frames(1);
  s.tap(Key::Right);
  s.tap(Key::PadA);
  s.frames(1);
  EXPECT_EQ(s.reached(), (std::vector<std::string>{"SetLevel(1)", "SetLevel(2)"}));

  s.slider->min = 0;
  s.slider->max = 2;
  s.slider->set_value_without_notify(1);
  s.tap(Key::Down);
  s.tap(Key::Down);
  ASSERT_EQ(s.focus(), "Volume");
  s.tap(Key::Right);  // a tenth of the range
  s.tap(Key::PadRight);
  s.tap(Key::Left);
  s.frames(1);
  EXPECT_EQ(s.focus(), "Volume");
  EXPECT_FLOAT_EQ(s.slider->value, 1.2f);
  ASSERT_EQ(s.reached().size(), 3u);
  for (int i = 0; i < 12; ++i) s.tap(Key::Left);  // stops at the end of the range
  EXPECT_FLOAT_EQ(s.slider->value, 0.0f);
  s.tap(Key::Enter);  // a slider has nothing to press
  s.frames(1);
  EXPECT_FLOAT_EQ(s.slider->value, 0.0f);
}

TEST(UiFocus, AScreenOpenedOverAnotherHasTheFocusUntilItCloses) {
  FocusScene s;
  s.tap(Key::Right);
  ASSERT_EQ(s.focus(), "B");
  s.dialog.set_active(true);
  s.frames(1);
  EXPECT_EQ(s.focus(), "Ok");
  // The menu's buttons beside the panel stay out of reach of the keys.
  for (Key k : {Key::Up, Key::Down, Key::Left}) {
    s.tap(k);
    EXPECT_EQ(s.focus(), "Ok");
  }
  s.tap(Key::Right);
  EXPECT_EQ(s.focus(), "Cancel");
  s.dialog.set_active(false);
  s.frames(1);
  EXPECT_EQ(s.focus(), "B");  // what the menu had
  s.dialog.set_active(true);
  s.frames(1);
  EXPECT_EQ(s.focus(), "Ok");  // opened again: its first button again
}

TEST(UiFocus, OnlyWhatThePointerCouldPressOnScreenTakesTheFocus) {
  struct Case {
    const char* what;
    void (*change)(FocusScene&);
    const char* first;
  };
  const Case cases[] = {
      {"not interactable", [](FocusScene& s) { s.grid[0]->get_component<Button>()->interactable = false; }, "B"},
      {"button disabled", [](FocusScene& s) { s.grid[0]->get_component<Button>()->set_enabled(false); }, "B"},
      {"hidden", [](FocusScene& s) { s.grid[0]->set_active(false); }, "B"},
      {"off the screen", [](FocusScene& s) { s.grid[0]->get_component<RectLayout>()->set_anchored_position({-900, 150}); },
       "B"},
      {"under an image drawn after it",
       [](FocusScene& s) {
         SceneObject& cover = s.engine.create_object("Cover", &s.menu);
         FocusScene::rect(cover, {-300, 150}, {200, 100});
         cover.add_component<Image>();
       },
       "B"},
      {"a label over it lets it through",
       [](FocusScene& s) {
         SceneObject& label = s.engine.create_object("Label", s.grid[0]);
         FocusScene::rect(label, {0, 0}, {160, 80});
         label.add_component<Text>().text = "A";
       },
       "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FocusScene s;
    c.change(s);
    s.frames(1);
    EXPECT_EQ(s.focus(), c.first);
  }
}

TEST(UiFocus, AFocusedButtonThatGoesGivesItToTheNearestLeft) {
  FocusScene s;
  s.tap(Key::Down);
  s.tap(Key::Right);
  s.tap(Key::Right);
  ASSERT_EQ(s.focus(), "F");
  s.grid[5]->set_active(false);
  s.frames(1);
  EXPECT_EQ(s.focus(), "C");  // 150 up, nearer than E 300 to the left
  for (SceneObject* o : s.grid) o->set_active(false);
  s.slider->set_enabled(false);
  s.frames(1);
  EXPECT_EQ(s.focus(), "-");
  EXPECT_FALSE(ui_focus().visible());
}

TEST(UiFocus, APromptTakesTheFocusAndDrivingControlsKeepTheKeys) {
  FocusScene s;
  s.tap(Key::Down);
  ASSERT_EQ(s.focus(), "D");
  s.prompt.set_active(true);
  s.frames(1);
  EXPECT_EQ(s.focus(), "Prompt");
  s.tap(Key::Down);  // the prompt is a screen of its own
  EXPECT_EQ(s.focus(), "Prompt");
  s.tap(Key::Enter);
  s.frames(1);
  EXPECT_EQ(s.reached(), std::vector<std::string>{"SetLevel(9)"});
  s.prompt.set_active(false);
  s.frames(1);
  EXPECT_EQ(s.focus(), "D");

  // Pedals on screen: the arrows steer, the menu beneath has no focus.
  s.pedals.set_active(true);
  s.frames(1);
  EXPECT_EQ(s.focus(), "-");
  s.tap(Key::Enter);
  s.frames(1);
  EXPECT_TRUE(s.reached().empty());
  // A dialog over them has it.
  s.dialog.set_active(true);
  s.frames(1);
  EXPECT_EQ(s.focus(), "Ok");
}

TEST(UiFocus, APointerPressHidesTheRingUntilTheNextKey) {
  FocusScene s;
  s.engine.input().queue_pointer(true, {10, 10});
  s.engine.input().queue_pointer(false, {10, 10});
  s.frames(1);
  EXPECT_FALSE(ui_focus().visible());
  s.tap(Key::Right);  // only shows where the focus is
  EXPECT_TRUE(ui_focus().visible());
  EXPECT_EQ(s.focus(), "A");
  s.tap(Key::Right);
  EXPECT_EQ(s.focus(), "B");
}

}  // namespace
}  // namespace nl::test
