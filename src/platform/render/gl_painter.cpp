/*
 * Collects a screen's shapes, pictures and text as triangles and draws them in as few GL calls as
 * painting order allows. Between begin() and end(), each drawing method fills pending_ and calls
 * add(), which files the vertices under a run with the same program, texture, sampler and clip.
 * end() joins the runs into one upload and draws them in order, changing GL state only where
 * neighbours differ. picture() also trims clear areas using a cover read back from the texture,
 * and scratch_ is shared working space that each user refills.
 */
#include "platform/render/gl_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include <glm/common.hpp>

namespace nl::gl {
namespace {

// Cells of 8 texels: finer ones cut away more clear pixels but cost more triangles (measured: 4 no better).
constexpr int kCoverCell = 8;
// A bilinear read reaches one texel beyond its own; two for safety.
constexpr int kCoverReach = 2;

// Positions arrive in pixels with y down and leave in clip space with y up: on a screen 800 wide x
// = 200 becomes -0.5, and y = 0 becomes the top edge, 1. The flat outputs are the same at every
// corner of a piece, so they need no interpolation.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_box;
layout(location = 4) in vec4 a_shadow;
layout(location = 5) in float a_ring;
uniform vec2 u_screen;
out vec2 v_uv;
flat out vec4 v_color;
flat out vec4 v_box;
flat out vec4 v_shadow;
flat out float v_ring;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_box = a_box;
  v_shadow = a_shadow;
  v_ring = a_ring;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// One program per mode rather than a branch: the software driver runs every
// side of a branch for every pixel, so a plain rect paid for two texture
// reads it threw away.
const char* kPlainFragment = R"(#version 330 core
flat in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

const char* kPictureFragment = R"(#version 330 core
in vec2 v_uv;
flat in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * v_color; }
)";

// The glyph atlas has only a red channel, holding coverage, so it scales the alpha and leaves the
// text colour alone.
const char* kGlyphFragment = R"(#version 330 core
in vec2 v_uv;
flat in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = vec4(v_color.rgb, v_color.a * texture(u_tex, v_uv).r); }
)";

// Shapes: v_uv is the fragment's offset in pixels from the rect's centre, and
// the rounded box is a signed distance, so edges and corners come out smooth
// at any size without a texture.
const char* kShapeFragment = R"(#version 330 core
in vec2 v_uv;
flat in vec4 v_color;
flat in vec4 v_box;     // half width, half height, corner radius, shade
flat in vec4 v_shadow;  // soft edge, offset x, offset y, alpha
flat in float v_ring;
out vec4 o_color;
float box(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - h + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec2 h = v_box.xy;
  float d = box(v_uv, h, v_box.z);
  float body = clamp(0.5 - d, 0.0, 1.0);
  if (v_ring > 0.0) body *= clamp(d + v_ring + 0.5, 0.0, 1.0);
  float t = clamp(v_uv.y / max(h.y, 1.0), -1.0, 1.0);
  vec3 rgb = v_color.rgb * (1.0 - v_box.w * t);
  float a = body * v_color.a;
  float shadow = 0.0;
  if (v_shadow.x > 0.0) {
    float s = box(v_uv - v_shadow.yz, h, v_box.z);
    shadow = (1.0 - smoothstep(-v_shadow.x * 0.5, v_shadow.x, s)) * v_shadow.w * v_color.a;
  }
  float total = a + shadow * (1.0 - a);
  if (total <= 0.0) discard;
  o_color = vec4(rgb * a / total, total);
}
)";

glm::vec4 rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// This replaces what out held. uv0 belongs to the bottom left corner and uv1 to the top right.
void quad_corners(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, std::vector<UiVertex>& out) {
  // Screen y runs down, picture v runs up.
  out = {{{r.min.x, r.max.y}, {uv0.x, uv0.y}}, {{r.max.x, r.max.y}, {uv1.x, uv0.y}},
         {{r.max.x, r.min.y}, {uv1.x, uv1.y}}, {{r.min.x, r.max.y}, {uv0.x, uv0.y}},
         {{r.max.x, r.min.y}, {uv1.x, uv1.y}}, {{r.min.x, r.min.y}, {uv0.x, uv1.y}}};
}

// Whether two pieces can share a pixel (touching counts: the rasterizer's edge rules are not relied on).
bool meet(const UiRect& a, const UiRect& b) {
  // The slack is one pixel: a piece ending at x = 10 meets one starting at 11, but not one
  // starting at 11.5.
  return a.min.x <= b.max.x + 1 && b.min.x <= a.max.x + 1 && a.min.y <= b.max.y + 1 && b.min.y <= a.max.y + 1;
}

