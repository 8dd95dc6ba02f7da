#pragma once
// Runs the built program in an offscreen window and reads back its
// screenshot, for tests that look at what the window shows.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace nl::test {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Shot {
  int status = -1;
  std::string err, out;
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
  /// Pixels in [x0, x1) x [y0, y1) for which `pred` holds.
  int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
    return n;
  }
  /// True when the window could not open here (no GL): the test is skipped.
  bool no_gl() const { return status == 2 && err.find("cannot open a window") != std::string::npos; }
  /// The pictures the script's own `screenshot {shot:NAME}` lines took, by NAME.
  std::map<std::string, Shot> named;
};

/// Reads a PNG into `shot` (nothing when it is not there).
inline void read_png(const std::filesystem::path& png, Shot& shot) {
  int n = 0;
  if (unsigned char* data = stbi_load(png.c_str(), &shot.w, &shot.h, &n, 3)) {
    shot.px.assign(data, data + static_cast<std::size_t>(shot.w) * static_cast<std::size_t>(shot.h) * 3);
    stbi_image_free(data);
  }
}

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

/// Runs `script` (none when empty) on `content` in a `w`x`h` offscreen window
/// with `extra` arguments and a fresh data dir; reads back the last frame, and
/// what it printed. A `{shot:NAME}` in the script names a picture file of its
/// own (for the console's `screenshot`), read back into `named[NAME]`.
inline Shot shoot_window(const std::filesystem::path& content, int w, int h, const std::vector<std::string>& extra,
                         const std::string& script) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::path(testing::TempDir()) / "nl-shot-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  const fs::path dir = tmpl, png = dir / "shot.png";
  std::string cmd = "env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + shell_quote(NL_BINARY) +
                    " --data-dir " + shell_quote((dir / "data").string()) + " --content " +
                    shell_quote(content.string()) + " --size " + std::to_string(w) + "x" + std::to_string(h) +
                    " --no-vsync --screenshot " + shell_quote(png.string());
  std::vector<std::string> names;
  std::string text = script;
  for (std::size_t at; (at = text.find("{shot:")) != std::string::npos;) {
    const std::size_t end = text.find('}', at);
    if (end == std::string::npos) break;
    names.push_back(text.substr(at + 6, end - at - 6));
    text.replace(at, end - at + 1, "\"" + (dir / (names.back() + ".png")).string() + "\"");
  }
  if (!script.empty()) {
    std::ofstream(dir / "script") << text;
    cmd += " --script " + shell_quote((dir / "script").string());
  }
  for (const auto& a : extra) cmd += " " + shell_quote(a);
  cmd += " >" + shell_quote((dir / "out").string()) + " 2>" + shell_quote((dir / "err").string());
  const int raw = std::system(cmd.c_str());
  Shot shot;
  shot.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::stringstream err;
  err << std::ifstream(dir / "err").rdbuf();
  shot.err = err.str();
  std::stringstream out;
  out << std::ifstream(dir / "out").rdbuf();
  shot.out = out.str();
  read_png(png, shot);
  for (const std::string& name : names) read_png(dir / (name + ".png"), shot.named[name]);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return shot;
}

}  // namespace nl::test
