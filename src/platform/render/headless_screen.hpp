#pragma once
// The screen of a run without a window: nothing is drawn, but the UI is laid
// out on a window of the run's size and the pointer meets it there, as it
// does in the window. So a click at a pixel reaches what a player's would.
#include <glm/vec2.hpp>

#include "platform/engine/engine.hpp"
#include "platform/render/ui_pointer.hpp"

namespace nl {

class HeadlessScreen final : public Renderer {
 public:
  explicit HeadlessScreen(glm::vec2 size = kUiReference) : size_(size) {}
  void render(Engine& engine) override { pointer_.update(engine, size_); }
  glm::vec2 size() const { return size_; }
  void set_size(glm::vec2 size) { size_ = size; }

 private:
  glm::vec2 size_;
  UiPointer pointer_;
};

}  // namespace nl
