#pragma once
// The saved values as one JSON object, for `nitrolane --prefs`.
#include <string>
#include <vector>

#include "platform/engine/prefs.hpp"

namespace nl {

/// Keys in the given order; ints as integers; floats in their shortest form
/// that reads back as the same float, always with a fraction or an exponent
/// (1.0, 0.08, 1e+20) so they stay floats, and NaN or infinity as null;
/// strings escaped, invalid UTF-8 replaced by U+FFFD. No entries give {}.
std::string prefs_to_json(const std::vector<PrefEntry>& entries);

}  // namespace nl