// The list must not be empty, since front() seeds the bounds; add_triangles() returns before this
// for an empty one.
UiRect bounds_of(const std::vector<UiVertex>& v) {
  UiRect r{v.front().pos, v.front().pos};
  for (const UiVertex& x : v) {
    r.min = glm::min(r.min, x.pos);
    r.max = glm::max(r.max, x.pos);
  }
  return r;
}

}  // namespace

bool Painter::Key::operator==(const Key& o) const {
  // The clip rectangles count only when both keys are clipped, because add() fills them in only
  // then.
  return program == o.program && tex == o.tex && sampler == o.sampler && clipped == o.clipped &&
         (!clipped || std::equal(std::begin(clip), std::end(clip), std::begin(o.clip)));
}

// add_triangles() picks from programs_ by mode number, so the order here has to match the mode
// constants.
Painter::Painter()
    : programs_{{{kVertex, kPlainFragment}, {kVertex, kPictureFragment}, {kVertex, kGlyphFragment}}},
      shape_program_(kVertex, kShapeFragment) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto attribute = [](GLuint at, GLint n, std::size_t offset) {
    glEnableVertexAttribArray(at);
    glVertexAttribPointer(at, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
  };
  attribute(0, 2, offsetof(Vertex, pos));
  attribute(1, 2, offsetof(Vertex, uv));
  attribute(2, 4, offsetof(Vertex, color));
  attribute(3, 4, offsetof(Vertex, box));
  attribute(4, 4, offsetof(Vertex, shadow));
  attribute(5, 1, offsetof(Vertex, ring));
  glBindVertexArray(0);
  // A bound sampler object overrides the texture's own filters and wrapping, so a picture can skip
  // its mipmaps without its texture being changed.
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
  clipping_ = false;
  // Only the count is reset. The runs keep their vectors, whose storage add() uses again on the
  // next screen.
  used_ = 0;
}

void Painter::end() {
  all_.clear();
  for (std::size_t i = 0; i < used_; ++i) all_.insert(all_.end(), runs_[i].vertices.begin(), runs_[i].vertices.end());
  if (all_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 leaves
  // 0.75, where the colour factors would leave 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Program* p : {&programs_[0], &programs_[1], &programs_[2], &shape_program_}) {
    p->use();
    glUniform2f(p->uniform("u_screen"), size_.x, size_.y);
    if (const GLint tex = p->uniform("u_tex"); tex >= 0) glUniform1i(tex, 0);
  }
  // The loop above used shape_program_ last, so tracking starts there. Reordering that list means
  // changing this line too.
  const Program* current = &shape_program_;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // One upload for the whole screen.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all_.size() * sizeof(Vertex)), all_.data(), GL_STREAM_DRAW);
  GLuint tex = 0, sampler = 0;
  bool clipped = false;
  GLint first = 0;
  for (std::size_t i = 0; i < used_; ++i) {
    const Run& run = runs_[i];
    const Key& k = run.key;
    if (k.program != current) {
      k.program->use();
      current = k.program;
    }
    // A run without a texture leaves the last one bound, so a picture, a plain rect and the same
    // picture again cost one bind.
    if (k.tex && k.tex != tex) glBindTexture(GL_TEXTURE_2D, tex = k.tex);
    if (k.sampler != sampler) glBindSampler(0, sampler = k.sampler);
    if (k.clipped != clipped) (clipped = k.clipped) ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    if (k.clipped) glScissor(k.clip[0], k.clip[1], k.clip[2], k.clip[3]);
    const auto count = static_cast<GLsizei>(run.vertices.size());
    glDrawArrays(GL_TRIANGLES, first, count);
    // Vertices were joined in run order, so a running total finds where each run starts.
    first += count;
  }
  // Left bound, the sampler would go on overriding the filters of whatever texture is next used on
  // unit 0.
  if (sampler) glBindSampler(0, 0);
  if (clipped) glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  used_ = 0;
}

void Painter::clip(const UiRect& r) {
  // A rectangle covering the whole screen turns clipping off, so such pieces can share runs with
  // unclipped ones. This reads size_, so begin() must come first.
  clipping_ = !(r.min.x <= 0 && r.min.y <= 0 && r.max.x >= size_.x && r.max.y >= size_.y);
  if (!clipping_) return;
  // GL counts rows from the bottom.
  clip_[0] = static_cast<GLint>(std::floor(r.min.x));
  // On a screen 600 high, a clip from y = 100 to 150 starts at GL row 450 and is 50 rows high.
  clip_[1] = static_cast<GLint>(std::floor(size_.y - r.max.y));
  // Edges are rounded outwards: 10.4 to 20.2 starts at 10 and is 11 wide. An inverted rectangle
  // gets width 0, since GL rejects negative sizes.
  clip_[2] = static_cast<GLint>(std::max(0.0f, std::ceil(r.max.x) - std::floor(r.min.x)));
  clip_[3] = static_cast<GLint>(std::max(0.0f, std::ceil(r.max.y) - std::floor(r.min.y)));
}

