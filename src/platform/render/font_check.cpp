/*
 * Walks a TrueType file the way a rasteriser would, but with its reads bounds-checked, and reports
 * the first problem found as text. Checker::run reads the table directory, then the sizes and
 * formats that later steps rely on, then picks a character map, and last follows each requested
 * character to its glyph and outline. Its members are filled in that order, so glyph_of and
 * outline must not run earlier. Failures at any depth throw Bad, which font_problem turns into its
 * return value.
 */
#include "platform/render/font_check.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <string_view>

namespace nl {
namespace {

struct Bad {
  std::string why;
};

// Big-endian reads that refuse to leave the file.
class Bytes {
 public:
  // Only a reference is kept, so the vector must outlive this reader.
  explicit Bytes(const std::vector<unsigned char>& b) : b_(b) {}
  std::size_t size() const { return b_.size(); }
  void need(std::uint64_t at, std::uint64_t n, std::string_view what) const {
    // Comparing with the space left avoids a sum that could wrap, and the first test keeps that
    // subtraction from going below zero. In a 12-byte file, 5 bytes at 10 fail because only 2 are
    // left.
    if (at > b_.size() || n > b_.size() - at) throw Bad{fmt::format("{} lies outside the file", what)};
  }
  std::uint16_t u16(std::uint64_t at) const {
    need(at, 2, "a value");
    return static_cast<std::uint16_t>(b_[at] << 8 | b_[at + 1]);
  }
  std::int16_t i16(std::uint64_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::uint64_t at) const {
    return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2);
  }
  std::uint8_t u8(std::uint64_t at) const {
    need(at, 1, "a value");
    return b_[at];
  }

 private:
  const std::vector<unsigned char>& b_;
};

struct Table {
  std::uint32_t offset = 0, length = 0;
};

class Checker {
 public:
  explicit Checker(const std::vector<unsigned char>& ttf) : f_(ttf) {}

  void run(int first, int count) {
    if (f_.size() < 12) throw Bad{fmt::format("the file is {} bytes, too short for a font", f_.size())};
    const std::uint32_t version = f_.u32(0);
    if (version != 0x00010000 && version != 0x74727565)  // 1.0 or 'true': TrueType outlines
      throw Bad{"not a TrueType font"};
    const std::uint16_t n = f_.u16(4);
    // The header takes 12 bytes and each record 16: tag, checksum, offset at 8, length at 12.
    f_.need(12, std::uint64_t{16} * n, "the table directory");
    for (std::uint16_t i = 0; i < n; ++i) {
      const std::uint64_t rec = 12 + std::uint64_t{16} * i;
      std::string tag;
      for (int k = 0; k < 4; ++k) tag += static_cast<char>(f_.u8(rec + k));
      Table t{f_.u32(rec + 8), f_.u32(rec + 12)};
      f_.need(t.offset, t.length, fmt::format("the \"{}\" table", tag));
      // If a tag occurs twice, the later record replaces the earlier one.
      tables_[tag] = t;
    }
    const Table head = table("head", 54), maxp = table("maxp", 6), hhea = table("hhea", 36);
    const Table hmtx = table("hmtx", 0), cmap = table("cmap", 4);
    loca_ = table("loca", 0);
    glyf_ = table("glyf", 0);
    if (f_.u16(head.offset + 18) == 0) throw Bad{"the font has no units per em"};
    const std::int16_t loca_format = f_.i16(head.offset + 50);
    if (loca_format != 0 && loca_format != 1) throw Bad{"the glyph index has an unknown format"};
    long_loca_ = loca_format == 1;
    glyphs_ = f_.u16(maxp.offset + 4);
    // The index needs one entry more than there are glyphs, since a glyph ends where the next
    // begins. With 100 glyphs the short form takes 202 bytes, the long one 404. This is what lets
    // outline read entry g + 1.
    if (std::uint64_t{glyphs_ + 1u} * (long_loca_ ? 4 : 2) > loca_.length) throw Bad{"the glyph index is cut short"};
    const std::uint16_t metrics = f_.u16(hhea.offset + 34);
    // Glyphs beyond the counted widths reuse the last one, so there must be at least one. Each
    // full entry takes 4 bytes.
    if (metrics == 0 || std::uint64_t{4} * metrics > hmtx.length) throw Bad{"the glyph widths are cut short"};
    cmap_ = character_map(cmap);
    for (int c = first; c < first + count; ++c) outline(glyph_of(static_cast<std::uint32_t>(c)), 0);
  }

