#include "app/autopilot_hands.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/ads/ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/ad_layout.hpp"
#include "platform/render/screen.hpp"
#include "platform/render/screen_input.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/render/ui_pointer.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/drive_bindings.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::app {
namespace {

class DirectHands final : public Hands {
 public:
  bool press(SceneObject& o) override {
    Button* b = o.get_component<Button>();
    if (!b || !o.active_in_hierarchy() || !b->interactable) return false;
    b->press();
    return true;
  }
  void drive(VehicleController& v, const Pedals& p) override { apply_pedals(v, p); }
};

// A share of a frame's key presses, kept as a running sum: held on the
// frames that bring the sum to a whole press, so a key gives any average.
struct Pulse {
  float sum = 0;
  bool next(float share) {
    sum += std::clamp(share, 0.0f, 1.0f);
    if (sum < 1) return false;
    sum -= 1;
    return true;
  }
};

class ScreenHands final : public Hands {
 public:
  ScreenHands(Engine& e, Screen& s) : e_(e), s_(s) {}

  bool press(SceneObject& o) override {
    if (drag_) return false;
    const std::optional<UiRect> r = seen(o);
    if (!r) return false;
    const glm::vec2 c = (r->min + r->max) * 0.5f;
    const auto hit = pointer_hit(e_, c, s_.size());
    if (!hit || *hit != o.path()) return false;
    s_.pointer_down(c);
    s_.pointer_up(c);
    return true;
  }

  void drive(VehicleController& v, const Pedals& p) override {
    hold(DriveAction::Gas, p.throttle > 0.5f);
    hold(DriveAction::Brake, brake_.next(p.brake));
    // The wheels turn toward full lock while a key is held and back while
    // none is: hold one while they are short of where the pilot wants them,
    // as a player watching the car's nose would.
    const float lock = v.steer_lock();
    const float now = lock > 0 ? v.steer_angle / lock : 0;
    int dir = 0;
    if (p.steer > now) dir = p.steer > 0 ? 1 : 0;
    if (p.steer < now) dir = p.steer < 0 ? -1 : 0;
    hold(DriveAction::SteerRight, dir > 0);
    hold(DriveAction::SteerLeft, dir < 0);
    hold(DriveAction::Nitro, p.boost > 1.0f);
    hold(DriveAction::Handbrake, p.handbrake > 0.5f);
  }

  void let_go() override {
    for (Key k : bound_)
      if (k != Key::Count) hold(k, false);
  }

  void tend() override {
    ++frame_;
    if (drag_) {
      Drag& d = *drag_;
      if (++d.step <= kDragFrames) {
        s_.pointer_move(d.from + (d.to - d.from) * (static_cast<float>(d.step) / kDragFrames));
      } else {
        s_.pointer_up(d.to);
        drag_.reset();
      }
      return;
    }
    // A full-screen ad: its close button once it is there, as a player would.
    const FullscreenOnScreen f = layout_ads(s_.size()).fullscreen;
    if (f.kind != FullscreenOnScreen::Kind::None && f.closable && frame_ >= next_ad_click_) {
      const glm::vec2 c = (f.corner.min + f.corner.max) * 0.5f;
      s_.pointer_down(c);
      s_.pointer_up(c);
      next_ad_click_ = frame_ + kRetryFrames;
    }
  }

  bool bring_into_view(SceneObject& card) override {
    if (drag_) return false;
    ScrollView* view = scroll_view_of(card.parent());
    if (!view) return true;
    const std::vector<UiNode> nodes = layout_ui(e_, s_.size());
    const UiNode* c = node_of(nodes, &card);
    const UiNode* v = node_of(nodes, &view->object());
    if (!c || !v) return false;
    const UiRect shown = c->visible();
    if (!shown.empty() && std::fabs(shown.size().x - c->rect.size().x) < 1) return true;
    // One card's width at a time, from the middle of the view toward the card.
    if (!ads::fullscreen().empty()) return false;
    const glm::vec2 mid = (v->rect.min + v->rect.max) * 0.5f;
    const float card_mid = (c->rect.min.x + c->rect.max.x) * 0.5f;
    const float dx = std::min(c->rect.size().x * 1.1f, v->rect.size().x * 0.4f) * (card_mid < mid.x ? 1.0f : -1.0f);
    drag_ = Drag{mid, mid + glm::vec2(dx, 0), 0};
    s_.pointer_down(mid);
    return false;
  }

 private:
  static constexpr int kDragFrames = 12;
  static constexpr std::uint64_t kRetryFrames = 30;
  struct Drag {
    glm::vec2 from, to;
    int step;
  };

  static const UiNode* node_of(const std::vector<UiNode>& nodes, const SceneObject* o) {
    for (const UiNode& n : nodes)
      if (n.object == o) return &n;
    return nullptr;
  }
  std::optional<UiRect> seen(const SceneObject& o) const {
    const std::vector<UiNode> nodes = layout_ui(e_, s_.size());
    const UiNode* n = node_of(nodes, &o);
    if (!n) return std::nullopt;
    const UiRect r = n->visible().clipped_to({{0, 0}, s_.size()});
    if (r.empty()) return std::nullopt;
    return r;
  }
  // The player's own keys: the first the bindings give the action, else its
  // first pad button (an action on axes alone is not pressed).
  void hold(DriveAction a, bool down) {
    const DriveBindings& b = DriveBindings::current();
    const std::size_t i = static_cast<std::size_t>(a);
    std::optional<Key> k;
    if (!b.keys[i].empty()) k = b.keys[i].front();
    for (const PadControl& c : b.pad[i])
      if (!k && c.button) k = c.button;
    if (!k) return;
    bound_[i] = *k;
    hold(*k, down);
  }
  void hold(Key k, bool down) {
    bool& was = held_[static_cast<std::size_t>(k)];
    if (was == down) return;
    was = down;
    s_.key(k, down);
  }

  Engine& e_;
  Screen& s_;
  std::optional<Drag> drag_;
  std::uint64_t frame_ = 0, next_ad_click_ = 0;
  Pulse brake_;
  bool held_[static_cast<std::size_t>(Key::Count)] = {};
  std::array<Key, kDriveActions> bound_ = [] {
    std::array<Key, kDriveActions> a;
    a.fill(Key::Count);
    return a;
  }();
};

}  // namespace

std::unique_ptr<Hands> direct_hands() { return std::make_unique<DirectHands>(); }

std::unique_ptr<Hands> screen_hands(Engine& engine, Screen& screen) {
  return std::make_unique<ScreenHands>(engine, screen);
}

}  // namespace nl::app
