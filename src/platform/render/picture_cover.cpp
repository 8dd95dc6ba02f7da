/*
 * Finds the parts of a picture worth drawing by way of two masks: one of texels, which spreads
 * what shows sideways, and one of cells, which spreads that result up and down. A sweep down the
 * rows of cells then turns runs into rects. Each marked cell belongs to one run, so the rects
 * never overlap.
 */
#include "platform/render/picture_cover.hpp"

#include <algorithm>
#include <cstddef>

namespace nl::gl {

std::vector<TexelRect> picture_cover(const unsigned char* rgba, int width, int height, int cell, int reach) {
  std::vector<TexelRect> out;
  if (!rgba || width <= 0 || height <= 0 || cell <= 0) return out;
  // At most one lap round either side: x + d + width then never drops below 0, where the remainder
  // would give a negative index.
  reach = std::clamp(reach, 0, std::min(width, height));
  // Rounded up, so that a part cell at the far edge counts: 10 texels in cells of 4 make 3
  // columns, the last 2 texels wide.
  const int cols = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;
  // Which columns of each row show, grown sideways first, then rows grown up and down.
  std::vector<unsigned char> wide(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3])
        for (int d = -reach; d <= reach; ++d)
          wide[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>((x + d + width) % width)] = 1;
  std::vector<unsigned char> shows(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (wide[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)])
        for (int d = -reach; d <= reach; ++d) {
          const int yy = (y + d + height) % height;
          shows[static_cast<std::size_t>(yy / cell) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(x / cell)] = 1;
        }
  // Runs of each row; a run equal to one in the row below it grows that rect.
  std::vector<std::size_t> open;  // rects of the previous row, by index into out
  for (int cy = 0; cy < rows; ++cy) {
    std::vector<std::size_t> now;
    for (int cx = 0; cx < cols;) {
      if (!shows[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(cx)]) {
        ++cx;
        continue;
      }
      const int start = cx;
      while (cx < cols && shows[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(cx)])
        ++cx;
      const int x0 = start * cell, x1 = std::min(width, cx * cell);
      const int y0 = cy * cell, y1 = std::min(height, (cy + 1) * cell);
      // Both ends must match, so a run that widens or narrows starts a new rect.
      const auto same = std::find_if(open.begin(), open.end(), [&](std::size_t i) { return out[i].x0 == x0 && out[i].x1 == x1; });
      if (same != open.end()) {
        out[*same].y1 = y1;
        now.push_back(*same);
      } else {
        out.push_back({x0, y0, x1, y1});
        now.push_back(out.size() - 1);
      }
    }
    // Only rects this row touched can grow in the next, so an empty row ends them all.
    open = std::move(now);
  }
  return out;
}

}  // namespace nl::gl
