// Render and quality settings: run-wide values that start afresh every run,
// the quality level's range, the memory override, and the render components
// as scene files write them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::test {
namespace {

// Checks settings held in static members, which outlive any single Engine, and the values that a
// JSON scene puts into render components. The settings tests write the statics directly or through
// their setters, then read them back, in two cases across the lifetime of an Engine. The last test
// builds a small scene from inline JSON and looks its objects up by path to compare their fields.
// Because the statics are shared by the whole process, a test has to set or reset what it relies
// on.
TEST(RenderSettings, StartAfreshEveryRun) {
  {
    Engine first;
    SceneObject& sky = first.create_object("ForestSky");
    RenderSettings::skybox = &sky.add_component<Material>();
    RenderSettings::sun = &first.create_object("Sun").add_component<Light>();
    RenderSettings::fog = false;
    RenderSettings::fog_color = {0.1f, 0.2f, 0.3f, 1};
    RenderSettings::fog_end = 5;
    QualitySettings::set_quality_level(1, false);
    QualitySettings::vsync_count = 0;
    QualitySettings::anti_aliasing = 1;
    // Shows that the assignment took hold, so the empty skybox seen under the second engine comes
    // from a reset.
    EXPECT_TRUE(RenderSettings::skybox);
  }
  Engine second;
  // Both were set to components created through the first engine, whose scope has ended; a value
  // carried over would belong to a finished run.
  EXPECT_FALSE(RenderSettings::skybox);
  EXPECT_FALSE(RenderSettings::sun);
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::fog_color, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_FLOAT_EQ(RenderSettings::fog_end, 400);
  EXPECT_EQ(QualitySettings::level, 3);
  EXPECT_EQ(QualitySettings::vsync_count, 1);
  EXPECT_EQ(QualitySettings::anti_aliasing, 0);
}

TEST(QualitySettings, LevelIsClampedToTheSixLevels) {
  const struct {
    int requested, level;
  } cases[] = {{0, 0}, {2, 2}, {5, 5}, {6, 5}, {-1, 0}, {1000, 5}, {INT32_MIN, 0}};
  Engine e;
  // Out-of-range requests land on the nearest end: 6 and 1000 give 5, -1 and INT32_MIN give 0.
  for (const auto& c : cases) {
    QualitySettings::set_quality_level(c.requested, false);
    EXPECT_EQ(QualitySettings::level, c.level) << "requested " << c.requested;
  }
}

TEST(SystemInfo, ReportsTheMachineUnlessOverridden) {
  // Zero clears any override left in the process, so the next reading is the machine's own.
  SystemInfo::override_memory_mb(0);
  const int measured = SystemInfo::system_memory_mb();
  EXPECT_GT(measured, 0);
  SystemInfo::override_memory_mb(3100);
  { Engine next_run; }  // the override is the process's, not the run's
  EXPECT_EQ(SystemInfo::system_memory_mb(), 3100);
  // A negative value clears the override just as zero does, bringing back the measured figure.
  SystemInfo::override_memory_mb(-5);
  EXPECT_EQ(SystemInfo::system_memory_mb(), measured);
}

TEST(RenderScene, EveryFieldBindsByName) {
  auto content = std::make_shared<const Content>(Content::open(NL_SOURCE_DIR "/tests/fixtures/scene_data"));
  Engine e;
  content->build_json(e, nlohmann::json::parse(R"({"objects": [
    {"name": "Assets", "active": false, "children": [
      {"name": "Road", "components": [{"type": "Material", "color": [0.2, 0.2, 0.2], "color2": [1, 1, 1],
        "texture": "road.png", "main_texture_offset": [0, 0.5], "main_texture_scale": [1, 40]}]}]},
    {"name": "Camera", "components": [{"type": "Camera", "field_of_view": 70, "near_clip_plane": 0.1, "far_clip_plane": 500}]},
    {"name": "Sun", "components": [{"type": "Light", "color": [1, 0.9, 0.8], "intensity": 1.2}]},
    {"name": "Street", "components": [{"type": "MeshRenderer", "mesh": "road", "materials": [{"ref": "Assets/Road"}]}]}]})"),
                      "render test scene");
  auto* camera = e.find("Camera")->get_component<Camera>();
  EXPECT_FLOAT_EQ(camera->field_of_view, 70);
  EXPECT_FLOAT_EQ(camera->near_clip_plane, 0.1f);
  EXPECT_FLOAT_EQ(camera->far_clip_plane, 500);
  EXPECT_FLOAT_EQ(e.find("Sun")->get_component<Light>()->intensity, 1.2f);
  // The lookup by path succeeds although the parent, Assets, is inactive.
  auto* road = e.find("Assets/Road")->get_component<Material>();
  EXPECT_EQ(road->texture, "road.png");
  EXPECT_EQ(road->main_texture_scale, glm::vec2(1, 40));
  EXPECT_EQ(road->main_texture_offset, glm::vec2(0, 0.5f));
  // The scene gives three numbers for this colour; alpha is filled in as 1.
  EXPECT_EQ(road->color2, (Color{1, 1, 1, 1}));
  auto* street = e.find("Street")->get_component<MeshRenderer>();
  EXPECT_EQ(street->mesh, "road");
  // The ref names an object by path, yet resolves to the very Material component on it, not a
  // copy.
  EXPECT_EQ(street->material().get(), road);
}

}  // namespace
}  // namespace nl::test
