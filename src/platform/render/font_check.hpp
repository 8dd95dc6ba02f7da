#pragma once
// The font rasteriser trusts its input: every offset in the file is followed
// unchecked. So a font file is checked before it gets there — its size, its
// table directory, the tables the glyphs come from, and the outline of each
// glyph that will be drawn — and a truncated or garbage file is refused.
#include <string>
#include <vector>

namespace nl {

/// Why `ttf` cannot be drawn from ("" when it can): the checks above for the
/// characters `first` to `first + count - 1`.
std::string font_problem(const std::vector<unsigned char>& ttf, int first, int count);

}  // namespace nl