// Moves the pending vertices into a run, reaching back past others when order cannot show. For two
// buttons apart from each other, each a plain rect with a label, the second rect passes the first
// label and joins the first rect, and the second label joins the first: two runs, not four.
void Painter::add(const Program& program, GLuint tex, GLuint sampler, const UiRect& bounds) {
  if (pending_.empty()) return;
  Key key;
  key.program = &program;
  key.tex = tex;
  key.sampler = sampler;
  key.clipped = clipping_;
  if (clipping_) std::copy(std::begin(clip_), std::end(clip_), std::begin(key.clip));
  // The latest run of the same kind that nothing drawn after it covers.
  std::size_t into = used_;
  for (std::size_t i = used_; i-- > 0;) {
    // The key is tested before the overlap: pieces within a run are drawn in the order added, so
    // overlapping ones of the same kind may still share it.
    if (runs_[i].key == key) {
      into = i;
      break;
    }
    // Something drawn later may lie under the new piece, so moving the piece before it would hide
    // it. The search ends and a new run is opened.
    if (std::any_of(runs_[i].bounds.begin(), runs_[i].bounds.end(), [&](const UiRect& b) { return meet(b, bounds); }))
      break;
  }
  if (into == used_) {
    if (used_ == runs_.size()) runs_.emplace_back();
    Run& fresh = runs_[used_++];
    fresh.key = key;
    fresh.vertices.clear();
    fresh.bounds.clear();
  }
  Run& run = runs_[into];
  run.vertices.insert(run.vertices.end(), pending_.begin(), pending_.end());
  run.bounds.push_back(bounds);
  pending_.clear();
}

void Painter::shape(const Shape& s) {
  const UiRect& r = s.rect;
  if (r.max.x <= r.min.x || r.max.y <= r.min.y || s.color.a <= 0) return;
  const glm::vec2 half = r.size() * 0.5f;
  const glm::vec2 centre = r.min + half;
  // A radius can be no more than half the shorter side: 50 on a 100 by 20 rect becomes 10, which
  // gives round ends.
  const float radius = std::clamp(s.radius, 0.0f, std::min(half.x, half.y));
  // The quad reaches as far as anything shows: the body's soft edge, and the
  // shadow's soft width around the rect where it falls (not all round).
  glm::vec2 lo = -half - 1.0f, hi = half + 1.0f;
  if (s.shadow > 0) {
    // With a half height of 50, a shadow 8 wide and an offset of 4 down, the quad reaches 63 below
    // the centre but only 55 above it.
    lo = glm::min(lo, -half + s.shadow_offset - s.shadow - 1.0f);
    hi = glm::max(hi, half + s.shadow_offset + s.shadow + 1.0f);
  }
  const glm::vec4 color = rgba(s.color), box{half.x, half.y, radius, s.shade},
                  shadow{s.shadow, s.shadow_offset.x, s.shadow_offset.y, s.shadow_alpha};
  // The uv slot carries the offset from the centre in pixels, from which the shape shader works
  // out its distances.
  const auto corner = [&](glm::vec2 at) { return Vertex{centre + at, at, color, box, shadow, s.ring}; };
  const Vertex v[4] = {corner({lo.x, hi.y}), corner(hi), corner({hi.x, lo.y}), corner(lo)};
  for (int idx : {0, 1, 2, 0, 2, 3}) pending_.push_back(v[idx]);
  add(shape_program_, 0, 0, {centre + lo, centre + hi});
}

void Painter::add_triangles(const std::vector<UiVertex>& v, Color c, GLuint tex, GLuint sampler, int mode) {
  if (v.empty() || c.a <= 0) return;
  // Without a texture the mode falls back to plain, and plain pieces drop both texture and sampler
  // from their key, so they can join runs whatever the caller passed.
  const int m = tex ? std::clamp(mode, kPlain, kGlyphs) : kPlain;
  const glm::vec4 color = rgba(c);
  for (const UiVertex& x : v) pending_.push_back({x.pos, x.uv, color});
  add(programs_[static_cast<std::size_t>(m)], m == kPlain ? 0 : tex, m == kPlain ? 0 : sampler, bounds_of(v));
}

void Painter::triangles(const std::vector<UiVertex>& v, Color c, GLuint tex, int mode) { add_triangles(v, c, tex, 0, mode); }

