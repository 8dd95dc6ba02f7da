#pragma once
// Reading the console's argument values and writing its JSON output.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/console/script.hpp"

namespace nl::console {

/// Strict conversions of one token; `what` names the argument in the error.
std::int32_t parse_int32(const Token& t, std::string_view what);
std::uint64_t parse_count(const Token& t, std::string_view what);
/// A finite number.
float parse_float(const Token& t, std::string_view what);
double parse_seconds(const Token& t, std::string_view what);
bool parse_bool(const Token& t, std::string_view what);

/// One line of JSON. Numbers that are exactly a 32-bit float (every float
/// field) print in that float's shortest form, 0.1 rather than
/// 0.10000000149011612; every other number prints exactly. Floating-point
/// numbers always show a fraction or an exponent (1.0), integers never; NaN
/// and infinities print as null.
std::string dump(const nlohmann::json& j);
std::string dump(const nlohmann::ordered_json& j);

}  // namespace nl::console
