/*
 * Converts between script tokens and values: the parse functions turn a whole token into a number
 * or bool, and dump writes JSON on one line. The parsers report failure through bad, which throws
 * a ScriptError naming the argument and what was expected. Both dump overloads share the recursive
 * write, so they differ only in the key order their JSON type keeps.
 */
#include "app/console/values.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace nl::console {
namespace {

[[noreturn]] void bad(const Token& t, std::string_view what, std::string_view expected) {
  throw ScriptError(fmt::format("{} must be {}, not \"{}\"", what, expected, t.text));
}

template <class N>
bool read_number(const std::string& s, N& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') {  // from_chars takes no plus sign
    ++b;
    // With the plus skipped by hand, `+-5` would otherwise be read as -5.
    if (b != e && *b == '-') return false;
  }
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole token must be used up: `12x` stops at the x and fails, as do an empty token and a
  // number out of N's range.
  return ec == std::errc() && p == e && b != e;
}

std::string number_text(double d) {
  // JSON has no infinity or NaN.
  if (!std::isfinite(d)) return "null";
  float f = static_cast<float>(d);
  // A value that fits a float exactly is printed in the float's shortest form: 0.1f widened to
  // double prints as 0.1, not 0.10000000149011612.
  std::string s = static_cast<double>(f) == d ? fmt::format("{}", f) : fmt::format("{}", d);
  // Keeps floats apart from integers: 3 becomes 3.0, while 1e+20 already has its e.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

template <class J>
void write(const J& j, std::string& out) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out += "null";
      break;
    case nlohmann::json::value_t::boolean:
      out += j.template get<bool>() ? "true" : "false";
      break;
    case nlohmann::json::value_t::number_integer:
      out += fmt::format("{}", j.template get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      out += fmt::format("{}", j.template get<std::uint64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      out += number_text(j.template get<double>());
      break;
    case nlohmann::json::value_t::string:
    case nlohmann::json::value_t::binary:
      // Names and saved strings are outside input: bad UTF-8 must not stop the output.
      out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      break;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : j) {
        if (!first) out += ',';
        first = false;
        write(e, out);
      }
      out += ']';
      break;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ',';
        first = false;
        // Made into a JSON string so that a key gets the same escaping and UTF-8 replacement as a
        // string value.
        out += J(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += ':';
        write(it.value(), out);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

std::int32_t parse_int32(const Token& t, std::string_view what) {
  std::int32_t v = 0;
  if (!read_number(t.text, v)) bad(t, what, "a 32-bit integer");
  return v;
}

std::uint64_t parse_count(const Token& t, std::string_view what) {
  std::uint64_t v = 0;
  if (t.text.starts_with('-') || !read_number(t.text, v)) bad(t, what, "a whole number >= 0");
  return v;
}

float parse_float(const Token& t, std::string_view what) {
  float v = 0;
  // from_chars accepts `inf` and `nan`, so isfinite has to refuse them.
  if (!read_number(t.text, v) || !std::isfinite(v)) bad(t, what, "a number");
  return v;
}

double parse_seconds(const Token& t, std::string_view what) {
  double v = 0;
  if (!read_number(t.text, v) || !std::isfinite(v) || v < 0) bad(t, what, "a number of seconds >= 0");
  return v;
}

bool parse_bool(const Token& t, std::string_view what) {
  if (t.text == "true") return true;
  if (t.text == "false") return false;
  bad(t, what, "true or false");
}

std::string dump(const nlohmann::json& j) {
  std::string out;
  write(j, out);
  return out;
}

std::string dump(const nlohmann::ordered_json& j) {
  std::string out;
  write(j, out);
  return out;
}

}  // namespace nl::console
