#include "platform/render/ui_focus.hpp"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/statics.hpp"
#include "platform/render/ui_pointer.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/drive_controls.hpp"

namespace nl {
namespace {

UiFocus g_focus;
const StaticReset g_reset([] { g_focus = UiFocus(); });

// A focused slider moves by a tenth of its range per press.
constexpr float kSliderSteps = 10;
// Sideways distance counts this much more than distance ahead: the nearest
// button in a direction is the one most nearly in line.
constexpr float kSidewaysWeight = 2;

bool focusable(const SceneObject& o) {
  if (const Button* b = o.get_component<Button>(); b && b->enabled() && b->interactable) return true;
  const Slider* s = o.get_component<Slider>();
  return s && s->enabled();
}

bool under_drive_controls(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (const auto* d = p->get_component<DriveControls>(); d && d->enabled()) return true;
  return false;
}

glm::vec2 centre(const UiRect& r) { return (r.min + r.max) * 0.5f; }

// A scroll view the pointer could reach somewhere in its own rect.
bool view_reachable(const std::vector<UiNode>& nodes, ScrollView& view) {
  for (const UiNode& n : nodes) {
    if (n.object != &view.object()) continue;
    for (SceneObject* o = ui_target_at(nodes, centre(n.visible())); o; o = o->parent())
      if (o == n.object) return true;
    return false;
  }
  return false;
}

bool is_canvas(const SceneObject& o) {
  return o.get_component<RectLayout>() && !(o.parent() && o.parent()->get_component<RectLayout>());
}

}  // namespace

UiFocus& ui_focus() { return g_focus; }

bool focus_input_this_frame(const Input& in) {
  for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Enter, Key::PadUp, Key::PadDown, Key::PadLeft,
                Key::PadRight, Key::PadA, Key::ShoulderLeft, Key::ShoulderRight})
    if (in.key_down(k)) return true;
  return in.pointer_down() || in.wheel() != 0;
}

void UiFocus::rebuild(Engine& engine) {
  stamp_ = engine.structure_stamp();
  std::vector<Opener> next;
  auto add = [&](SceneObject& o) {
    Opener* old = opener_of(o);
    next.push_back(old ? *old : Opener{Ref<SceneObject>(o)});
  };
  engine.for_each_object([&](SceneObject& o) {
    if (is_canvas(o))
      for (const auto& ch : o.children()) add(*ch);
    if (const Button* b = o.get_component<Button>(); b && b->focus_when_shown && !(o.parent() && is_canvas(*o.parent())))
      add(o);
  });
  openers_ = std::move(next);
}

UiFocus::Opener* UiFocus::opener_of(SceneObject& o) {
  for (Opener& op : openers_)
    if (op.object.get() == &o) return &op;
  return nullptr;
}

void UiFocus::observe(Engine& engine) {
  if (engine.structure_stamp() != stamp_) rebuild(engine);
  const std::uint64_t frame = engine.time().frame();
  for (Opener& op : openers_) {
    const SceneObject* o = op.object.get();
    const bool open = o && o->active_in_hierarchy();
    if (open && !op.open) {
      op.opened_at = frame;
      op.last_focus.reset();
    }
    op.open = open;
  }
}

