/*
 * Tests which font files font_problem refuses, and that those it passes can be rasterised by
 * stb_truetype. The first two tests load the shipped font and damage copies of it with fixed
 * seeds, so each run sees the same bytes. An empty string from font_problem means the file is
 * accepted; only then does the damage test hand it to bake. The last test goes through
 * gl::Font::load_default instead, with a bad font in the content, and looks in the log for the
 * fallback.
 */
#include <stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/log.hpp"
#include "platform/render/font_check.hpp"
#include "platform/render/gl_font.hpp"
#include "platform/scene_data/loader.hpp"
#include "../scene_data/temp_content.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;
// Character codes 32 to 255, as 32 + 224 = 256 is one past the last.
constexpr int kFirst = 32, kCount = 224;  // what the UI font bakes

std::vector<unsigned char> shipped_font() {
  std::ifstream in(fs::path(NL_SOURCE_DIR) / "data" / "fonts" / "DejaVuSans.ttf", std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the size assertion in the first test
  // reports.
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the UI font does with a file the check let through.
void bake(const std::vector<unsigned char>& ttf) {
  std::vector<unsigned char> atlas(512 * 512);
  stbtt_bakedchar chars[kCount];
  // The call takes no file length, so a bad offset inside the font could lead it past the vector's
  // end. The result is dropped: only the reads matter here.
  stbtt_BakeFontBitmap(ttf.data(), 0, 32, atlas.data(), 512, 512, kFirst, kCount, chars);
}

TEST(FontCheck, TruncatedEmptyAndRandomFilesAreRefusedAndAGoodOneTaken) {
  const std::vector<unsigned char> good = shipped_font();
  // Also keeps the slices below, up to 4096 bytes in, within the vector.
  ASSERT_GT(good.size(), 100'000u);
  EXPECT_EQ(font_problem(good, kFirst, kCount), "");

  std::mt19937 rng(22);
  std::vector<unsigned char> noise(good.size());
  for (auto& b : noise) b = static_cast<unsigned char>(rng());
  std::vector<unsigned char> noise_with_header = noise;
  // The header gets this case past the check that stops plain noise, so the refusal comes from the
  // table offsets.
  std::copy(good.begin(), good.begin() + 12, noise_with_header.begin());  // a real header over garbage tables
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "too short for a font"},
      {"the header only", {good.begin(), good.begin() + 12}, "the table directory lies outside the file"},
      {"cut to 4 KB", {good.begin(), good.begin() + 4096}, "lies outside the file"},
      {"cut in half", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}, "lies outside the file"},
      {"one byte short", {good.begin(), good.end() - 1}, "lies outside the file"},
      {"random bytes", noise, "not a TrueType font"},
      {"a header over random bytes", noise_with_header, "lies outside the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(font_problem(c.bytes, kFirst, kCount), ::testing::HasSubstr(c.reason));
  }
}

// Damage anywhere in a good font: whatever the check lets through, the
// rasteriser draws without reading past the file (the sanitizer build says so).
TEST(FontCheck, WhatPassesIsSafeToDrawWhereverTheFileIsDamaged) {
  const std::vector<unsigned char> good = shipped_font();
  std::mt19937 rng(7);
  int refused = 0, drawn = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<unsigned char> bytes = good;
    // Odd rounds hit the directory and the small tables at the front, even ones anywhere (mostly outlines).
    for (int k = 0; k < 8; ++k) {
      // Index 4096 and above is reached on even rounds only.
      const std::size_t at = round % 2 ? rng() % 4096 : rng() % bytes.size();
      bytes[at] = static_cast<unsigned char>(rng());
    }
    if (font_problem(bytes, kFirst, kCount).empty()) {
      bake(bytes);
      ++drawn;
    } else {
      ++refused;
    }
  }
  // Both outcomes must occur, or the loop would have exercised just one side of the check.
  EXPECT_GT(refused, 0);
  EXPECT_GT(drawn, 0);
}

TEST(FontCheck, ABadContentFontFallsBackToTheSystemsWithAWarning) {
  if (!fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "no system DejaVu font";
  TempContent t({{"scenes/build_list.json", R"([{"name": "Only", "file": "scenes/Only.json"}])"},
                 {"scenes/Only.json", R"({"objects": []})"},
                 {"fonts/DejaVuSans.ttf", std::string(5000, '\x01')}});
  set_content(std::make_shared<Content>(Content::open(t.root())));
  // Drops earlier lines, so a match below comes from this load.
  log::clear_recent();
  auto font = gl::Font::load_default(/*upload=*/false);
  // The content set above is shared state, so it is unset before the checks and does not reach
  // later tests.
  set_content(nullptr);
  EXPECT_NE(font, nullptr);
  auto lines = log::recent(20);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find("DejaVuSans.ttf cannot be used (not a TrueType font); trying the system's") != std::string::npos;
  }));
}

}  // namespace
}  // namespace nl::test
