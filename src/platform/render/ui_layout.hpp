#pragma once
// Where every UI rect sits on the screen. A canvas is an object with a
// RectLayout whose parent has none; it fills the screen, and its contents are
// laid out in reference units scaled to the screen as its CanvasScaler says
// (without one, by ui_scale).
#include <vector>

#include <glm/vec2.hpp>

namespace nl {

class Engine;
class SceneObject;

/// A rect in screen pixels, origin top left, y down.
struct UiRect {
  glm::vec2 min{0, 0};
  glm::vec2 max{0, 0};
  glm::vec2 size() const { return max - min; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
  /// The part of this rect inside `o` (empty when they do not meet).
  UiRect clipped_to(const UiRect& o) const;
};

struct UiNode {
  SceneObject* object = nullptr;
  UiRect rect;
  /// Screen pixels per reference unit (font sizes scale by it too).
  float scale = 1;
  /// Where the object can be seen: a scroll view shows its content only
  /// inside its own rect. The screen for everything else.
  UiRect clip;
  /// What of the object is drawn and can be pressed.
  UiRect visible() const { return rect.clipped_to(clip); }
};

/// The reference resolution the menus and level screens are authored for.
inline constexpr glm::vec2 kUiReference{1280, 720};

/// Screen pixels per reference unit: the geometric mean of the width and
/// height ratios, so a wider or taller window keeps both axes in proportion.
float ui_scale(glm::vec2 screen, glm::vec2 reference = kUiReference);

/// Every object under a canvas that is active in the hierarchy, in draw order
/// (scene order, parents before children; objects kept across scene loads
/// after the rest). An object without a RectLayout
/// inside a canvas takes its parent's rect.
std::vector<UiNode> layout_ui(const Engine& engine, glm::vec2 screen, glm::vec2 reference = kUiReference);

}  // namespace nl