void Painter::quad(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, Color c, GLuint tex, int mode) {
  if (r.max.x <= r.min.x || r.max.y <= r.min.y) return;
  quad_corners(r, uv0, uv1, scratch_);
  triangles(scratch_, c, tex, mode);
}

// Reading a texture back makes the CPU wait for GL, so the result is kept in covers_ and found
// there on later calls. A texture with no size keeps a width of 0, which picture() takes as a sign
// not to cut.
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
  // The uv corners may be given in either order to mirror the picture, so they are sorted before
  // the range tests; at() below still uses the originals and keeps the mirroring.
  const glm::vec2 lo = glm::min(uv0, uv1), hi = glm::max(uv0, uv1);
  const glm::vec2 texels = (hi - lo) * glm::vec2(static_cast<float>(cv.width), static_cast<float>(cv.height));
  // Drawn smaller than it is, a picture reads its coarser levels, whose texels reach farther:
  // only a magnified (or 1:1) picture inside one repeat is cut to its cover.
  const bool cut = cv.width > 0 && lo.x >= 0 && lo.y >= 0 && hi.x <= 1 && hi.y <= 1 && texels.x > 0 && texels.y > 0 &&
                   r.size().x >= texels.x && r.size().y >= texels.y;
  if (!cut) return quad(r, uv0, uv1, c, tex, kPicture);
  // The same mapping as the whole quad's: screen x from uv0.x to uv1.x, screen y (down) from uv0.y to uv1.y upwards.
  const auto at = [&](float u, float v) {
    // With uv0.x = 0.25 and uv1.x = 0.75 across x = 100 to 300, u = 0.5 lands at 200. The cut test
    // has already ruled out a zero uv span, so the division holds.
    return glm::vec2{r.min.x + (u - uv0.x) / (uv1.x - uv0.x) * r.size().x,
                     r.max.y - (v - uv0.y) / (uv1.y - uv0.y) * r.size().y};
  };
  // The cover's area decides whether cutting pays. Of 100 by 100 texels, more than 9000 covered
  // means the whole quad is drawn as two triangles, as there is too little clear space to save.
  long area = 0;
  for (const TexelRect& t : cv.rects) area += static_cast<long>(t.x1 - t.x0) * (t.y1 - t.y0);
  // Magnified, the picture reads only its first level whatever its mipmap filter: a sampler that
  // says so spares the software driver the level of detail of every pixel.
  if (area * 10 > static_cast<long>(cv.width) * cv.height * 9) {
    quad_corners(r, uv0, uv1, scratch_);
    return add_triangles(scratch_, c, tex, magnified_, kPicture);
  }
  scratch_.clear();
  for (const TexelRect& t : cv.rects) {
    // Each cover rectangle is trimmed to the part of the texture being shown; those wholly outside
    // it come out empty and are skipped. If none is left, add_triangles() gets an empty list and
    // draws nothing.
    const float u0 = std::max(lo.x, static_cast<float>(t.x0) / static_cast<float>(cv.width));
    const float u1 = std::min(hi.x, static_cast<float>(t.x1) / static_cast<float>(cv.width));
    const float v0 = std::max(lo.y, static_cast<float>(t.y0) / static_cast<float>(cv.height));
    const float v1 = std::min(hi.y, static_cast<float>(t.y1) / static_cast<float>(cv.height));
    if (u1 <= u0 || v1 <= v0) continue;
    const UiVertex a{at(u0, v0), {u0, v0}}, b{at(u1, v0), {u1, v0}}, d{at(u1, v1), {u1, v1}}, e{at(u0, v1), {u0, v1}};
    for (const UiVertex& v : {a, b, d, a, d, e}) scratch_.push_back(v);
  }
  add_triangles(scratch_, c, tex, magnified_, kPicture);
}

void Painter::text(const Font* font, std::string_view s, float px, const UiRect& r, Color c) {
  if (!font || s.empty()) return;
  // Font::layout() appends, so leftovers from an earlier piece must go first.
  scratch_.clear();
  font->layout(s, px, r, scratch_);
  triangles(scratch_, c, font->texture(), kGlyphs);
}

void Painter::outline(const UiRect& r, float w, Color c) {
  rect({r.min, {r.max.x, r.min.y + w}}, c);
  rect({{r.min.x, r.max.y - w}, r.max}, c);
  // The side bars stop short of the top and bottom ones, so a translucent colour is not blended
  // twice at the corners. A rect 40 high with w = 2 has sides 36 high.
  rect({{r.min.x, r.min.y + w}, {r.min.x + w, r.max.y - w}}, c);
  rect({{r.max.x - w, r.min.y + w}, {r.max.x, r.max.y - w}}, c);
}

}  // namespace nl::gl