 private:
  Table table(const char* tag, std::uint32_t min_length) const {
    auto it = tables_.find(tag);
    if (it == tables_.end()) throw Bad{fmt::format("the \"{}\" table is missing", tag)};
    if (it->second.length < min_length) throw Bad{fmt::format("the \"{}\" table is cut short", tag)};
    return it->second;
  }

  // The subtable the rasteriser will use (the last Unicode one, as it picks).
  std::uint64_t character_map(const Table& cmap) {
    const std::uint16_t n = f_.u16(cmap.offset + 2);
    std::uint64_t chosen = 0;
    for (std::uint16_t i = 0; i < n; ++i) {
      const std::uint64_t rec = cmap.offset + 4 + std::uint64_t{8} * i;
      const std::uint16_t platform = f_.u16(rec), encoding = f_.u16(rec + 2);
      // A later match overwrites an earlier one; 0 stands for none found.
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = cmap.offset + f_.u32(rec + 4);
    }
    if (chosen == 0) throw Bad{"the font has no Unicode character map"};
    const std::uint16_t format = f_.u16(chosen);
    if (format == 4) {
      sub_length_ = f_.u16(chosen + 2);
    } else if (format == 12 || format == 13) {
      // These two formats keep a 32-bit length at byte 4, the others a 16-bit one at byte 2.
      sub_length_ = f_.u32(chosen + 4);
    } else if (format == 0 || format == 6) {
      sub_length_ = f_.u16(chosen + 2);
    } else {
      throw Bad{fmt::format("the character map has format {}, which is not read", format)};
    }
    // Once the whole subtable is known to lie in the file, in_map only has to hold reads to the
    // subtable.
    f_.need(chosen, sub_length_, "the character map");
    format_ = format;
    return chosen;
  }

  void in_map(std::uint64_t at, std::uint64_t n) const {
    // The file's fields are at most 32 bits wide, so these 64-bit sums cannot wrap.
    if (at < cmap_ || at + n > cmap_ + sub_length_) throw Bad{"the character map points outside itself"};
  }

  // The glyph index of a character, read as the rasteriser reads it, every read checked.
  std::uint32_t glyph_of(std::uint32_t c) const {
    const std::uint64_t m = cmap_;
    switch (format_) {
      case 0:
        in_map(m + 6, 256);
        return c < 256 ? f_.u8(m + 6 + c) : 0;
      case 6: {
        in_map(m + 6, 4);
        const std::uint32_t first = f_.u16(m + 6), count = f_.u16(m + 8);
        // With first 32 and count 95, characters 32 to 126 are covered and 127 gives glyph 0.
        if (c < first || c >= first + count) return 0;
        in_map(m + 10 + 2 * (c - first), 2);
        return f_.u16(m + 10 + 2 * (c - first));
      }
      case 4: {
        in_map(m, 14);
        // This field holds twice the segment count, which is the byte length of each of the four
        // parallel arrays. Two bytes of padding follow the first array, hence 4 * seg2 + 2 below.
        const std::uint32_t seg2 = f_.u16(m + 6);
        if (seg2 == 0 || seg2 % 2) throw Bad{"the character map has no segments"};
        in_map(m + 14, 4 * std::uint64_t{seg2} + 2);
        for (std::uint32_t s = 0; s < seg2; s += 2) {
          const std::uint64_t end_at = m + 14 + s, start_at = end_at + seg2 + 2;
          // Segments are sorted by their end, so the first one ending at or after c is the only
          // candidate; if it starts after c, the character falls in a gap.
          if (c > f_.u16(end_at)) continue;
          const std::uint32_t start = f_.u16(start_at);
          if (c < start) return 0;
          const std::uint16_t delta = f_.u16(start_at + seg2);
          const std::uint64_t range_at = start_at + 2 * std::uint64_t{seg2};
          const std::uint16_t range = f_.u16(range_at);
          // The sum wraps at 65536, which is how a delta can point downwards: 65 + 65500 gives
          // glyph 29.
          if (range == 0) return static_cast<std::uint16_t>(c + delta);
          // The range value is a byte distance from its own place in the file, not from the start
          // of the map.
          const std::uint64_t at = range_at + range + 2 * std::uint64_t{c - start};
          in_map(at, 2);
          return f_.u16(at);
        }
        return 0;
      }
      default: {  // 12 and 13
        in_map(m, 16);
        const std::uint32_t groups = f_.u32(m + 12);
        in_map(m + 16, std::uint64_t{12} * groups);
        for (std::uint32_t g = 0; g < groups; ++g) {
          const std::uint64_t at = m + 16 + std::uint64_t{12} * g;
          const std::uint32_t lo = f_.u32(at), hi = f_.u32(at + 4), start = f_.u32(at + 8);
          // Format 12 numbers a group's glyphs in sequence, format 13 gives the whole group one
          // glyph. For a group 65 to 90 starting at glyph 36, character 67 gives 38 or 36.
          if (c >= lo && c <= hi) return format_ == 12 ? start + (c - lo) : start;
        }
        return 0;
      }
    }
  }

