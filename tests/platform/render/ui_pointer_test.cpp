// UI rects on the screen and the pointer on them: the same layout the
// renderer draws decides which button a click reaches and where a slider
// is dragged to. No GL needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/render/ui_pointer.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_test_receiver.hpp"

namespace nl::test {
namespace {

RectLayout& rect(SceneObject& o, glm::vec2 amin, glm::vec2 amax, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
  auto& r = o.add_component<RectLayout>();
  r.anchor_min = amin;
  r.anchor_max = amax;
  r.pivot = pivot;
  r.set_anchored_position(pos);
  r.size = size;
  return r;
}

const UiNode* node_of(const std::vector<UiNode>& nodes, const SceneObject& o) {
  auto it = std::find_if(nodes.begin(), nodes.end(), [&](const UiNode& n) { return n.object == &o; });
  return it == nodes.end() ? nullptr : &*it;
}

TEST(UiLayout, RectsScaleFromTheReferenceResolution) {
  struct Case {
    const char* what;
    glm::vec2 screen, amin, amax, pivot, pos, size;
    UiRect expected;
  };
  const Case cases[] = {
      {"centred, half-size window", {640, 360}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {{270, 155}, {370, 205}}},
      {"bottom left corner", {640, 360}, {0, 0}, {0, 0}, {0, 0}, {20, 20}, {400, 40}, {{10, 330}, {210, 350}}},
      {"top right corner", {1280, 720}, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}, {{1160, 20}, {1260, 70}}},
      {"stretched with a margin", {640, 360}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}, {{10, 10}, {630, 350}}},
      // A wider window keeps proportions: scale sqrt(2 * 1) and a wider canvas.
      {"twice as wide", {2560, 720}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {{1209.29f, 289.29f}, {1350.71f, 430.71f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    SceneObject& canvas = e.create_object("Canvas");
    rect(canvas, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {999, 999}, {1, 1});  // a canvas ignores its own rect
    SceneObject& item = e.create_object("Item", &canvas);
    rect(item, c.amin, c.amax, c.pivot, c.pos, c.size);
    const auto nodes = layout_ui(e, c.screen);
    const UiNode* n = node_of(nodes, item);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->rect.min.x, c.expected.min.x, 0.05f);
    EXPECT_NEAR(n->rect.min.y, c.expected.min.y, 0.05f);
    EXPECT_NEAR(n->rect.max.x, c.expected.max.x, 0.05f);
    EXPECT_NEAR(n->rect.max.y, c.expected.max.y, 0.05f);
  }
}

TEST(UiLayout, OnlyObjectsActiveInTheHierarchyUnderACanvas) {
  Engine e;
  SceneObject& world = e.create_object("World");  // no RectLayout: not UI, but may hold a canvas
  SceneObject& canvas = e.create_object("Canvas", &world);
  rect(canvas, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  SceneObject& shown = e.create_object("Shown", &canvas);
  SceneObject& panel = e.create_object("Panel", &canvas);
  SceneObject& inside = e.create_object("Inside", &panel);
  panel.set_active(false);
  const auto nodes = layout_ui(e, {1280, 720});
  EXPECT_NE(node_of(nodes, canvas), nullptr);
  EXPECT_NE(node_of(nodes, shown), nullptr);
  EXPECT_EQ(node_of(nodes, panel), nullptr);
  EXPECT_EQ(node_of(nodes, inside), nullptr);
  EXPECT_EQ(node_of(nodes, world), nullptr);
}

// A 1280x720 screen: a button in the middle with a label child, a cover
// panel over it that starts inactive, a slider at the bottom.
struct ClickScene {
  Engine engine;
  SceneObject& target = engine.create_object("GameManager");
  UiTestReceiver& receiver = target.add_component<UiTestReceiver>();
  SceneObject& canvas = engine.create_object("Canvas");
  SceneObject& button = engine.create_object("PlayButton", &canvas);
  SceneObject& label = engine.create_object("Label", &button);
  SceneObject& slider_object = engine.create_object("Volume", &canvas);
  SceneObject& cover = engine.create_object("Cover", &canvas);
  Slider* slider = nullptr;
  UiPointer pointer;
  const glm::vec2 screen{1280, 720};

  ClickScene() {
    rect(canvas, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    rect(button, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});  // x 540..740, y 310..410
    button.add_component<Image>();
    button.add_component<Button>().on_click = {&target, "UiTestReceiver.SetLevel", 3};
    rect(label, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    label.add_component<Text>().text = "Play";
    rect(slider_object, {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 100}, {400, 40});  // x 440..840, y 580..620
    slider_object.add_component<Image>();
    slider = &slider_object.add_component<Slider>();
    slider->on_change = {&target, "UiTestReceiver.SetVolume"};
    rect(cover, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    cover.add_component<Image>();
    cover.set_active(false);
    engine.run_frame();
    receiver.seen.clear();
  }

  /// The window's events for one frame, then the UI's turn after it.
  void frame(const std::vector<std::pair<bool, glm::vec2>>& presses, glm::vec2 move = {-1, -1}) {
    for (auto [down, p] : presses) engine.input().queue_pointer(down, p);
    if (move.x >= 0) engine.input().queue_pointer_move(move);
    engine.run_frame();
    pointer.update(engine, screen);
  }
  /// What reached the receiver by the end of the next frame, frames left out.
  std::vector<std::string> reached() {
    engine.run_frame();
    std::vector<std::string> ops;
    for (auto& s : receiver.seen)
      if (s.rfind("frame@", 0) != 0) ops.push_back(s);
    return ops;
  }
};

TEST(UiLayout, OverlaysKeptAcrossLoadsStayOnTopOfTheNextScene) {
  Engine e;
  // The overlay came with the first scene, so it is the first root.
  SceneObject& overlay = e.create_object("Overlay");
  overlay.keep_across_loads = true;
  rect(overlay, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  SceneObject& cover = e.create_object("Cover", &overlay);
  rect(cover, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  cover.add_component<Image>();
  SceneObject& canvas = e.create_object("Canvas");
  rect(canvas, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  SceneObject& button = e.create_object("Button", &canvas);
  rect(button, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 100});
  button.add_component<Image>();
  button.add_component<Button>();
  EXPECT_EQ(ui_target_at(layout_ui(e, {1280, 720}), {640, 360}), &cover);
  cover.get_component<Image>()->set_enabled(false);
  EXPECT_EQ(ui_target_at(layout_ui(e, {1280, 720}), {640, 360}), &button);
}

TEST(UiPointer, ClickReachesTheButtonUnderThePointer) {
  struct Case {
    const char* what;
    glm::vec2 down, up;
    bool covered;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"on the button", {600, 350}, {600, 350}, false, {"SetLevel(3)@3"}},
      {"on its label", {640, 360}, {700, 400}, false, {"SetLevel(3)@3"}},
      {"beside it", {500, 350}, {500, 350}, false, {}},
      {"released off it", {600, 350}, {900, 100}, false, {}},
      {"under a panel", {600, 350}, {600, 350}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickScene s;
    s.cover.set_active(c.covered);
    s.frame({{true, c.down}, {false, c.up}});
    EXPECT_EQ(s.reached(), c.expected);
  }
}

TEST(UiPointer, PressAndReleaseInLaterFrames) {
  ClickScene s;
  s.frame({{true, {600, 350}}});
  s.frame({}, {610, 360});
  s.frame({{false, {610, 360}}});
  EXPECT_EQ(s.reached(), std::vector<std::string>{"SetLevel(3)@5"});
}

TEST(UiPointer, DragMovesTheSliderWithinItsRange) {
  ClickScene s;
  s.slider->min = 0;
  s.slider->max = 2;
  s.frame({{true, {540, 600}}});  // a quarter along
  EXPECT_FLOAT_EQ(s.slider->value, 0.5f);
  s.frame({}, {1200, 600});  // past the end, and off the slider: still dragging
  EXPECT_FLOAT_EQ(s.slider->value, 2.0f);
  s.frame({{false, {1200, 600}}});
  s.frame({}, {440, 600});  // released: moving no longer drags
  EXPECT_FLOAT_EQ(s.slider->value, 2.0f);
  EXPECT_EQ(s.reached(), (std::vector<std::string>{"SetVolume(0.5)@3", "SetVolume(2)@4"}));
}

}  // namespace
}  // namespace nl::test
