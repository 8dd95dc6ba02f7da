/*
 * Draws text in a red box centred near the bottom edge, one px above it. At scale 1 the box is 40
 * pixels high, with 20 either side of the text unless the framebuffer is narrower.
 */
#include "platform/render/gl_notice_pass.hpp"

#include <algorithm>

namespace nl::gl {

void draw_notice(Painter& painter, glm::vec2 size, const Font* font, std::string_view text) {
  if (text.empty() || !font) return;
  const float px = 20 * ui_scale(size);
  const float w = std::min(size.x, font->measure(text, px) + 2 * px);
  const float h = px * 2;
  const float x = (size.x - w) / 2;
  const UiRect box{{x, size.y - h - px}, {x + w, size.y - px}};
  painter.begin(size);
  painter.rect(box, {0.55f, 0.05f, 0.05f, 0.9f});
  painter.outline(box, std::max(1.0f, px / 10), {1, 1, 1, 0.8f});
  painter.text(font, text, px, box, {1, 1, 1, 1});
  painter.end();
}

}  // namespace nl::gl
