#pragma once
// The pointer on the UI: a click reaches the button under it, a drag moves
// the slider it started on. Hit-tests the same rects the renderer draws.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/handle.hpp"
#include "platform/render/ui_layout.hpp"

namespace nl {

class Engine;
class SceneObject;
class Slider;

/// The object that takes the pointer at `p`: the topmost drawn image, button
/// or slider under it, handed up to the nearest object (itself or a parent)
/// with a Button or Slider. Labels let the pointer through. nullptr: none.
SceneObject* ui_target_at(const std::vector<UiNode>& nodes, glm::vec2 p);

class UiPointer {
 public:
  /// Runs after a frame, with the pointer state that frame's input step saw,
  /// on a screen of `screen` (the pointer's own units). A pointer down
  /// reaches the object under it; the pointer up reaches it again only when
  /// released over it (a button then presses at the next frame's UI step).
  void update(Engine& engine, glm::vec2 screen);

 private:
  Ref<Slider> dragging_;
  UiRect drag_rect_;
};

}  // namespace nl
