/*
 * Lays out the ads and then the UI for one window size and collects a line of text for each fault
 * found. With a full-screen ad up, its close button is tried and the UI is left alone. Otherwise
 * the nodes are walked in layout order, starting at the last one that covers the window, and
 * controls are tried with pointer_hit, as the ad's button is. Labels are measured on the same
 * walk, whether or not their object is a control.
 */
#include "platform/render/layout_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "platform/engine/engine.hpp"
#include "platform/render/ad_layout.hpp"
#include "platform/render/gl_font.hpp"
#include "platform/render/screen_input.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/render/ui_pointer.hpp"
#include "platform/ui/ui.hpp"

namespace nl {
namespace {

// Layout sums of floats: half a pixel is nothing a player sees.
constexpr float kSlack = 0.5f;

// Half a pixel past an edge still passes: in a window 1080 high, a bottom at 1080.4 is inside and
// one at 1080.6 is not.
bool inside(const UiRect& r, glm::vec2 screen) {
  return r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= screen.x + kSlack && r.max.y <= screen.y + kSlack;
}

// Position and size, not two corners: from (10, 20) to (110, 50) reads [10.0, 20.0, 100.0, 30.0].
std::string show(const UiRect& r) {
  return fmt::format("[{:.1f}, {:.1f}, {:.1f}, {:.1f}]", r.min.x, r.min.y, r.size().x, r.size().y);
}

template <class T>
bool has_enabled(const SceneObject& o) {
  const T* t = o.get_component<T>();
  return t && t->enabled();
}

// The character after the root must be a slash, so that Menu/List holds Menu/List/Row but not
// Menu/List2.
bool is_within(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

void check_ads(const AdsOnScreen& ads, glm::vec2 screen, std::vector<std::string>& out) {
  for (const BannerOnScreen& b : ads.banners)
    if (!inside(b.rect, screen)) out.push_back(fmt::format("banner {}: outside the window at {}", b.unit, show(b.rect)));
  const FullscreenOnScreen& f = ads.fullscreen;
  if (f.kind == FullscreenOnScreen::Kind::None || !f.closable) return;
  if (!inside(f.corner, screen)) out.push_back(fmt::format("full-screen ad's close button: outside the window at {}", show(f.corner)));
}

}  // namespace

std::vector<std::string> layout_faults(const Engine& engine, glm::vec2 screen, const gl::Font* font) {
  std::vector<std::string> out;
  const AdsOnScreen ads = layout_ads(screen);
  check_ads(ads, screen, out);
  const FullscreenOnScreen& f = ads.fullscreen;
  if (f.kind != FullscreenOnScreen::Kind::None) {
    if (f.closable) {
      const auto hit = pointer_hit(engine, (f.corner.min + f.corner.max) * 0.5f, screen);
      if (!hit || !hit->ends_with(":close")) out.push_back("full-screen ad's close button: a press there misses it");
    }
    return out;
  }
  const UiRect window{{0, 0}, screen};
  const std::vector<UiNode> nodes = layout_ui(engine, screen);
  // A screen or dialog that covers the whole window hides what is beneath it:
  // the player is on that screen, and only it is checked.
  std::size_t top = 0;
  // The last match wins; with none, top stays 0 and the whole list is checked.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const UiRect v = nodes[i].visible();
    if (takes_pointer(*nodes[i].object) && v.min.x <= kSlack && v.min.y <= kSlack && v.max.x >= screen.x - kSlack &&
        v.max.y >= screen.y - kSlack)
      top = i;
  }
  for (std::size_t i = top; i < nodes.size(); ++i) {
    const UiNode& n = nodes[i];
    const SceneObject& o = *n.object;
    const std::string path = o.path();
    const bool scrolled = n.clip.min != window.min || n.clip.max != window.max;
    const UiRect seen = n.visible();
    if (scrolled && seen.empty()) continue;  // out of the view's sight: a scroll brings it
    const bool control = has_enabled<Button>(o) || has_enabled<Slider>(o) || has_enabled<ScrollView>(o);
    if (control) {
      if (seen.empty()) {
        out.push_back(fmt::format("{}: a control of no size at {}", path, show(n.rect)));
      } else if (!inside(scrolled ? seen : n.rect, screen)) {
        out.push_back(fmt::format("{}: outside the {}x{} window at {}", path, screen.x, screen.y, show(n.rect)));
      } else {
        // A half scrolled control is aimed at where it shows, since the middle of its whole rect
        // may be out of sight.
        const auto hit = pointer_hit(engine, (seen.min + seen.max) * 0.5f, screen);
        // A press that lands on something inside a scroll view still reaches the view; a button or
        // slider must be hit itself.
        const bool reached = hit && (has_enabled<ScrollView>(o) ? is_within(*hit, path) : *hit == path);
        if (!reached) out.push_back(fmt::format("{}: covered by {}", path, hit ? *hit : std::string("nothing")));
      }
    }
    const Text* text = o.get_component<Text>();
    if (!font || !text || !text->enabled() || text->text.empty()) continue;
    // The size follows the node's scale, as its rect does: size 20 at scale 1.5 is measured at 30
    // px.
    const float px = text->font_size * n.scale;
    const float width = font->measure(text->text, px);
    const auto lines = 1 + std::count(text->text.begin(), text->text.end(), '\n');
    const float height = font->line_height(px) * static_cast<float>(lines);
    const glm::vec2 room = n.rect.size();
    if (width > room.x + kSlack || height > room.y + kSlack)
      out.push_back(fmt::format("{}: \"{}\" is {:.0f}x{:.0f} px at size {}, its rect {:.0f}x{:.0f}", path, text->text,
                                width, height, text->font_size, room.x, room.y));
  }
  return out;
}

}  // namespace nl
