/*
 * Splits a script line into tokens that keep both their unquoted text and their byte range, from
 * which raw_from returns arguments as written, quotes included.
 */
#include "app/console/script.hpp"

namespace nl::console {
namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') break;
    Token t;
    t.begin = i;
    bool whole_quoted = line[i] == '"';
    int quoted_parts = 0;
    bool bare_part = false;
    // A `#` ends a token even without a space before it: `a#b` yields `a`, and the outer loop then
    // stops.
    while (i < line.size() && !is_space(line[i]) && line[i] != '#') {
      if (line[i] != '"') {
        t.text += line[i++];
        bare_part = true;
        continue;
      }
      ++quoted_parts;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Other backslashes stay as written: `\n` remains two characters.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        t.text += c;
      }
      if (!closed) throw ScriptError("unterminated quoted string");
    }
    t.end = i;
    // `"a"` counts as quoted; `"a"b` and `"a""b"` do not.
    t.quoted = whole_quoted && quoted_parts == 1 && !bare_part;
    out.push_back(std::move(t));
  }
  return out;
}

std::string_view Line::raw_from(std::size_t i) const {
  if (i + 1 >= tokens.size()) return {};
  std::size_t b = tokens[i + 1].begin, e = tokens.back().end;
  return std::string_view(text).substr(b, e - b);
}

}  // namespace nl::console