  std::uint64_t loca(std::uint32_t g) const {
    // The short form stores half the offset: 150 means byte 300.
    return long_loca_ ? f_.u32(loca_.offset + std::uint64_t{4} * g) : std::uint64_t{f_.u16(loca_.offset + 2 * std::uint64_t{g})} * 2;
  }

  // One glyph's outline lies inside its slot of the glyph table; parts of a
  // compound glyph are glyphs of the font, nested not too deep.
  void outline(std::uint32_t g, int depth) const {
    if (g >= glyphs_) return;  // drawn as nothing
    // The limit also ends the recursion when a compound glyph contains itself.
    if (depth > 8) throw Bad{"a compound glyph is nested too deep"};
    const std::uint64_t begin = loca(g), end = loca(g + 1);
    // An empty slot is valid: a space has no outline.
    if (begin == end) return;
    if (begin > end || end > glyf_.length) throw Bad{fmt::format("glyph {} lies outside the glyph table", g)};
    const std::uint64_t base = glyf_.offset + begin, limit = glyf_.offset + end;
    auto inside = [&](std::uint64_t at, std::uint64_t n) {
      if (at + n > limit) throw Bad{fmt::format("glyph {} is cut short", g)};
    };
    inside(base, 10);
    const std::int16_t contours = f_.i16(base);
    if (contours >= 0) {
      std::uint64_t at = base + 10;
      inside(at, 2 * std::uint64_t(contours) + 2);
      // Starting at -1 lets the first contour end at point 0. The ends must rise strictly, so the
      // last one plus 1 is the number of points.
      std::int32_t last = -1;
      for (int i = 0; i < contours; ++i) {
        const std::int32_t e = f_.u16(at + 2 * std::uint64_t(i));
        if (e <= last) throw Bad{fmt::format("glyph {} has its contours out of order", g)};
        last = e;
      }
      at += 2 * std::uint64_t(contours);
      // The instruction length may carry the position past the slot; the next call to inside
      // catches that.
      at += 2 + f_.u16(at);  // the instructions
      const std::uint32_t points = static_cast<std::uint32_t>(last + 1);
      std::uint64_t xs = 0, ys = 0;
      // One flag can stand for several points, so the coordinate bytes are added up before they
      // are checked. Flag 9 followed by 3 covers four points at 2 bytes per axis, 8 for x and 8
      // for y. A repeat running past the last point still adds its bytes, which only makes the
      // check stricter.
      for (std::uint32_t p = 0; p < points;) {
        inside(at, 1);
        const std::uint8_t flag = f_.u8(at++);
        std::uint32_t repeat = 1;
        if (flag & 8) {
          inside(at, 1);
          repeat += f_.u8(at++);
        }
        const std::uint64_t x = (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
        const std::uint64_t y = (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
        xs += x * repeat;
        ys += y * repeat;
        p += repeat;
      }
      inside(at, xs + ys);
      return;
    }
    std::uint64_t at = base + 10;
    for (int parts = 0;; ++parts) {
      if (parts > 64) throw Bad{fmt::format("glyph {} has too many parts", g)};
      inside(at, 4);
      const std::uint16_t flags = f_.u16(at);
      outline(f_.u16(at + 2), depth + 1);
      // The arguments are two words or two bytes; after them comes a transform of one, two or four
      // 2-byte numbers, or none.
      at += 4 + ((flags & 1) ? 4 : 2);
      at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
      // Checks that the arguments and transform just skipped ended inside the slot; bit 0x20 then
      // says whether another part follows.
      inside(at, 0);
      if (!(flags & 0x20)) return;
    }
  }

  Bytes f_;
  std::map<std::string, Table> tables_;
  Table loca_, glyf_;
  bool long_loca_ = false;
  std::uint32_t glyphs_ = 0;
  std::uint64_t cmap_ = 0, sub_length_ = 0;
  std::uint16_t format_ = 0;
};

}  // namespace

std::string font_problem(const std::vector<unsigned char>& ttf, int first, int count) {
  try {
    Checker(ttf).run(first, count);
    return {};
  } catch (const Bad& b) {
    return b.why;
  }
}

}  // namespace nl
