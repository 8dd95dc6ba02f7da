#pragma once
// Component types registered for the scene data tests only.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/scene_data/action.hpp"
#include "platform/scene_data/color.hpp"

namespace nl::test {

/// Receives operations; counts what reached it.
class TestTarget : public Component {
 public:
  std::int32_t count = 0;
  float speed = 0;
  std::string label;
  bool flag = false;
  int hits = 0;

  void Hit() { ++hits; }
  void SetCount(std::int32_t v) { count = v; }
  void SetSpeed(float v) { speed = v; }
  void SetLabel(std::string v) { label = std::move(v); }
  void SetFlag(bool v) { flag = v; }
  void Explode() { throw std::runtime_error("boom"); }
};

/// Inherits TestTarget's fields and operations through its table.
class TestDerivedTarget : public TestTarget {};

/// Has no make(): it cannot be added from scene data.
class TestAbstract : public Component {
 public:
  virtual void pure() = 0;
};

/// One field of every kind the tables bind.
class TestFieldKinds : public Component {
 public:
  bool flag = false;
  std::int32_t count = 0;
  float speed = 0;
  std::string label;
  Color tint;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 v4{0};
  std::vector<float> times;
  std::vector<std::string> names;
  Ref<SceneObject> target;
  Ref<TestTarget> other;
  std::vector<Ref<SceneObject>> targets;
  Action on_click;

  /// What the fields held when the engine first woke this component.
  std::string seen_at_create;
  void on_create() override;
};

}  // namespace nl::test
