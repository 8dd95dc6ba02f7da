#include "platform/render/gl_ui_pass.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui.hpp"

namespace nl::gl {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
uniform vec2 u_screen;
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Mode 0: plain colour; 1: picture times colour; 2: glyph coverage times colour.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
uniform vec4 u_color;
uniform int u_mode;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
  if (u_mode == 1) o_color = texture(u_tex, v_uv) * u_color;
  else if (u_mode == 2) o_color = vec4(u_color.rgb, u_color.a * texture(u_tex, v_uv).r);
  else o_color = u_color;
}
)";

Color tint(Color c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }

}  // namespace

UiPass::UiPass() : program_(kVertex, kFragment) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glBindVertexArray(0);
}

UiPass::~UiPass() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void UiPass::triangles(const std::vector<UiVertex>& v, Color c, GLuint tex, int mode) {
  if (v.empty() || c.a <= 0) return;
  glUniform4f(program_.uniform("u_color"), c.r, c.g, c.b, c.a);
  glUniform1i(program_.uniform("u_mode"), tex ? mode : 0);
  if (tex) glBindTexture(GL_TEXTURE_2D, tex);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
}

void UiPass::quad(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, Color c, GLuint tex, int mode) {
  if (r.max.x <= r.min.x || r.max.y <= r.min.y) return;
  // Screen y runs down, picture v runs up.
  const std::vector<UiVertex> v = {{{r.min.x, r.max.y}, {uv0.x, uv0.y}}, {{r.max.x, r.max.y}, {uv1.x, uv0.y}},
                                   {{r.max.x, r.min.y}, {uv1.x, uv1.y}}, {{r.min.x, r.max.y}, {uv0.x, uv0.y}},
                                   {{r.max.x, r.min.y}, {uv1.x, uv1.y}}, {{r.min.x, r.min.y}, {uv0.x, uv1.y}}};
  triangles(v, c, tex, mode);
}

void UiPass::draw(Engine& engine, glm::vec2 size, glm::vec2 pointer, TextureCache& textures, const Font* font,
                  const std::string& overlay) {
  screen_ = size;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  glUniform2f(program_.uniform("u_screen"), size.x, size.y);
  glUniform1i(program_.uniform("u_tex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  const bool held = engine.input().pointer_held();
  std::vector<UiVertex> glyphs;
  for (const UiNode& n : layout_ui(engine, size)) {
    const SceneObject& o = *n.object;
    const Button* button = o.get_component<Button>();
    float highlight = 1;
    if (button && button->enabled()) {
      if (!button->interactable) highlight = 0.6f;
      else if (n.rect.contains(pointer)) highlight = held ? 0.8f : 1.15f;
    }
    if (const Image* img = o.get_component<Image>(); img && img->enabled()) {
      const float fill = std::clamp(img->fill_amount, 0.0f, 1.0f);
      UiRect r = n.rect;
      r.max.x = r.min.x + r.size().x * fill;
      const Texture* tex = img->sprite.empty() ? nullptr : &textures.get(img->sprite);
      quad(r, {0, 0}, {fill, 1}, tint(img->color, highlight), tex ? tex->id : 0, 1);
    }
    if (const Slider* s = o.get_component<Slider>(); s && s->enabled()) {
      const float span = s->max - s->min;
      const float t = span != 0 ? std::clamp((s->value - s->min) / span, 0.0f, 1.0f) : 0.0f;
      const float inset = n.rect.size().y * 0.25f;
      UiRect fill{{n.rect.min.x, n.rect.min.y + inset}, {n.rect.min.x + n.rect.size().x * t, n.rect.max.y - inset}};
      quad(fill, {0, 0}, {1, 1}, {0.95f, 0.7f, 0.1f, 1}, 0, 0);
      const float hw = n.rect.size().y * 0.35f;
      const float x = fill.max.x;
      quad({{x - hw, n.rect.min.y}, {x + hw, n.rect.max.y}}, {0, 0}, {1, 1}, {1, 1, 1, 1}, 0, 0);
    }
    if (const Text* txt = o.get_component<Text>(); txt && txt->enabled() && font && !txt->text.empty()) {
      glyphs.clear();
      font->layout(txt->text, txt->font_size * n.scale, n.rect, glyphs);
      triangles(glyphs, txt->color, font->texture(), 2);
    }
  }
  if (!overlay.empty() && font) {
    const float px = 18 * ui_scale(size);
    const float w = font->measure(overlay, px) + px;
    const UiRect box{{0, 0}, {w, px * 1.6f}};
    quad(box, {0, 0}, {1, 1}, {0, 0, 0, 0.6f}, 0, 0);
    glyphs.clear();
    font->layout(overlay, px, box, glyphs);
    triangles(glyphs, {1, 1, 0.3f, 1}, font->texture(), 2);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace nl::gl
