// Button presses reach their operation, with its argument, at the UI step of
// the next frame (before that frame's on_frame), and only from a live button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_test_receiver.hpp"

namespace nl::test {
namespace {

using Seen = std::vector<std::string>;

// Members are initialised in declaration order and each builds on earlier ones, so the engine must
// stay first. The references point at objects the engine holds.
struct ButtonScene {
  Engine engine;
  SceneObject& panel = engine.create_object("Panel");
  SceneObject& target = engine.create_object("GameManager");
  UiTestReceiver& receiver = target.add_component<UiTestReceiver>();
  SceneObject& button_object = engine.create_object("PlayButton", &panel);
  Button& button = button_object.add_component<Button>();

  ButtonScene() {
    // The operation is named with its component type here, while a later test uses a bare name;
    // the 3 comes back in the log as SetLevel(3).
    button.on_click = {&target, "UiTestReceiver.SetLevel", 3};
    engine.run_frame();  // frame 1: starts everything
    // Drops the entry of frame 1, so expected logs start at frame 2.
    receiver.seen.clear();
  }
};

TEST(Button, PressReachesTheOperationAtTheNextUiStep) {
  struct Case {
    const char* what;
    bool panel_active, enabled, interactable;
    Seen expected;
  };
  // Each row after the first switches off one condition. The receiver sits on a separate object,
  // so its frame@2 entry appears even when the button is dead.
  const Case cases[] = {
      {"live button", true, true, true, {"SetLevel(3)@2", "frame@2"}},
      {"parent inactive", false, true, true, {"frame@2"}},
      {"button disabled", true, false, true, {"frame@2"}},
      {"not interactable", true, true, false, {"frame@2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonScene s;
    s.panel.set_active(c.panel_active);
    s.button.set_enabled(c.enabled);
    s.button.interactable = c.interactable;
    s.button.press();
    EXPECT_TRUE(s.receiver.seen.empty()) << "a press must wait for the UI step";
    s.engine.run_frame();
    EXPECT_EQ(s.receiver.seen, c.expected);
  }
}

// on_frame runs after the UI step of its own frame, so a press made there in frame 2 is delivered
// in frame 3, ahead of that frame's own entry.
TEST(Button, PressDuringAFrameWaitsForTheFollowingUiStep) {
  ButtonScene s;
  class Presser : public Component {
   public:
    Button* button = nullptr;
    void on_frame() override {
      // The scene's constructor already ran frame 1, so this fires in the first frame the test
      // runs, and only once.
      if (engine().time().frame() == 2) button->press();
    }
  };
  s.engine.create_object("Presser").add_component<Presser>().button = &s.button;
  s.engine.run_frames(2);
  EXPECT_EQ(s.receiver.seen, (Seen{"frame@2", "SetLevel(3)@3", "frame@3"}));
}

TEST(Button, PointerDownThenUpOnTheSameButtonPresses) {
  struct Case {
    const char* what;
    bool down_here, down_other, disable_between, up_here;
    bool pressed;
  };
  // Only a down and an up on the same button, with no deactivation in between, count as a press.
  const Case cases[] = {
      {"down and up", true, false, false, true, true},
      {"up without down", false, false, false, true, false},
      {"down here, up elsewhere", true, false, false, false, false},
      {"down elsewhere, up here", false, true, false, true, false},
      {"disabled while held", true, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonScene s;
    SceneObject& other_object = s.engine.create_object("OtherButton", &s.panel);
    // A different operation on the other button means that a press reaching the wrong one would
    // show up as a Tap entry.
    other_object.add_component<Button>().on_click = {&s.target, "Tap", nullptr};
    // This extra frame starts the new button and is frame 2, which is why the results below carry
    // frame 3.
    s.engine.run_frame();
    s.receiver.seen.clear();

    if (c.down_here) s.engine.dispatch_pointer_down(s.button_object);
    if (c.down_other) s.engine.dispatch_pointer_down(other_object);
    if (c.disable_between) {
      // The button is active again by the time the pointer is released, so the press can fail only
      // because deactivation made it forget the pointer down.
      s.button_object.set_active(false);
      s.button_object.set_active(true);
    }
    s.engine.dispatch_pointer_up(c.up_here ? s.button_object : other_object);
    s.engine.run_frame();
    EXPECT_EQ(s.receiver.seen, (c.pressed ? Seen{"SetLevel(3)@3", "frame@3"} : Seen{"frame@3"}));
  }
}

}  // namespace
}  // namespace nl::test
