#include "platform/render/ui_layout.hpp"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/common.hpp>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui.hpp"

namespace nl {
namespace {

// Layout runs in canvas units with y up (how anchors and positions are
// authored); screen rects are made at the end.
struct Box {
  glm::vec2 min, max;
};

Box place(const RectLayout& r, const Box& parent) {
  const glm::vec2 psize = parent.max - parent.min;
  const glm::vec2 amin = parent.min + r.anchor_min * psize;
  const glm::vec2 amax = parent.min + r.anchor_max * psize;
  // `size` adds to the anchors' span (equal anchors: it is the size).
  const glm::vec2 size = (amax - amin) + r.size;
  const glm::vec2 anchor_ref = amin + (amax - amin) * r.pivot;
  const glm::vec2 pivot_pos = anchor_ref + r.anchored_position();
  Box b;
  b.min = pivot_pos - size * r.pivot;
  b.max = b.min + size;
  return b;
}

struct Walker {
  std::vector<UiNode>& out;
  float scale;
  float screen_h;
  UiRect screen;

  UiRect to_screen(const Box& b) const {
    UiRect r;
    r.min = {b.min.x * scale, screen_h - b.max.y * scale};
    r.max = {b.max.x * scale, screen_h - b.min.y * scale};
    return r;
  }

  void walk(SceneObject& o, const Box& parent, const UiRect& clip) {
    if (!o.active_self()) return;
    Box b = parent;
    if (const auto* r = o.get_component<RectLayout>()) b = place(*r, parent);
    const UiRect rect = to_screen(b);
    out.push_back({&o, rect, scale, clip});
    const ScrollView* view = o.get_component<ScrollView>();
    const UiRect inner = view && view->enabled() ? rect.clipped_to(clip) : clip;
    for (const auto& ch : o.children()) walk(*ch, b, inner);
  }
};

void lay_out_canvas(SceneObject& o, Walker& w, float default_scale) {
  // The canvas itself always covers the screen, whatever its own rect says,
  // in units of its scaler's choosing.
  const CanvasScaler* scaler = o.get_component<CanvasScaler>();
  w.scale = scaler && scaler->enabled() ? scaler->scale_for(w.screen.max) : default_scale;
  const Box canvas{{0, 0}, w.screen.max / w.scale};
  w.out.push_back({&o, w.to_screen(canvas), w.scale, w.screen});
  for (const auto& ch : o.children()) w.walk(*ch, canvas, w.screen);
}

// Every object with a RectLayout whose ancestors have none, active or not, in scene order.
void find_canvases(SceneObject& o, std::vector<SceneObject*>& out) {
  if (o.get_component<RectLayout>()) {
    out.push_back(&o);
    return;
  }
  for (const auto& ch : o.children()) find_canvases(*ch, out);
}

// The canvases of a tree change only with its structure, yet finding them
// walks the whole level (thousands of objects), several times a frame.
struct Canvases {
  const Engine* engine = nullptr;
  std::uint64_t stamp = 0;
  std::vector<std::pair<SceneObject*, const SceneObject*>> found;  // canvas, its root
};

const Canvases& canvases(const Engine& engine) {
  thread_local Canvases c;
  if (c.engine == &engine && c.stamp == engine.structure_stamp() && c.engine) return c;
  c.engine = &engine;
  c.stamp = engine.structure_stamp();
  c.found.clear();
  std::vector<SceneObject*> under;
  for (const auto& root : engine.roots()) {
    under.clear();
    find_canvases(*root, under);
    for (SceneObject* o : under) c.found.emplace_back(o, root.get());
  }
  return c;
}

}  // namespace

UiRect UiRect::clipped_to(const UiRect& o) const {
  UiRect r{glm::max(min, o.min), glm::min(max, o.max)};
  if (r.empty()) r.max = r.min;
  return r;
}

float ui_scale(glm::vec2 screen, glm::vec2 reference) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  return std::sqrt((screen.x / reference.x) * (screen.y / reference.y));
}

std::vector<UiNode> layout_ui(const Engine& engine, glm::vec2 screen, glm::vec2 reference) {
  std::vector<UiNode> out;
  const float scale = ui_scale(screen, reference);
  Walker w{out, scale, screen.y, UiRect{{0, 0}, screen}};
  // What outlives scene loads (the ad service's loading overlay) stays on top
  // of each new scene's screens.
  const Canvases& all = canvases(engine);
  for (bool kept : {false, true})
    for (const auto& [canvas, root] : all.found)
      if (root->keep_across_loads == kept && canvas->active_in_hierarchy()) lay_out_canvas(*canvas, w, scale);
  return out;
}

}  // namespace nl
