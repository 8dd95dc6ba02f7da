// A scenery scatter as scene data gives it: the prefab it repeats and its
// placements, five numbers each, with a clear load error for a list that is
// not whole placements of numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/render/scenery_scatter.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::test {
namespace {

using ::testing::HasSubstr;

const char* kFile = "scenes/Scatter.json";

void build_scatter(Engine& e, const std::string& placements) {
  const std::string text = R"({"objects": [
    {"name": "Trees", "components": [{"type": "SceneryScatter", "prefab": {"ref": "Trees/Tree"},
                                      "placements": )" +
                           placements + R"(}],
     "children": [{"name": "Tree", "active": false}]},
    {"name": "Twin", "local_position": [1, 2, 3], "local_rotation": [0, 90, 0], "local_scale": [2, 2, 2]}
  ]})";
  Content::open(NL_SOURCE_DIR "/tests/fixtures/scene_data").build_json(e, read_json_text(text, kFile), kFile);
}

TEST(SceneryScatter, ReadsThePrefabAndFiveNumbersAPlacement) {
  Engine e;
  build_scatter(e, "[1, 2, 3, 90, 2,  -4, 0, 5.5, 0, 0.5]");
  const auto* s = e.find("Trees")->get_component<SceneryScatter>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->prefab.get(), e.find("Trees/Tree"));
  ASSERT_EQ(s->placements.size(), 2u);
  EXPECT_EQ(s->placements[1], (ScatterPlacement{{-4, 0, 5.5f}, 0, 0.5f}));
  // A placement stands where an instance with the same position, turn and size would.
  const glm::mat4 placed = s->placements[0].local_matrix();
  const glm::mat4 twin = e.find("Twin")->transform.local_matrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(placed[c][r], twin[c][r], 1e-5f) << "column " << c << " row " << r;
}

struct BadCase {
  const char* what;
  const char* placements;
  const char* path;     // the JSON path the error points at
  const char* message;  // part of what it says
};

TEST(SceneryScatter, BadPlacementsAreLoadErrors) {
  const BadCase cases[] = {
      {"not whole placements", "[1, 2, 3, 4, 1, 6, 7]", "/placements", "7 numbers do not make whole placements"},
      {"a string among the numbers", R"([1, 2, 3, 4, 1, 6, "x", 8, 9, 1])", "/placements/6",
       "expected a number, found \"x\""},
      {"a size of zero", "[1, 2, 3, 4, 0]", "/placements/4", "scale must be above 0"},
      {"a negative size", "[1, 2, 3, 4, 1, 6, 7, 8, 9, -1]", "/placements/9", "scale must be above 0"},
      {"a list in place of a number", "[[1, 2, 3, 4, 1], 2, 3, 4, 1]", "/placements/0", "expected a number"},
      {"not a list", R"({"x": 1})", "/placements", "a flat array of numbers, five a placement"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    try {
      build_scatter(e, c.placements);
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& err) {
      EXPECT_EQ(err.file, kFile);
      EXPECT_THAT(err.json_path, ::testing::EndsWith(c.path));
      EXPECT_THAT(err.what(), HasSubstr(c.message));
    }
  }
}

}  // namespace
}  // namespace nl::test