void UiFocus::update(Engine& engine, glm::vec2 screen) {
  const Input& in = engine.input();
  const std::uint64_t frame = engine.time().frame();
  const bool act = frame != keys_frame_;
  keys_frame_ = frame;
  if (act && in.pointer_down()) visible_ = false;

  const std::vector<UiNode> nodes = layout_ui(engine, screen);
  std::size_t first = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (under_drive_controls(*nodes[i].object)) first = i + 1;

  // What the pointer could press, and the cards of a scroll view the pointer
  // could reach that are scrolled out of it, with the screen each belongs to.
  std::vector<Candidate> all;
  std::uint64_t top = 0;
  for (std::size_t i = first; i < nodes.size(); ++i) {
    const UiNode& n = nodes[i];
    if (!focusable(*n.object)) continue;
    const glm::vec2 c = centre(n.rect);
    ScrollView* view = scroll_view_of(n.object);
    if (view && &view->object() == n.object) view = nullptr;
    bool shown = n.visible().contains(c) && c.x >= 0 && c.y >= 0 && c.x < screen.x && c.y < screen.y &&
                 ui_target_at(nodes, c) == n.object;
    if (!shown) {
      if (!view || !view_reachable(nodes, *view)) continue;
    }
    Opener* op = nullptr;
    for (SceneObject* o = n.object; o && !op; o = o->parent()) {
      op = opener_of(*o);
      if (op && !op->open) op = nullptr;
    }
    if (!op) continue;
    all.push_back({n, op, view, shown});
    top = std::max(top, op->opened_at);
  }
  std::vector<Candidate> candidates;
  for (const Candidate& c : all)
    if (c.opener->opened_at == top) candidates.push_back(c);

  if (candidates.empty()) {
    focused_.reset();
    top_opened_at_ = ~std::uint64_t{0};
    return;
  }
  auto find = [&](const SceneObject* o) -> const Candidate* {
    for (const Candidate& c : candidates)
      if (o && c.node.object == o) return &c;
    return nullptr;
  };
  const bool sideways_key = act && (in.key_down(Key::Left) || in.key_down(Key::Right) ||
                                    in.key_down(Key::PadLeft) || in.key_down(Key::PadRight));
  const Candidate* now = nullptr;
  if (top != top_opened_at_) {
    // Another screen is on top: back to what it had, or its first button.
    for (const Candidate& c : candidates)
      if (!now) now = find(c.opener->last_focus.get());
    if (now && !now->shown) now = nullptr;
    for (const Candidate& c : candidates)
      if (!now && c.shown) now = &c;
    if (!now) now = &candidates.front();
  } else if ((now = find(focused_.get())) && !now->shown && !(sideways_key && now->view)) {
    // Scrolled out of its view (a drag, the wheel): the nearest card still in it.
    now = nullptr;
  }
  if (!now) {
    // The focused button went away: the one nearest to where it was.
    float best = std::numeric_limits<float>::infinity();
    for (const Candidate& c : candidates) {
      const float d = glm::length(centre(c.node.rect) - centre(focused_rect_));
      if (c.shown && d < best) {
        best = d;
        now = &c;
      }
    }
    if (!now) now = &candidates.front();
  }
  top_opened_at_ = top;
  set_focus(*now);

  if (act) {
    glm::vec2 dir{0, 0};
    if (in.key_down(Key::Up) || in.key_down(Key::PadUp)) dir = {0, -1};
    if (in.key_down(Key::Down) || in.key_down(Key::PadDown)) dir = {0, 1};
    if (in.key_down(Key::Left) || in.key_down(Key::PadLeft)) dir = {-1, 0};
    if (in.key_down(Key::Right) || in.key_down(Key::PadRight)) dir = {1, 0};
    const bool press = in.key_down(Key::Enter) || in.key_down(Key::PadA);
    if (dir != glm::vec2(0, 0) || press) {
      // The first key after a pointer press only shows where the focus is.
      if (!visible_) {
        visible_ = true;
      } else if (Slider* s = focused_->get_component<Slider>(); s && s->enabled() && dir.x != 0) {
        s->slide(s->value + dir.x * (s->max - s->min) / kSliderSteps);
      } else if (dir != glm::vec2(0, 0)) {
        move(candidates, dir, in.key_down(Key::Left) || in.key_down(Key::Right));
      } else if (Button* b = focused_->get_component<Button>()) {
        b->press();
      }
    }
  }
  for (const Candidate& c : all)
    if (c.node.object == focused_.get()) c.opener->last_focus = focused_;
}

void UiFocus::set_focus(const Candidate& c) {
  focused_ = Ref<SceneObject>(c.node.object);
  if (c.shown || !c.view) focused_rect_ = c.node.rect;
  focused_view_ = Ref<ScrollView>(c.view);
}

void UiFocus::move(const std::vector<Candidate>& candidates, glm::vec2 dir, bool view_steps) {
  const Candidate* best = nullptr;
  ScrollView* view = focused_view_.get();
  if (view && dir.y == 0) {
    // Along a scroll view's cards in their order (the view steps with the
    // same keys, so where the cards are is no guide); the list's ends are
    // where the focus stops.
    const Candidate* prev = nullptr;
    bool passed = false;
    for (const Candidate& c : candidates) {
      if (c.view != view) continue;
      if (c.node.object == focused_.get()) {
        passed = true;
        if (dir.x < 0) best = prev;
      } else if (passed && dir.x > 0) {
        best = &c;
        break;
      }
      prev = &c;
    }
    if (!best) return;
  }
  if (!best) {
    const glm::vec2 from = centre(focused_rect_);
    float best_score = std::numeric_limits<float>::infinity();
    for (const Candidate& c : candidates) {
      if (!c.shown) continue;
      const glm::vec2 d = centre(c.node.rect) - from;
      const float ahead = glm::dot(d, dir);
      if (ahead <= 0.5f) continue;
      const float sideways = std::abs(d.x * dir.y - d.y * dir.x);
      const float score = ahead + kSidewaysWeight * sideways;
      if (score < best_score) {
        best_score = score;
        best = &c;
      }
    }
  }
  if (!best) return;
  set_focus(*best);
  // The arrow keys step the view one card this frame as well, which brings
  // the next card in; the D-pad's moves scroll it in here.
  if (!view_steps) reveal(*best);
}

void UiFocus::reveal(const Candidate& c) {
  ScrollView* view = c.view;
  if (!view) return;
  const UiRect& r = c.node.rect;
  const UiRect& clip = c.node.clip;
  float dx = 0;  // screen pixels the content moves, + to the right
  if (r.max.x > clip.max.x) dx = clip.max.x - r.max.x;
  if (r.min.x + dx < clip.min.x) dx = clip.min.x - r.min.x;
  if (dx == 0) return;
  view->scroll_by(dx / (c.node.scale > 0 ? c.node.scale : 1));
  focused_rect_ = {r.min + glm::vec2(dx, 0), r.max + glm::vec2(dx, 0)};
}

}  // namespace nl
