// The level list's scroll view: card-by-card steps from the keys and the
// gamepad here; the pointer's drag and the wheel come from the UI pointer,
// which knows where the view is on the screen.
#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace nl {

bool ScrollView::grid(float& first_card_x, float& spacing, float& width) const {
  if (!content || content->child_count() == 0) return false;
  const RectLayout* first = content->child(0)->get_component<RectLayout>();
  if (!first) return false;
  first_card_x = first->anchored_position().x;
  width = first->size.x;
  spacing = width;
  if (content->child_count() > 1)
    if (const RectLayout* second = content->child(1)->get_component<RectLayout>())
      spacing = second->anchored_position().x - first_card_x;
  return spacing > 0;
}

float ScrollView::content_x() const { return content ? content->transform.local_position.x : 0; }

void ScrollView::set_content_x(float x) {
  if (content) content->transform.local_position.x = x;
}

// Cards and content are centred on their anchors (the level list's layout):
// the first card's place is half a gap in from the view's left edge.
float ScrollView::first_x() const {
  float card = 0, spacing = 0, width = 0;
  const RectLayout* view = get_component<RectLayout>();
  if (!view || !grid(card, spacing, width)) return content_x();
  const float place = -view->size.x / 2 + (spacing - width) / 2 + width / 2;
  return place - card;
}

float ScrollView::last_x() const {
  float card = 0, spacing = 0, width = 0;
  if (!grid(card, spacing, width)) return content_x();
  const RectLayout* last = content->child(content->child_count() - 1)->get_component<RectLayout>();
  const float span = last ? last->anchored_position().x - card : 0;
  return first_x() - std::max(0.0f, span);
}

void ScrollView::scroll_by(float units) {
  if (!content) return;
  set_content_x(std::clamp(content_x() + units, last_x(), first_x()));
}

void ScrollView::step(int cards) {
  float card = 0, spacing = 0, width = 0;
  if (cards == 0 || !grid(card, spacing, width)) return;
  // From the card nearest the first place, so a step after a drag lands on the grid.
  const float at = std::round((first_x() - content_x()) / spacing);
  const float target = first_x() - (at + static_cast<float>(cards)) * spacing;
  set_content_x(std::clamp(target, last_x(), first_x()));
}

void ScrollView::on_frame() {
  const Input& in = engine().input();
  const int right = (in.key_down(Key::Right) ? 1 : 0) + (in.key_down(Key::ShoulderRight) ? 1 : 0);
  const int left = (in.key_down(Key::Left) ? 1 : 0) + (in.key_down(Key::ShoulderLeft) ? 1 : 0);
  if (right != left) step(right - left);
}

NL_REGISTER_TYPE(ScrollView) {
  t.field("content", &ScrollView::content)
      .op("scroll_by", &ScrollView::scroll_by)
      .op("step", &ScrollView::step);
}

}  // namespace nl
