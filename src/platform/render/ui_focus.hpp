#pragma once
// The keyboard and gamepad focus: the UI played without a pointer. Arrow keys
// and the D-pad move the focus to the nearest active button or slider of the
// top screen in the direction pressed, Enter and gamepad A press it, Left and
// Right move a focused slider.
//
// Screens are a canvas's children. The top screen is the one opened last
// among those with something to focus (screens opened in the same frame count
// as one: a question and its privacy button); it takes the focus at its first
// button, and gets back the button it had when a screen over it closes. A
// button marked `focus_when_shown` is a screen of its own from the moment it
// appears. Only what the pointer could reach at its centre, on screen, counts,
// and the cards of a scroll view scrolled out of it: Left and Right go along
// the cards in their order (the view steps with the same keys), and a card
// the focus moves to is scrolled into view.
// While on-screen driving controls show, the keys are the car's: nothing drawn
// beneath them takes the focus.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/handle.hpp"
#include "platform/render/ui_layout.hpp"

namespace nl {

class Engine;
class Input;
class SceneObject;
class ScrollView;

class UiFocus {
 public:
  /// Once every frame, after its updates: notes which screens opened. Cheap
  /// (no layout), so headless runs call it every frame too.
  void observe(Engine& engine);
  /// Follows the top screen and acts on this frame's focus keys, once per
  /// frame however often it is called, on a screen of `screen` pixels.
  void update(Engine& engine, glm::vec2 screen);

  /// The focused button's or slider's object; nullptr when nothing has focus.
  SceneObject* focused() const { return focused_.get(); }
  /// The focus ring shows after a focus key and hides after a pointer press.
  bool visible() const { return visible_ && focused_; }

 private:
  struct Opener {
    Ref<SceneObject> object;
    bool open = false;
    std::uint64_t opened_at = 0;
    Ref<SceneObject> last_focus;  // what had focus the last time it was the top screen
  };
  struct Candidate {
    UiNode node;
    Opener* opener;
    ScrollView* view;  // the scroll view whose content holds it, if any
    bool shown;        // false: scrolled out of its view
  };
  void rebuild(Engine& engine);
  Opener* opener_of(SceneObject& o);
  void set_focus(const Candidate& c);
  /// `view_steps`: a scroll view steps under the focus for the same key.
  void move(const std::vector<Candidate>& candidates, glm::vec2 dir, bool view_steps);
  void reveal(const Candidate& c);

  std::vector<Opener> openers_;
  std::uint64_t stamp_ = ~std::uint64_t{0};
  Ref<SceneObject> focused_;
  UiRect focused_rect_;  // where it was last seen on screen
  Ref<ScrollView> focused_view_;
  std::uint64_t top_opened_at_ = ~std::uint64_t{0};
  std::uint64_t keys_frame_ = ~std::uint64_t{0};
  bool visible_ = true;
};

/// This run's focus (one keyboard, one focus; every new engine run starts afresh).
UiFocus& ui_focus();

/// Whether this frame's input holds a focus key, a pointer press, the wheel
/// or a shoulder button: headless runs skip the layout on every other frame.
bool focus_input_this_frame(const Input& in);

}  // namespace nl
