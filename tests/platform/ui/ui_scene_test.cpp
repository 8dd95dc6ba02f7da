// The UI components as scene files write them: type and field names are the
// contract between scene authors, the console and the code.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_test_receiver.hpp"

namespace nl::test {
namespace {

// Builds one scene from inline JSON with every UI component in it, then reads the values back
// through the C++ members. Renaming a field on either side breaks the matching check.
TEST(UiScene, EveryFieldBindsByName) {
  // The fixture directory supplies a Content to build with; the objects checked below come from
  // the inline text.
  auto content = std::make_shared<const Content>(Content::open(NL_SOURCE_DIR "/tests/fixtures/scene_data"));
  Engine e;
  content->build_json(e, nlohmann::json::parse(R"({"objects": [
    {"name": "GameManager", "components": [{"type": "UiTestReceiver"}]},
    {"name": "Canvas", "children": [
      {"name": "Play", "components": [
        {"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "pivot": [0, 1],
         "anchored_position": [10, -20], "size": [200, 80]},
        {"type": "Image", "sprite": "play.png", "color": [1, 0, 0], "fill_amount": 0.5},
        {"type": "Text", "text": "PLAY", "color": [0, 0, 0, 0.5], "font_size": 32},
        {"type": "Button", "interactable": false, "on_click": {"ref": "GameManager", "op": "SetLevel", "arg": 4}}]},
      {"name": "Volume", "components": [
        {"type": "Slider", "value": 0.3, "min": 0.1, "max": 0.9,
         "on_change": {"ref": "GameManager", "op": "UiTestReceiver.SetVolume", "arg": 0}}]}]}]})"),
                      "ui test scene");
  // The path follows the nesting in the JSON, parent first, so finding the object also shows that
  // children were attached to Canvas.
  SceneObject* play = e.find("Canvas/Play");
  ASSERT_NE(play, nullptr);
  auto* rect = play->get_component<RectLayout>();
  EXPECT_EQ(rect->anchor_max, glm::vec2(1, 1));
  EXPECT_EQ(rect->pivot, glm::vec2(0, 1));
  EXPECT_EQ(rect->anchored_position(), glm::vec2(10, -20));
  EXPECT_EQ(rect->size, glm::vec2(200, 80));
  EXPECT_EQ(play->get_component<Image>()->sprite, "play.png");
  // The scene gives three numbers for this colour, and alpha is filled in as 1.
  EXPECT_EQ(play->get_component<Image>()->color, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(play->get_component<Image>()->fill_amount, 0.5f);
  EXPECT_EQ(play->get_component<Text>()->text, "PLAY");
  EXPECT_FLOAT_EQ(play->get_component<Text>()->font_size, 32);
  auto* button = play->get_component<Button>();
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(button->on_click.op, "SetLevel");
  // The name in "ref" has been resolved to the object itself, not kept as text.
  EXPECT_EQ(button->on_click.target.get(), e.find("GameManager"));

  auto* slider = e.find("Canvas/Volume")->get_component<Slider>();
  EXPECT_FLOAT_EQ(slider->value, 0.3f);
  // From 0.3 a slide to 1 stops at the bound maximum of 0.9. That is a change, so it queues a
  // call.
  slider->slide(1);  // the bound range clamps
  e.run_frame();
  // The call comes first in the log because the UI step precedes on_frame, which adds frame@1
  // after it. The 0.9 also replaces the "arg" of 0 written in the scene.
  EXPECT_EQ(e.find("GameManager")->get_component<UiTestReceiver>()->seen.front(), "SetVolume(0.9)@1");
}

}  // namespace
}  // namespace nl::test
