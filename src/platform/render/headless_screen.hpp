#pragma once
// The screen of a run without a window: nothing is drawn, but the UI is laid
// out on a window of the run's size and the pointer meets it there, the test
// ads first, as it does in the window. So a click at a pixel reaches what a
// player's would, and the keyboard and gamepad focus moves as it would there.
#include <glm/vec2.hpp>

#include "platform/engine/engine.hpp"
#include "platform/render/frame_rate_display.hpp"
#include "platform/render/screen.hpp"
#include "platform/render/screen_input.hpp"
#include "platform/render/ui_focus.hpp"
#include "platform/render/ui_pointer.hpp"

namespace nl {

class HeadlessScreen final : public Renderer, public Screen {
 public:
  explicit HeadlessScreen(Engine& engine, glm::vec2 size = kUiReference) : engine_(engine), size_(size) {}

  void after_input(Engine& engine) override {
    frame_rate_display::on_input(engine);
    ui_.update(engine, size_);
    UiFocus& focus = ui_focus();
    focus.observe(engine);
    // The layout for the focus is only worked out when a key or press could use it.
    if (focus_input_this_frame(engine.input())) focus.update(engine, size_);
  }
  void render(Engine&) override {}
  bool draws_world() const override { return false; }

  glm::vec2 size() const override { return size_; }
  void resize(glm::vec2 size) override { size_ = size; }
  void pointer_down(glm::vec2 p) override { input_.down(p, size_, engine_.input()); }
  void pointer_up(glm::vec2 p) override { input_.up(p, size_, engine_.input()); }
  void pointer_move(glm::vec2 p) override { input_.move(p, engine_.input()); }
  void wheel(glm::vec2 p, float notches) override { input_.wheel(p, notches, engine_.input()); }
  void key(Key k, bool down) override { input_.key(k, down, engine_.input()); }

 private:
  Engine& engine_;
  glm::vec2 size_;
  ScreenInput input_;
  UiPointer ui_;
};

}  // namespace nl
