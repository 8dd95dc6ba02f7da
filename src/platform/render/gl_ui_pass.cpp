/*
 * Paints the laid-out UI through one Painter, between its begin and end. Each node gives its
 * picture or panel, then its slider, then its text, so the later parts lie on top. The order of
 * the nodes matters: a pressed button's shift and the record of backdrops reach only the nodes
 * that come after. The focus ring and the overlay line are drawn last, over everything.
 */
#include "platform/render/gl_ui_pass.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/render/ui_theme.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/drive_controls.hpp"

namespace nl::gl {
namespace {

// A factor above 1 brightens, so each channel stops at 1 (0.8 * 1.5 gives 1, not 1.2); alpha is
// kept.
Color tint(Color c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }

UiRect moved(UiRect r, glm::vec2 by) { return {r.min + by, r.max + by}; }

// An object counts as inside itself; a null object is inside nothing.
bool inside(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Whether `o` is an on-screen driving pad held down now.
bool pad_held(const SceneObject& o) {
  // The nearest enabled DriveControls above the object decides; outer ones are not asked.
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (const auto* d = p->get_component<DriveControls>(); d && d->enabled()) return d->pad_pressed(o);
  return false;
}

// The nearest ancestor that draws a picture or a panel of its own.
const SceneObject* drawn_ancestor(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (const Image* img = p->get_component<Image>(); img && img->enabled()) return p;
  return nullptr;
}

}  // namespace

void UiPass::draw(Engine& engine, glm::vec2 size, glm::vec2 pointer, const SceneObject* focus,
                  TextureCache& textures, const Font* font, const std::string& overlay) {
  Painter& p = painter_;
  p.begin(size);

  // The held button counts only while the pointer is down.
  const Button* held = engine.input().pointer_held() ? Button::held() : nullptr;
  const SceneObject* pressed = nullptr;
  glm::vec2 sink{0, 0};
  UiRect ring;
  float ring_radius = 0;
  bool ringed = false;
  // Full-screen backdrops are drawn flat; what stands on one is a card of its own and casts a shadow.
  backdrops_.clear();
  for (const UiNode& n : layout_ui(engine, size)) {
    const SceneObject& o = *n.object;
    p.clip(n.clip);
    const float k = n.scale;
    // Nodes under a pressed button move with it. The button itself is met before `pressed` is set,
    // so its own shape is moved further down.
    const glm::vec2 shift = pressed && inside(&o, pressed) ? sink : glm::vec2{0, 0};
    const UiRect rect = moved(n.rect, shift);
    if (&o == focus) {
      ring = n.visible();
      ring_radius = theme::kCornerRadius * k;
      ringed = true;
    } else if (ringed && !inside(&o, focus) && n.visible().contains((ring.min + ring.max) * 0.5f)) {
      // A screen opened over the focus this frame: the focus moves to it on the next one.
      if (const Image* img = o.get_component<Image>(); img && img->enabled()) ringed = false;
    }
    const Button* button = o.get_component<Button>();
    const bool live = button && button->enabled();
    // A button looks pressed only while the pointer is still over it. The pad test is for objects
    // with no Button at all; a disabled Button gets neither look.
    const bool down =
        live ? button == held && button->interactable && n.visible().contains(pointer) : !button && pad_held(o);
    float light = down ? theme::kPressedShade : 1;
    if (live) {
      if (!button->interactable) light = theme::kDisabledShade;
      else if (down) light = theme::kPressedShade;
      else if (n.visible().contains(pointer)) light = theme::kHoverLight;
    }
    if (const Image* img = o.get_component<Image>(); img && img->enabled()) {
      const float fill = std::clamp(img->fill_amount, 0.0f, 1.0f);
      UiRect r = rect;
      r.max.x = r.min.x + r.size().x * fill;
      const Color c = tint(img->color, light);
      if (!img->sprite.empty()) {
        // The rectangle and the u range are cut by the same share, so the picture is cropped, not
        // squeezed: a fill of 0.25 on 200 pixels draws 50, with u from 0 to 0.25.
        p.picture(r, {0, 0}, {fill, 1}, c, textures.get(img->sprite).id);
      } else if (rect.min.x <= 0.5f && rect.min.y <= 0.5f && rect.max.x >= size.x - 0.5f &&
                 rect.max.y >= size.y - 0.5f) {
        // The test above uses the whole rect with half a pixel of slack, so a backdrop filled only
        // in part still counts as one.
        p.rect(r, c);
        backdrops_.push_back(&o);
      } else {
        Painter::Shape s;
        s.rect = r;
        s.color = c;
        s.radius = theme::kCornerRadius * k;
        s.shade = live ? theme::kButtonShade : theme::kPanelShade;
        const SceneObject* under = drawn_ancestor(o);
        // A panel lying on another panel gets no shadow unless it is a live button.
        const bool card = !under || std::find(backdrops_.begin(), backdrops_.end(), under) != backdrops_.end();
        if (live || card) {
          s.shadow = (down ? theme::kPressedShadowSoftness : theme::kShadowSoftness) * k;
          s.shadow_offset = {0, (down ? theme::kPressedShadowDrop : theme::kShadowDrop) * k};
          s.shadow_alpha = theme::kShadowAlpha;
        }
        if (down) {
          // The button and its label sink together.
          pressed = &o;
          sink = {0, theme::kPressedSink * k};
          s.rect = moved(r, sink);
        }
        p.shape(s);
      }
    }
    if (const Slider* sl = o.get_component<Slider>(); sl && sl->enabled()) {
      const float span = sl->max - sl->min;
      // Equal ends would divide by zero, so the slider then shows empty. A value of 30 between 20
      // and 60 gives 0.25.
      const float t = span != 0 ? std::clamp((sl->value - sl->min) / span, 0.0f, 1.0f) : 0.0f;
      // A quarter off the top and bottom leaves a bar of half the height: 20 pixels in a row of
      // 40, under a knob 36 across.
      const float inset = rect.size().y * 0.25f;
      const UiRect fill{{rect.min.x, rect.min.y + inset}, {rect.min.x + rect.size().x * t, rect.max.y - inset}};
      Painter::Shape bar;
      bar.rect = fill;
      bar.color = theme::kSliderFill;
      bar.radius = fill.size().y * 0.5f;
      bar.shade = theme::kPanelShade;
      p.shape(bar);
      const float hw = rect.size().y * 0.45f;
      // The knob is centred on the bar's end, so at either extreme it reaches hw past the track.
      const float x = fill.max.x;
      const float cy = (rect.min.y + rect.max.y) * 0.5f;
      Painter::Shape knob;
      knob.rect = {{x - hw, cy - hw}, {x + hw, cy + hw}};
      knob.color = theme::kSliderKnob;
      knob.radius = hw;
      knob.shade = theme::kButtonShade * 0.5f;
      knob.shadow = theme::kShadowSoftness * 0.5f * k;
      knob.shadow_offset = {0, theme::kShadowDrop * 0.5f * k};
      p.shape(knob);
    }
    if (const Text* txt = o.get_component<Text>(); txt && txt->enabled())
      p.text(font, txt->text, txt->font_size * k, rect, txt->color);
  }
  // The last node's clip would otherwise cut the ring and the overlay.
  p.clip({{0, 0}, size});
  if (ringed) {
    // Drawn over everything, so the focus shows even where a label overlaps it.
    const float t = std::max(2.0f, theme::kFocusRingWidth * ui_scale(size));
    const glm::vec2 m{t, t};
    Painter::Shape s;
    // The ring grows outward by its own width, and its radius by as much, so its inner edge
    // follows the focused corners.
    s.rect = {ring.min - m, ring.max + m};
    s.color = theme::kFocusRing;
    s.radius = ring_radius + t;
    s.ring = t;
    p.shape(s);
  }
  if (!overlay.empty() && font) {
    const float px = 18 * ui_scale(size);
    // The extra px of width leaves room beside the text.
    const float w = font->measure(overlay, px) + px;
    const UiRect box{{0, 0}, {w, px * 1.6f}};
    p.rect(box, {0, 0, 0, 0.6f});
    p.text(font, overlay, px, box, {1, 1, 0.3f, 1});
  }
  p.end();
}

}  // namespace nl::gl
