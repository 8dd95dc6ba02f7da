/*
 * Loads a TrueType font, bakes its glyphs into a one-channel atlas and turns strings into textured
 * triangles. load_default() takes the first candidate file that passes font_problem(), then bakes
 * it and stores the vertical metrics. measure() and layout() both read text through
 * next_code_point() and glyph_index(), and both scale from the baked size by px / kBakePx, so
 * measured widths agree with the advances used for drawing. layout() calls measure() for each line
 * to centre it.
 */
#include "platform/render/gl_font.hpp"

#include "platform/render/font_check.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::gl {
namespace {

namespace fs = std::filesystem;

// Glyphs are baked large and drawn scaled down through mipmaps: one atlas
// serves titles and small print alike.
constexpr float kBakePx = 64;
constexpr int kAtlas = 1024;
constexpr int kFirst = 32;   // space
constexpr int kCount = 224;  // to the end of Latin-1
constexpr char32_t kMissing = U'?';

// A file that cannot be opened and one with no bytes both come back empty, which the caller treats
// as a candidate to skip.
std::vector<unsigned char> read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return {};
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// One code point from UTF-8; a broken sequence reads as one missing glyph.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  // The lead byte tells how many bytes follow. For C3 A9, extra is 1, the mask 0x3F >> 1 keeps 3
  // from the first byte, and 3 * 64 + 0x29 gives 233, the letter é. A stray continuation byte
  // gives -1.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return kMissing;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so it is read afresh as the start of the
    // next character. The lead byte has been, so callers' loops still move on.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kMissing;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

int glyph_index(char32_t cp) {
  // Every result is a valid index into chars: 233 becomes 201, while control characters and
  // anything past Latin-1 become the question mark, 63 - 32 = 31.
  if (cp < kFirst || cp >= static_cast<char32_t>(kFirst + kCount)) cp = kMissing;
  return static_cast<int>(cp) - kFirst;
}

}  // namespace

struct Font::Glyphs {
  stbtt_bakedchar chars[kCount];
  float ascent = 0, descent = 0, line_gap = 0;  // in baked pixels
};

std::unique_ptr<Font> Font::load_default(bool upload) {
  std::vector<fs::path> candidates;
  if (const Content* c = current_content()) candidates.push_back(c->root() / "fonts" / "DejaVuSans.ttf");
  candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::vector<unsigned char> ttf;
  for (const auto& p : candidates) {
    ttf = read_file(p);
    if (ttf.empty()) continue;
    // The rasteriser follows every offset in the file unchecked: a bad file goes no further.
    std::string problem = font_problem(ttf, kFirst, kCount);
    if (problem.empty()) break;
    log::warnf("the UI font {} cannot be used ({}); trying the system's", p.string(), problem);
    ttf.clear();
  }
  if (ttf.empty()) {
    log::warn("no UI font: fonts/DejaVuSans.ttf is missing (install fonts-dejavu-core); labels are not drawn");
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font);
  f->glyphs_ = std::make_unique<Glyphs>();
  std::vector<unsigned char> atlas(static_cast<std::size_t>(kAtlas) * kAtlas);
  if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakePx, atlas.data(), kAtlas, kAtlas, kFirst, kCount,
                           f->glyphs_->chars) == 0) {
    log::warn("no UI font: the font file cannot be read; labels are not drawn");
    return nullptr;
  }
  stbtt_fontinfo info;
  if (stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    const float s = stbtt_ScaleForPixelHeight(&info, kBakePx);
    f->glyphs_->ascent = static_cast<float>(a) * s;
    // Font descent is normally negative, below the baseline, which is why line_height() subtracts
    // it.
    f->glyphs_->descent = static_cast<float>(d) * s;
    f->glyphs_->line_gap = static_cast<float>(g) * s;
  }
  // Without a texture tex_ stays 0, and the destructor then makes no GL call.
  if (!upload) return f;
  glGenTextures(1, &f->tex_);
  glBindTexture(GL_TEXTURE_2D, f->tex_);
  // Atlas rows are single bytes with no padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return f;
}

Font::~Font() {
  if (tex_) glDeleteTextures(1, &tex_);
}

float Font::line_height(float px) const {
  return (glyphs_->ascent - glyphs_->descent + glyphs_->line_gap) * px / kBakePx;
}

float Font::measure(std::string_view text, float px) const {
  const float k = px / kBakePx;
  float widest = 0, x = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = next_code_point(text, i);
    if (cp == U'\n') {
      widest = std::max(widest, x);
      x = 0;
      continue;
    }
    x += glyphs_->chars[glyph_index(cp)].xadvance * k;
  }
  // The last line has no newline to close it, so it is compared here.
  return std::max(widest, x);
}

void Font::layout(std::string_view text, float px, const UiRect& rect, std::vector<UiVertex>& out) const {
  if (text.empty() || px <= 0) return;
  const float k = px / kBakePx;
  const float line_h = line_height(px);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t nl = text.find('\n', start);
    // A newline at the end of the text yields one more, empty line, which counts towards the
    // block's height.
    lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  const glm::vec2 centre = (rect.min + rect.max) * 0.5f;
  const float block_h = line_h * static_cast<float>(lines.size());
  // The block of lines is centred, then the pen drops from its top to the first baseline. Two
  // lines of 20 pixels about y = 100 start at 80, and the baseline lies one scaled ascent below
  // that.
  float baseline = centre.y - block_h * 0.5f + glyphs_->ascent * k;
  for (std::string_view line : lines) {
    // Glyph positions in baked pixels, then scaled about the line's start.
    const float x0 = centre.x - measure(line, px) * 0.5f;
    float bx = 0, by = 0;
    for (std::size_t i = 0; i < line.size();) {
      stbtt_aligned_quad q;
      // This advances bx, which stays in baked pixels until the corners are scaled by k. Scaling
      // bx itself would mix the two units, since the glyph's advance is added unscaled.
      stbtt_GetBakedQuad(glyphs_->chars, kAtlas, kAtlas, glyph_index(next_code_point(line, i)), &bx, &by, &q, 1);
      const glm::vec2 a{x0 + q.x0 * k, baseline + q.y0 * k}, b{x0 + q.x1 * k, baseline + q.y1 * k};
      const UiVertex v[4] = {{a, {q.s0, q.t0}}, {{b.x, a.y}, {q.s1, q.t0}}, {b, {q.s1, q.t1}}, {{a.x, b.y}, {q.s0, q.t1}}};
      for (int idx : {0, 1, 2, 0, 2, 3}) out.push_back(v[idx]);
    }
    baseline += line_h;
  }
}

}  // namespace nl::gl
