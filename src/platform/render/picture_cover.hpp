#pragma once
// Where a picture can show at all: its texels that are not fully clear, as a
// few rects on a grid of cells. A big overlay that is mostly clear (the speed
// lines) is then drawn only where it shows: a clear texel blends to nothing,
// yet costs the software rasterizer as much as any other.
#include <vector>

namespace nl::gl {

/// A rect of texels, [x0, x1) by [y0, y1), row 0 the first one stored.
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const TexelRect&, const TexelRect&) = default;
};

/// Rects on cells of `cell` texels that hold every texel of the RGBA picture
/// whose alpha is not 0 grown by `reach` texels each way (what a filtered read
/// next to it pulls in; wrapping round the edges, as a repeating picture does).
/// Each row of cells is merged into runs, and equal runs of rows into one rect.
/// Empty for a wholly clear picture.
std::vector<TexelRect> picture_cover(const unsigned char* rgba, int width, int height, int cell, int reach);

}  // namespace nl::gl
