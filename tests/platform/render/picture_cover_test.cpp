// What of a picture is drawn: every texel that is not fully clear, with what a
// filtered read next to it pulls in, and nothing of the wholly clear cells.
#include "platform/render/picture_cover.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace nl::gl {
namespace {

std::vector<unsigned char> picture(int w, int h, const std::vector<std::pair<int, int>>& shown) {
  // Four bytes a texel, all white; the loop below then clears each alpha byte, at 3, 7, 11 and so
  // on.
  std::vector<unsigned char> px(static_cast<std::size_t>(w * h * 4), 255);
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0;
  // Alpha 1 is the faintest a texel can be and still show.
  for (auto [x, y] : shown) px[static_cast<std::size_t>((y * w + x) * 4 + 3)] = 1;
  return px;
}

bool covered(const std::vector<TexelRect>& rects, int x, int y) {
  for (const TexelRect& r : rects)
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
  return false;
}

TEST(PictureCover, HoldsEveryTexelThatShowsAndWhatAReadNextToItPullsIn) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::pair<int, int>> shown;
    std::vector<TexelRect> want;
  };
  const std::vector<Case> cases = {
      {"wholly clear", 32, 16, {}, {}},
      {"one texel inside a cell", 32, 16, {{12, 4}}, {{8, 0, 16, 8}}},
      {"next to a cell's edge: the neighbour is read too", 32, 16, {{9, 4}}, {{0, 0, 16, 8}}},
      {"at the left edge: the right edge repeats into it", 32, 16, {{0, 12}}, {{0, 8, 8, 16}, {24, 8, 32, 16}}},
      {"a column: equal rows are one rect", 32, 24, {{20, 3}, {20, 11}, {20, 19}}, {{16, 0, 24, 24}}},
      {"a cut last cell ends at the picture's edge", 20, 16, {{18, 10}}, {{0, 8, 8, 16}, {16, 8, 20, 16}}},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> px = picture(c.w, c.h, c.shown);
    // Cells of 8 texels with a reach of 2. Texel 12 pulls in 10 to 14, all in the cell from 8 to
    // 15; texel 9 pulls in 7 to 11 and so needs the cell before it too.
    const std::vector<TexelRect> got = picture_cover(px.data(), c.w, c.h, 8, 2);
    EXPECT_EQ(got, c.want) << c.what;
    // Checks the reach texel by texel, apart from the listed rects. Adding the width before the
    // remainder wraps negatives: x 0 with dx -2 gives (0 - 2 + 32) % 32 = 30, at the right edge.
    for (auto [x, y] : c.shown)
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          EXPECT_TRUE(covered(got, (x + dx + c.w) % c.w, (y + dy + c.h) % c.h)) << c.what << " at " << x + dx << "," << y + dy;
  }
}

}  // namespace
}  // namespace nl::gl
