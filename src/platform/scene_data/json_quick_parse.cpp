/*
 * Parses plain JSON in one pass over the text, building the nlohmann tree in place and giving up
 * at the first thing it does not handle. Work starts at document; value picks a routine by the
 * next character, and object and array call value again for their children, one depth level
 * further down. They share one cursor that only moves forward, and a false is passed straight up,
 * so no error text is made here. On false the output may hold a half-built tree, which the caller
 * has to discard.
 */
#include "platform/scene_data/json_quick_parse.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace nl {
namespace {

using json = nlohmann::json;

class QuickParser {
 public:
  QuickParser(std::string_view text, int max_depth)
      : p_(text.data()), end_(text.data() + text.size()), max_depth_(max_depth) {}

  // Text after the value is refused too: in "1 2" the 1 parses, but the cursor stops at the 2,
  // short of the end.
  bool document(json& out) {
    skip_space();
    if (!value(out, 0)) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  void skip_space() {
    // A scene file is half indentation: eight spaces are passed at a time.
    for (;;) {
      while (end_ - p_ >= 8) {
        // The eight bytes compared are all equal, so byte order does not matter, and memcpy allows
        // an unaligned read. After a newline, 12 spaces and a quote, the newline is passed singly,
        // eight spaces in one step and the last four singly.
        std::uint64_t w;
        std::memcpy(&w, p_, 8);
        if (w != 0x2020202020202020ull) break;
        p_ += 8;
      }
      if (p_ == end_ || (*p_ != ' ' && *p_ != '\n' && *p_ != '\r' && *p_ != '\t')) return;
      ++p_;
    }
  }

  bool literal(std::string_view word) {
    // The length is compared first so that the view cannot reach past the end: with "tru" left, 3
    // < 4 already fails.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool value(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': out = true; return literal("true");
      case 'f': out = false; return literal("false");
      case 'n': out = nullptr; return literal("null");
      default: return number(out);
    }
  }

  bool object(json& out, int depth) {
    // The outermost container has depth 1, so a max_depth of 256 lets 256 nest and refuses the
    // 257th before recursing into it.
    if (depth > max_depth_) return false;
    ++p_;
    out = json::object();
    auto& obj = out.get_ref<json::object_t&>();
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_space();
      if (p_ == end_ || *p_ != '"') return false;
      std::string key;
      if (!string(key)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skip_space();
      // Keys are compared after their escapes are resolved, so "a/b" and "a\/b" count as
      // duplicates.
      auto [it, inserted] = obj.emplace(std::move(key), nullptr);
      if (!inserted) return false;  // the full reader names the duplicate
      if (!value(it->second, depth)) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      return true;
    }
  }

  bool array(json& out, int depth) {
    if (depth > max_depth_) return false;
    ++p_;
    out = json::array();
    auto& arr = out.get_ref<json::array_t&>();
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    // Most arrays are a vector or a colour: room for four at once.
    arr.reserve(4);
    for (;;) {
      skip_space();
      // The element is added as null and then filled in place; nested calls grow their own arrays,
      // not this one, so the reference holds. In "[1,]" the new element meets the ']', which
      // number refuses, so a trailing comma fails.
      arr.emplace_back();
      if (!value(arr.back(), depth)) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      return true;
    }
  }

  // ASCII only, without \u escapes: anything else goes to the full reader,
  // which checks UTF-8 and surrogate pairs.
  bool string(std::string& out) {
    ++p_;
    const char* run = p_;
    for (;;) {
      if (p_ == end_) return false;
      // Where char is signed, bytes from 0x80 up would be negative and the comparison with 0x80
      // below could not match them.
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') {
        ++p_;
        continue;
      }
      // Plain characters are copied in runs, not one by one. For a\nb the run "a" is appended
      // here, then the newline, and a new run starts at b.
      out.append(run, p_);
      if (++p_ == end_) return false;
      switch (*p_) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return false;
      }
      run = ++p_;
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // JSON's number grammar, then the same kinds nlohmann gives: an integer
  // that fits is signed when negative, unsigned otherwise; the rest is a double.
  bool number(json& out) {
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_ || !digit(*p_)) return false;
    // A leading zero ends the integer part. For "01" this yields 0 and leaves the 1, which the
    // caller then refuses because it is neither a separator nor the end.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    // An integer out of range falls through to the double below: 18446744073709551615 still fits
    // the unsigned type, one more does not.
    if (integer) {
      if (*start == '-') {
        std::int64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc{} && r.ptr == p_) {
          out = v;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc{} && r.ptr == p_) {
          out = v;
          return true;
        }
      }
    }
    // Correctly rounded, like the strtod the full reader uses.
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    // A number outside the range of double, such as 1e999, is declined here and left to the full
    // reader.
    if (r.ec != std::errc{} || r.ptr != p_) return false;
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
  int max_depth_;
};

}  // namespace

bool quick_parse_json(std::string_view text, json& out, int max_depth) {
  return QuickParser(text, max_depth).document(out);
}

}  // namespace nl
