#pragma once

namespace nl {

/// A colour as four 32-bit floats, each 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace nl
