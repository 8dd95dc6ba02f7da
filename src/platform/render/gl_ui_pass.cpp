#include "platform/render/gl_ui_pass.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui.hpp"

namespace nl::gl {
namespace {

Color tint(Color c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }

}  // namespace

void UiPass::draw(Engine& engine, glm::vec2 size, glm::vec2 pointer, const SceneObject* focus,
                  TextureCache& textures, const Font* font, const std::string& overlay) {
  Painter& p = painter_;
  p.begin(size);

  const bool held = engine.input().pointer_held();
  UiRect ring;
  bool ringed = false;
  for (const UiNode& n : layout_ui(engine, size)) {
    const SceneObject& o = *n.object;
    p.clip(n.clip);
    if (&o == focus) {
      ring = n.visible();
      ringed = true;
    }
    const Button* button = o.get_component<Button>();
    float highlight = 1;
    if (button && button->enabled()) {
      if (!button->interactable) highlight = 0.6f;
      else if (n.visible().contains(pointer)) highlight = held ? 0.8f : 1.15f;
    }
    if (const Image* img = o.get_component<Image>(); img && img->enabled()) {
      const float fill = std::clamp(img->fill_amount, 0.0f, 1.0f);
      UiRect r = n.rect;
      r.max.x = r.min.x + r.size().x * fill;
      const Texture* tex = img->sprite.empty() ? nullptr : &textures.get(img->sprite);
      p.picture(r, {0, 0}, {fill, 1}, tint(img->color, highlight), tex ? tex->id : 0);
    }
    if (const Slider* s = o.get_component<Slider>(); s && s->enabled()) {
      const float span = s->max - s->min;
      const float t = span != 0 ? std::clamp((s->value - s->min) / span, 0.0f, 1.0f) : 0.0f;
      const float inset = n.rect.size().y * 0.25f;
      UiRect fill{{n.rect.min.x, n.rect.min.y + inset}, {n.rect.min.x + n.rect.size().x * t, n.rect.max.y - inset}};
      p.rect(fill, {0.95f, 0.7f, 0.1f, 1});
      const float hw = n.rect.size().y * 0.35f;
      const float x = fill.max.x;
      p.rect({{x - hw, n.rect.min.y}, {x + hw, n.rect.max.y}}, {1, 1, 1, 1});
    }
    if (const Text* txt = o.get_component<Text>(); txt && txt->enabled())
      p.text(font, txt->text, txt->font_size * n.scale, n.rect, txt->color);
  }
  p.clip({{0, 0}, size});
  if (ringed) {
    // Drawn over everything, so the focus shows even where a label overlaps it.
    const float t = std::max(2.0f, 4 * ui_scale(size));
    const glm::vec2 m{t, t};
    const Color c{1, 0.85f, 0.2f, 1};
    const UiRect outer{ring.min - m, ring.max + m};
    p.rect({outer.min, {outer.max.x, ring.min.y}}, c);
    p.rect({{outer.min.x, ring.max.y}, outer.max}, c);
    p.rect({{outer.min.x, ring.min.y}, {ring.min.x, ring.max.y}}, c);
    p.rect({{ring.max.x, ring.min.y}, {outer.max.x, ring.max.y}}, c);
  }
  if (!overlay.empty() && font) {
    const float px = 18 * ui_scale(size);
    const float w = font->measure(overlay, px) + px;
    const UiRect box{{0, 0}, {w, px * 1.6f}};
    p.rect(box, {0, 0, 0, 0.6f});
    p.text(font, overlay, px, box, {1, 1, 0.3f, 1});
  }
  p.end();
}

}  // namespace nl::gl
