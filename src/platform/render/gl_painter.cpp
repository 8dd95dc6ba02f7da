#include "platform/render/gl_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/common.hpp>

namespace nl::gl {
namespace {

// Cells of 8 texels: finer ones cut away more clear pixels but cost more triangles (measured: 4 no better).
constexpr int kCoverCell = 8;
// A bilinear read reaches one texel beyond its own; two for safety.
constexpr int kCoverReach = 2;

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

// One program per mode rather than a branch on a uniform: the software
// driver runs every side of a branch for every pixel, so a plain rect paid
// for two texture reads it threw away.
const char* kPlainFragment = R"(#version 330 core
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

const char* kPictureFragment = R"(#version 330 core
in vec2 v_uv;
uniform vec4 u_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * u_color; }
)";

const char* kGlyphFragment = R"(#version 330 core
in vec2 v_uv;
uniform vec4 u_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = vec4(u_color.rgb, u_color.a * texture(u_tex, v_uv).r); }
)";

// Shapes: v_uv is the fragment's offset in pixels from the rect's centre, and
// the rounded box is a signed distance, so edges and corners come out smooth
// at any size without a texture.
const char* kShapeFragment = R"(#version 330 core
in vec2 v_uv;
uniform vec4 u_color;
uniform vec4 u_box;     // half width, half height, corner radius, shade
uniform vec4 u_shadow;  // soft edge, offset x, offset y, alpha
uniform float u_ring;
out vec4 o_color;
float box(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - h + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec2 h = u_box.xy;
  float d = box(v_uv, h, u_box.z);
  float body = clamp(0.5 - d, 0.0, 1.0);
  if (u_ring > 0.0) body *= clamp(d + u_ring + 0.5, 0.0, 1.0);
  float t = clamp(v_uv.y / max(h.y, 1.0), -1.0, 1.0);
  vec3 rgb = u_color.rgb * (1.0 - u_box.w * t);
  float a = body * u_color.a;
  float shadow = 0.0;
  if (u_shadow.x > 0.0) {
    float s = box(v_uv - u_shadow.yz, h, u_box.z);
    shadow = (1.0 - smoothstep(-u_shadow.x * 0.5, u_shadow.x, s)) * u_shadow.w * u_color.a;
  }
  float total = a + shadow * (1.0 - a);
  if (total <= 0.0) discard;
  o_color = vec4(rgb * a / total, total);
}
)";

}  // namespace

