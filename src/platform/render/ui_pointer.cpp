#include "platform/render/ui_pointer.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui.hpp"

namespace nl {
namespace {

template <class T>
bool has_enabled(const SceneObject& o) {
  const T* t = o.get_component<T>();
  return t && t->enabled();
}

bool takes_pointer(const SceneObject& o) {
  return has_enabled<Image>(o) || has_enabled<Button>(o) || has_enabled<Slider>(o);
}

}  // namespace

SceneObject* ui_target_at(const std::vector<UiNode>& nodes, glm::vec2 p) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!it->rect.contains(p) || !takes_pointer(*it->object)) continue;
    for (SceneObject* o = it->object; o; o = o->parent())
      if (o->get_component<Button>() || o->get_component<Slider>()) return o;
    // An image with nothing to press still keeps the pointer from what is behind it.
    return it->object;
  }
  return nullptr;
}

void UiPointer::update(Engine& engine, glm::vec2 screen) {
  const Input& in = engine.input();
  if (!in.pointer_down() && !in.pointer_up() && !dragging_) return;
  const std::vector<UiNode> nodes = layout_ui(engine, screen);
  const glm::vec2 p = in.pointer_position();

  auto drag = [&] {
    Slider* s = dragging_.get();
    if (!s || !s->is_active_and_enabled()) return;
    const float w = drag_rect_.size().x;
    const float t = w > 0 ? std::clamp((p.x - drag_rect_.min.x) / w, 0.0f, 1.0f) : 0.0f;
    s->slide(s->min + t * (s->max - s->min));
  };

  if (in.pointer_down()) {
    SceneObject* target = ui_target_at(nodes, p);
    dragging_.reset();
    if (target) {
      if (Slider* s = target->get_component<Slider>(); s && s->enabled()) {
        dragging_ = Ref<Slider>(s);
        for (const UiNode& n : nodes)
          if (n.object == target) drag_rect_ = n.rect;
      }
      engine.dispatch_pointer_down(*target);
    }
  }
  drag();
  if (in.pointer_up()) {
    SceneObject* target = ui_target_at(nodes, p);
    // Released elsewhere: the object under the pointer hears of it (a button
    // there forgets the press), the one pressed does not.
    if (target) engine.dispatch_pointer_up(*target);
    dragging_.reset();
  }
}

}  // namespace nl
