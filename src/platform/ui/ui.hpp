#pragma once
// UI components: rect layout, images, text labels, buttons and sliders.
// They hold what the game sets; the renderer draws them and the window's
// input presses them.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/component.hpp"
#include "platform/scene_data/action.hpp"
#include "platform/scene_data/color.hpp"

namespace nl {

/// Screen-space placement relative to the parent rect (anchors 0..1).
class RectLayout : public Component {
 public:
  glm::vec2 anchor_min{0.5f, 0.5f};
  glm::vec2 anchor_max{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchored_position{0, 0};
  glm::vec2 size{100, 100};
};

class Image : public Component {
 public:
  /// Path of the picture under the content root's images/ ("" = plain colour).
  std::string sprite;
  Color color;
  /// Horizontal fill, 0 to 1.
  float fill_amount = 1.0f;
  /// Sizes the rect to the sprite's pixel size.
  void set_native_size();
};

class Text : public Component {
 public:
  std::string text;
  Color color;
  float font_size = 24;
};

/// Calls its `on_click` action when pressed (at the UI step of the frame).
class Button : public Component {
 public:
  Action on_click;
  bool interactable = true;
  /// A click: queues the action for the next UI step; ignored when the
  /// button is not active in the hierarchy, not enabled or not interactable.
  void press();

  /// A pointer down followed by a pointer up on the same button presses it.
  void on_pointer_down() override;
  void on_pointer_up() override;
  void on_disable() override;
};

/// Calls `on_change` with its value whenever the value changes.
class Slider : public Component {
 public:
  float value = 0;
  float min = 0;
  float max = 1;
  Action on_change;
  /// Clamps to [min, max]; a change queues `on_change` with the new value.
  void slide(float v);
  /// Sets the value without calling `on_change`.
  void set_value_without_notify(float v);
};

}  // namespace nl
