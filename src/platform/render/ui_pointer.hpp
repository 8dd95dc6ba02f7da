#pragma once
// The pointer on the UI: a click reaches the button under it, a drag moves
// the slider it started on or the scroll view it started in, the wheel
// scrolls the view under it. Hit-tests the same rects the renderer draws.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/handle.hpp"
#include "platform/render/ui_layout.hpp"

namespace nl {

class Engine;
class SceneObject;
class Slider;
class ScrollView;

/// Whether a press on the object stops there (an image, button, slider or
/// scroll view) rather than passing to what is behind it (a label).
bool takes_pointer(const SceneObject& o);

/// The object that takes the pointer at `p`: the topmost drawn image, button,
/// slider or scroll view under it (where it is seen: a scroll view's content
/// only inside the view), handed up to the nearest object (itself or a
/// parent) with a Button or Slider. Labels let the pointer through.
/// nullptr: none.
SceneObject* ui_target_at(const std::vector<UiNode>& nodes, glm::vec2 p);

/// The enabled scroll view on `o` or the nearest parent that has one.
ScrollView* scroll_view_of(SceneObject* o);

class UiPointer {
 public:
  /// A press that moves further than this (canvas units) along a scroll view
  /// drags it instead of pressing what it started on.
  static constexpr float kDragDeadZone = 12;

  /// Runs at the input step, once the frame's pointer state is in, on the UI
  /// as last drawn on a screen of `screen` (the pointer's own units). A
  /// pointer down reaches the object under it; the pointer up reaches it
  /// again only when released over it (a button then presses at this
  /// frame's UI step).
  void update(Engine& engine, glm::vec2 screen);

 private:
  void drag_scroll(glm::vec2 p, const std::vector<UiNode>& nodes);
  Ref<Slider> dragging_;
  UiRect drag_rect_;
  Ref<ScrollView> scroll_;  // the view the held press started in
  glm::vec2 press_at_{0, 0}, last_at_{0, 0};
  bool scrolling_ = false;  // past the dead zone: a drag, not a press
};

}  // namespace nl
