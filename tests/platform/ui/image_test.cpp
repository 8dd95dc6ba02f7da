// Image::set_native_size sizes the rect to the sprite's pixels, read from the
// content root's images/, and leaves it alone when it cannot.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/ui/ui.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

// Builds a small content tree in a fresh temporary directory for each test and installs it as the
// global content. Tests run against that global, so it has to be cleared again afterwards.
class NativeSize : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::path(testing::TempDir()) / "nl-images-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, hence the mutable string.
    root_ = mkdtemp(tmpl.data());
    write("config.json", "{}");
    write("scenes/build_list.json", R"([{"name": "Only", "file": "scenes/Only.json"}])");
    write("scenes/Only.json", R"({"objects": []})");
    fs::create_directories(root_ / "images/opponents");
    // Four bytes a pixel give 140 bytes in rows of 28. Width and height differ, so swapping them
    // would fail the test.
    std::vector<unsigned char> pixels(7 * 5 * 4, 255);
    ASSERT_TRUE(stbi_write_png((root_ / "images/opponents/rival.png").c_str(), 7, 5, 4, pixels.data(), 7 * 4));
    write("images/broken.png", "not a picture");
    write("secret.png", "");  // outside images/
    // Opened last, once the files it is to find have been written.
    set_content(std::make_shared<const Content>(Content::open(root_)));
  }
  void TearDown() override {
    // The content is detached before the directory behind it disappears.
    set_content(nullptr);
    fs::remove_all(root_);
  }
  void write(const std::string& rel, const std::string& text) {
    // An output stream does not create missing directories, so the parent has to exist first.
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }

  fs::path root_;
};

TEST_F(NativeSize, TakesTheSpritesPixelSize) {
  struct Case {
    const char* sprite;
    glm::vec2 size;
  };
  // Every failing row expects the starting 40 by 30, which differs from both the picture's 7 by 5
  // and the default 100 by 100, so an untouched rect cannot be mistaken for a resized or reset
  // one.
  const Case cases[] = {
      {"opponents/rival.png", {7, 5}},
      {"missing.png", {40, 30}},
      {"broken.png", {40, 30}},
      {"../secret.png", {40, 30}},
      {"", {40, 30}},
  };
  Engine e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    SceneObject& o = e.create_object("Portrait");
    auto& rect = o.add_component<RectLayout>();
    rect.size = {40, 30};
    auto& image = o.add_component<Image>();
    image.sprite = c.sprite;
    image.set_native_size();
    EXPECT_EQ(rect.size, c.size);
  }
}

// Undoes the fixture's installation, so even a sprite that exists on disk cannot be read. No size
// is set here, so the rect keeps its default of 100 by 100.
TEST_F(NativeSize, WithoutContentTheSizeStays) {
  set_content(nullptr);
  Engine e;
  SceneObject& o = e.create_object("Portrait");
  auto& rect = o.add_component<RectLayout>();
  auto& image = o.add_component<Image>();
  image.sprite = "opponents/rival.png";
  image.set_native_size();
  EXPECT_EQ(rect.size, glm::vec2(100, 100));
}

}  // namespace
}  // namespace nl::test