Painter::Painter()
    : programs_{{{kVertex, kPlainFragment}, {kVertex, kPictureFragment}, {kVertex, kGlyphFragment}}},
      shape_program_(kVertex, kShapeFragment),
      shape_color_(shape_program_.uniform("u_color")),
      shape_box_(shape_program_.uniform("u_box")),
      shape_shadow_(shape_program_.uniform("u_shadow")),
      shape_ring_(shape_program_.uniform("u_ring")) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glBindVertexArray(0);
  glGenSamplers(1, &magnified_);
  glSamplerParameteri(magnified_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(magnified_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(magnified_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(magnified_, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

Painter::~Painter() {
  glDeleteSamplers(1, &magnified_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void Painter::begin(glm::vec2 size) {
  size_ = size;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  shape_program_.use();
  glUniform2f(shape_program_.uniform("u_screen"), size.x, size.y);
  for (const Program& p : programs_) {
    p.use();
    glUniform2f(p.uniform("u_screen"), size.x, size.y);
    if (const GLint tex = p.uniform("u_tex"); tex >= 0) glUniform1i(tex, 0);
  }
  current_ = &programs_.back();
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void Painter::end() {
  if (clipping_) glDisable(GL_SCISSOR_TEST);
  clipping_ = false;
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void Painter::clip(const UiRect& r) {
  const bool whole = r.min.x <= 0 && r.min.y <= 0 && r.max.x >= size_.x && r.max.y >= size_.y;
  if (whole) {
    if (clipping_) glDisable(GL_SCISSOR_TEST);
    clipping_ = false;
    return;
  }
  if (!clipping_) glEnable(GL_SCISSOR_TEST);
  clipping_ = true;
  // GL counts rows from the bottom.
  const GLint x = static_cast<GLint>(std::floor(r.min.x));
  const GLint y = static_cast<GLint>(std::floor(size_.y - r.max.y));
  const GLsizei w = static_cast<GLsizei>(std::max(0.0f, std::ceil(r.max.x) - std::floor(r.min.x)));
  const GLsizei h = static_cast<GLsizei>(std::max(0.0f, std::ceil(r.max.y) - std::floor(r.min.y)));
  glScissor(x, y, w, h);
}

void Painter::use(const Program& p) {
  if (current_ == &p) return;
  p.use();
  current_ = &p;
}

void Painter::shape(const Shape& s) {
  const UiRect& r = s.rect;
  if (r.max.x <= r.min.x || r.max.y <= r.min.y || s.color.a <= 0) return;
  const glm::vec2 half = r.size() * 0.5f;
  const glm::vec2 centre = r.min + half;
  const float radius = std::clamp(s.radius, 0.0f, std::min(half.x, half.y));
  // The quad reaches as far as anything shows: the body's soft edge, and the
  // shadow's soft width around the rect where it falls (not all round).
  glm::vec2 lo = -half - 1.0f, hi = half + 1.0f;
  if (s.shadow > 0) {
    lo = glm::min(lo, -half + s.shadow_offset - s.shadow - 1.0f);
    hi = glm::max(hi, half + s.shadow_offset + s.shadow + 1.0f);
  }
  scratch_ = {{{centre.x + lo.x, centre.y + hi.y}, {lo.x, hi.y}}, {{centre.x + hi.x, centre.y + hi.y}, {hi.x, hi.y}},
              {{centre.x + hi.x, centre.y + lo.y}, {hi.x, lo.y}}, {{centre.x + lo.x, centre.y + hi.y}, {lo.x, hi.y}},
              {{centre.x + hi.x, centre.y + lo.y}, {hi.x, lo.y}}, {{centre.x + lo.x, centre.y + lo.y}, {lo.x, lo.y}}};
  use(shape_program_);
  glUniform4f(shape_color_, s.color.r, s.color.g, s.color.b, s.color.a);
  glUniform4f(shape_box_, half.x, half.y, radius, s.shade);
  glUniform4f(shape_shadow_, s.shadow, s.shadow_offset.x, s.shadow_offset.y, s.shadow_alpha);
  glUniform1f(shape_ring_, s.ring);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(UiVertex)), scratch_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch_.size()));
}

void Painter::triangles(const std::vector<UiVertex>& v, Color c, GLuint tex, int mode) {
  if (v.empty() || c.a <= 0) return;
  const Program& p = programs_[static_cast<std::size_t>(tex ? std::clamp(mode, kPlain, kGlyphs) : kPlain)];
  use(p);
  glUniform4f(p.uniform("u_color"), c.r, c.g, c.b, c.a);
  if (tex) glBindTexture(GL_TEXTURE_2D, tex);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
}

void Painter::quad(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, Color c, GLuint tex, int mode) {
  if (r.max.x <= r.min.x || r.max.y <= r.min.y) return;
  // Screen y runs down, picture v runs up.
  scratch_ = {{{r.min.x, r.max.y}, {uv0.x, uv0.y}}, {{r.max.x, r.max.y}, {uv1.x, uv0.y}},
              {{r.max.x, r.min.y}, {uv1.x, uv1.y}}, {{r.min.x, r.max.y}, {uv0.x, uv0.y}},
              {{r.max.x, r.min.y}, {uv1.x, uv1.y}}, {{r.min.x, r.min.y}, {uv0.x, uv1.y}}};
  triangles(scratch_, c, tex, mode);
}

const Painter::Cover& Painter::cover(GLuint tex) {
  auto it = covers_.find(tex);
  if (it != covers_.end()) return it->second;
  Cover c;
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &c.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &c.height);
  if (c.width > 0 && c.height > 0) {
    std::vector<unsigned char> px(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    c.rects = picture_cover(px.data(), c.width, c.height, kCoverCell, kCoverReach);
  }
  return covers_.emplace(tex, std::move(c)).first->second;
}

void Painter::picture(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, Color c, GLuint tex) {
  if (!tex || r.max.x <= r.min.x || r.max.y <= r.min.y || c.a <= 0) return quad(r, uv0, uv1, c, tex, kPicture);
  const Cover& cv = cover(tex);
  const glm::vec2 lo = glm::min(uv0, uv1), hi = glm::max(uv0, uv1);
  const glm::vec2 texels = (hi - lo) * glm::vec2(static_cast<float>(cv.width), static_cast<float>(cv.height));
  // Drawn smaller than it is, a picture reads its coarser levels, whose texels reach farther:
  // only a magnified (or 1:1) picture inside one repeat is cut to its cover.
  const bool cut = cv.width > 0 && lo.x >= 0 && lo.y >= 0 && hi.x <= 1 && hi.y <= 1 && texels.x > 0 && texels.y > 0 &&
                   r.size().x >= texels.x && r.size().y >= texels.y;
  if (!cut) return quad(r, uv0, uv1, c, tex, kPicture);
  long area = 0;
  for (const TexelRect& t : cv.rects) area += static_cast<long>(t.x1 - t.x0) * (t.y1 - t.y0);
  // Magnified, the picture reads only its first level whatever its mipmap filter: a sampler that
  // says so spares the software driver the level of detail of every pixel.
  glBindSampler(0, magnified_);
  if (area * 10 > static_cast<long>(cv.width) * cv.height * 9) {
    quad(r, uv0, uv1, c, tex, kPicture);
    glBindSampler(0, 0);
    return;
  }
  // The same mapping as the whole quad's: screen x from uv0.x to uv1.x, screen y (down) from uv0.y to uv1.y upwards.
  const auto at = [&](float u, float v) {
    return glm::vec2{r.min.x + (u - uv0.x) / (uv1.x - uv0.x) * r.size().x,
                     r.max.y - (v - uv0.y) / (uv1.y - uv0.y) * r.size().y};
  };
  scratch_.clear();
  for (const TexelRect& t : cv.rects) {
    const float u0 = std::max(lo.x, static_cast<float>(t.x0) / static_cast<float>(cv.width));
    const float u1 = std::min(hi.x, static_cast<float>(t.x1) / static_cast<float>(cv.width));
    const float v0 = std::max(lo.y, static_cast<float>(t.y0) / static_cast<float>(cv.height));
    const float v1 = std::min(hi.y, static_cast<float>(t.y1) / static_cast<float>(cv.height));
    if (u1 <= u0 || v1 <= v0) continue;
    const UiVertex a{at(u0, v0), {u0, v0}}, b{at(u1, v0), {u1, v0}}, d{at(u1, v1), {u1, v1}}, e{at(u0, v1), {u0, v1}};
    for (const UiVertex& v : {a, b, d, a, d, e}) scratch_.push_back(v);
  }
  triangles(scratch_, c, tex, kPicture);
  glBindSampler(0, 0);
}

void Painter::text(const Font* font, std::string_view s, float px, const UiRect& r, Color c) {
  if (!font || s.empty()) return;
  scratch_.clear();
  font->layout(s, px, r, scratch_);
  triangles(scratch_, c, font->texture(), kGlyphs);
}

void Painter::outline(const UiRect& r, float w, Color c) {
  rect({r.min, {r.max.x, r.min.y + w}}, c);
  rect({{r.min.x, r.max.y - w}, r.max}, c);
  rect({{r.min.x, r.min.y + w}, {r.min.x + w, r.max.y - w}}, c);
  rect({{r.max.x - w, r.min.y + w}, {r.max.x, r.max.y - w}}, c);
}

}  // namespace nl::gl
