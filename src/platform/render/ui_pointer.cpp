#include "platform/render/ui_pointer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/drive_controls.hpp"

namespace nl {
namespace {

template <class T>
bool has_enabled(const SceneObject& o) {
  const T* t = o.get_component<T>();
  return t && t->enabled();
}

const UiNode* node_of(const std::vector<UiNode>& nodes, const SceneObject* o) {
  for (const UiNode& n : nodes)
    if (n.object == o) return &n;
  return nullptr;
}

}  // namespace

bool takes_pointer(const SceneObject& o) {
  return has_enabled<Image>(o) || has_enabled<Button>(o) || has_enabled<Slider>(o) || has_enabled<ScrollView>(o);
}

SceneObject* ui_target_at(const std::vector<UiNode>& nodes, glm::vec2 p) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!it->visible().contains(p) || !takes_pointer(*it->object)) continue;
    for (SceneObject* o = it->object; o; o = o->parent())
      if (o->get_component<Button>() || o->get_component<Slider>()) return o;
    // An image with nothing to press still keeps the pointer from what is behind it.
    return it->object;
  }
  return nullptr;
}

ScrollView* scroll_view_of(SceneObject* o) {
  for (; o; o = o->parent())
    if (auto* v = o->get_component<ScrollView>(); v && v->enabled()) return v;
  return nullptr;
}

void UiPointer::drag_scroll(glm::vec2 p, const std::vector<UiNode>& nodes) {
  ScrollView* view = scroll_.get();
  if (!view || !view->is_active_and_enabled()) return;
  const UiNode* n = node_of(nodes, &view->object());
  const float scale = n && n->scale > 0 ? n->scale : 1;
  if (!scrolling_) {
    if (std::fabs(p.x - press_at_.x) <= kDragDeadZone * scale) return;
    // From here on the press is a drag: the card it began on is not pressed.
    scrolling_ = true;
    Button::cancel_held();
  }
  view->scroll_by((p.x - last_at_.x) / scale);
  last_at_ = p;
}

void UiPointer::update(Engine& engine, glm::vec2 screen) {
  const Input& in = engine.input();
  const bool wheel = in.wheel() != 0;
  Ref<SceneObject>& held_on = DriveControls::pointer_held_on();
  held_on.reset();
  if (!in.pointer_down() && !in.pointer_up() && !in.pointer_held() && !dragging_ && !scroll_ && !wheel) return;
  const std::vector<UiNode> nodes = layout_ui(engine, screen);
  const glm::vec2 p = in.pointer_position();
  // Looked up every frame it is held: sliding off a driving pad lets it go.
  if (in.pointer_held()) held_on = Ref<SceneObject>(ui_target_at(nodes, p));

  auto drag = [&] {
    Slider* s = dragging_.get();
    if (!s || !s->is_active_and_enabled()) return;
    const float w = drag_rect_.size().x;
    const float t = w > 0 ? std::clamp((p.x - drag_rect_.min.x) / w, 0.0f, 1.0f) : 0.0f;
    s->slide(s->min + t * (s->max - s->min));
  };

  if (wheel) {
    // Away from the player brings the earlier cards in, as on a page.
    if (ScrollView* view = scroll_view_of(ui_target_at(nodes, p))) {
      const int notches = std::max(1, static_cast<int>(std::lround(std::fabs(in.wheel()))));
      view->step(in.wheel() > 0 ? -notches : notches);
    }
  }

  if (in.pointer_down()) {
    SceneObject* target = ui_target_at(nodes, p);
    dragging_.reset();
    scroll_.reset();
    scrolling_ = false;
    if (target) {
      if (Slider* s = target->get_component<Slider>(); s && s->enabled()) {
        dragging_ = Ref<Slider>(s);
        if (const UiNode* n = node_of(nodes, target)) drag_rect_ = n->rect;
      } else if (ScrollView* view = scroll_view_of(target)) {
        scroll_ = Ref<ScrollView>(view);
        press_at_ = last_at_ = p;
      }
      engine.dispatch_pointer_down(*target);
    }
  }
  drag();
  if (scroll_) drag_scroll(p, nodes);
  if (in.pointer_up()) {
    SceneObject* target = ui_target_at(nodes, p);
    // Released elsewhere: the object under the pointer hears of it (a button
    // there forgets the press), the one pressed does not.
    if (target) engine.dispatch_pointer_up(*target);
    dragging_.reset();
    scroll_.reset();
    scrolling_ = false;
  }
}

}  // namespace nl
