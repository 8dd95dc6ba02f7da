// Object-level fields by name, as the loader and the console set and print them.
#include "platform/scene_data/object_fields.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {
namespace {

using ::testing::HasSubstr;
using json = nlohmann::json;

// Object fields are set and read by name on real SceneObjects, first with values that must be
// accepted and then with values that must raise BindError. The rows of a table share one object,
// so its combined state can be checked after the loop, such as the facing that follows from the
// rotation row.
TEST(ObjectFields, SetAndGetEachField) {
  Engine e;
  SceneObject& o = e.create_object("Car");
  struct Case {
    const char* name;
    json value;
    json printed;
  } cases[] = {
      {"name", "Truck", "Truck"},
      {"tag", "Player", "Player"},
      {"active", false, false},
      {"keep_across_loads", true, true},
      {"local_position", {1, 2.5, -3}, {1, 2.5, -3}},
      {"local_rotation", {0, 90, 0}, {0, 90, 0}},
      {"local_scale", {2, 2, 2}, {2, 2, 2}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_object_field(o, c.name, c.value);
    json got = get_object_field(o, c.name);
    if (got.is_array()) {
      // A tolerance is used because an angle such as 90 need not come back as exactly 90 after
      // being stored.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i].get<double>(), c.printed[i].get<double>(), 1e-4);
    } else {
      EXPECT_EQ(got, c.printed);
    }
  }
  EXPECT_FALSE(o.active_self());
  EXPECT_NEAR(o.forward().x, 1.0f, 1e-5);  // 90 degrees about y turns +z towards +x
}

TEST(ObjectFields, RefusesWhatDoesNotFit) {
  Engine e;
  SceneObject& parent = e.create_object("Parent");
  // The parent matters: it makes keep_across_loads invalid here, while the top-level Car above
  // accepts it.
  SceneObject& child = e.create_object("Child", &parent);
  // The 1e39 is finite as a double but above the largest float, about 3.4e38, so it has to be
  // refused before it is stored as infinity.
  struct Case {
    const char* name;
    json value;
    const char* expected;
  } cases[] = {
      {"colour", 1, "no object field \"colour\"; object fields: name, tag, active"},
      {"active", "yes", "expected a bool"},
      {"local_scale", {1, 2}, "expected an array of 3 numbers"},
      {"local_position", {0, 1e39, 0}, "finite numbers"},
      {"keep_across_loads", true, "only top-level objects are kept"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      set_object_field(child, c.name, c.value);
      ADD_FAILURE() << "accepted";
    } catch (const BindError& err) {
      EXPECT_THAT(err.what(), HasSubstr(c.expected));
    }
  }
  EXPECT_THROW(get_object_field(child, "colour"), BindError);
  // A refused value must leave the object as it was.
  EXPECT_FALSE(child.keep_across_loads);
  EXPECT_EQ(child.transform.local_position, glm::vec3(0));
}

}  // namespace
}  // namespace nl
