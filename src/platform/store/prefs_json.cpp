#include "platform/store/prefs_json.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace nl {
namespace {

std::string json_string(const std::string& s) {
  // Saved strings are outside input: bad UTF-8 must not stop the dump.
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_float(float f) {
  if (!std::isfinite(f)) return "null";
  // fmt prints a float's own shortest form; going through double would print
  // 0.08f as 0.07999999821186066.
  std::string s = fmt::format("{}", f);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

struct ValueToJson {
  std::string operator()(std::int32_t i) const { return fmt::format("{}", i); }
  std::string operator()(float f) const { return json_float(f); }
  std::string operator()(const std::string& s) const { return json_string(s); }
};

}  // namespace

std::string prefs_to_json(const std::vector<PrefEntry>& entries) {
  std::string out = "{";
  for (const PrefEntry& e : entries) {
    if (out.size() > 1) out += ',';
    out += json_string(e.key);
    out += ':';
    out += std::visit(ValueToJson{}, e.value);
  }
  out += '}';
  return out;
}

}  // namespace nl
