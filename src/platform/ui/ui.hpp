#pragma once
// UI components: rect layout, images, text labels, buttons and sliders.
// They hold what the game sets; the renderer draws them and the window's
// input presses them.
#include <cstdint>
#include <functional>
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
  glm::vec2 size{100, 100};

  /// The pivot's offset from the anchors' reference point, in canvas units.
  /// It is the object's local position (x, y): there is one position, so a
  /// behaviour that moves a UI object's transform moves what the screen shows.
  glm::vec2 anchored_position() const;
  void set_anchored_position(glm::vec2 p);
};

/// On a canvas: how its reference-sized layout scales to the window.
/// "expand" fits the whole reference rect in any window (the canvas grows
/// along the longer side), "shrink" fills the window with it (the canvas is
/// cut along the longer side), "match" blends the width's and the height's
/// ratios by `match` (0 the width's, 1 the height's, 0.5 their geometric
/// mean, which a canvas without a scaler uses).
class CanvasScaler : public Component {
 public:
  glm::vec2 reference_resolution{1280, 720};
  std::string mode = "match";
  float match = 0.5f;
  /// Window pixels per canvas unit on a window of `screen`.
  float scale_for(glm::vec2 screen) const;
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
  /// Shown after its screen opened (a prompt on a screen already up), it is
  /// a screen of its own for the keyboard and gamepad focus, and takes it.
  bool focus_when_shown = false;
  /// A click: queues the action for the next UI step; ignored when the
  /// button is not active in the hierarchy, not enabled or not interactable.
  void press();

  /// A pointer down followed by a pointer up on the same button presses it.
  void on_pointer_down() override;
  void on_pointer_up() override;
  void on_disable() override;
  /// The held button forgets its press (the pointer went on to drag a scroll
  /// view): its release presses nothing.
  static void cancel_held();
  /// The button the pointer went down on and has not yet let go of (none: nullptr).
  static const Button* held();
  /// Told of every press that queues its action (a replay records those made
  /// from outside the frame loop: the autopilot's, the console's).
  static std::function<void(Button&)>& press_observer();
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

/// A horizontal scroll view over `content`, whose children are cards of one
/// width set out left to right. The player moves the content with a pointer
/// drag that starts anywhere on the view, the wheel over it, the Left/Right
/// keys and the gamepad's shoulder buttons; what lies outside the view's
/// rect is neither drawn nor pressed. The player's moves are bounded to the
/// cards: from the first card at the view's first place (half the gap between
/// cards from its left edge) to the last card at that place. A behaviour may
/// still set the content anywhere; the next move of the player brings it back.
class ScrollView : public Component {
 public:
  Ref<SceneObject> content;

  /// Moves the content by `units` (canvas units, + to the right), bounded.
  void scroll_by(float units);
  /// Moves `cards` card places (+ shows later cards), to the card grid.
  void step(int cards);
  /// The content's x at the first card's place and at the last card's.
  float first_x() const;
  float last_x() const;

  void on_frame() override;

 private:
  // The first card's x and the spacing of the cards, in content units; false without cards.
  bool grid(float& first_card_x, float& spacing, float& width) const;
  float content_x() const;
  void set_content_x(float x);
};

}  // namespace nl
