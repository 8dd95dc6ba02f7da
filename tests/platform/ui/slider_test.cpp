// Sliders clamp to their range and call on_change with the new value, at the
// next UI step, only when the value moved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_test_receiver.hpp"

namespace nl::test {
namespace {

using Seen = std::vector<std::string>;

TEST(Slider, SlideClampsAndReportsTheNewValue) {
  struct Case {
    const char* what;
    float min, max, start, slide;
    float value;
    Seen seen;
  };
  // A report depends on the value after clamping, not on the input: sliding to 7 from 1 clamps to
  // 1 and stays silent, while 3 from 0.5 clamps to 1 and is reported. With the range reversed (min
  // 1, max 0), 2 still lands on 1, the larger end.
  const Case cases[] = {
      {"inside the range", 0, 1, 0.5f, 0.25f, 0.25f, {"SetVolume(0.25)@2", "frame@2"}},
      {"above max", 0, 1, 0.5f, 3, 1, {"SetVolume(1)@2", "frame@2"}},
      {"below min", 0.2f, 1, 0.5f, -1, 0.2f, {"SetVolume(0.2)@2", "frame@2"}},
      {"infinity", 0, 1, 0.5f, INFINITY, 1, {"SetVolume(1)@2", "frame@2"}},
      {"unchanged", 0, 1, 0.5f, 0.5f, 0.5f, {"frame@2"}},
      {"clamped to where it is", 0, 1, 1, 7, 1, {"frame@2"}},
      {"NaN is ignored", 0, 1, 0.5f, NAN, 0.5f, {"frame@2"}},
      {"reversed range", 1, 0, 0.5f, 2, 1, {"SetVolume(1)@2", "frame@2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    SceneObject& target = e.create_object("SoundManager");
    auto& receiver = target.add_component<UiTestReceiver>();
    auto& slider = e.create_object("VolumeSlider").add_component<Slider>();
    slider.min = c.min;
    slider.max = c.max;
    slider.value = c.start;
    // The bound 0.0 never shows up in the log, because the slider's new value takes its place as
    // the argument.
    slider.on_change = {&target, "SetVolume", 0.0};
    e.run_frame();
    // Removes what frame 1 logged, so that only the slide's effect and frame 2 remain.
    receiver.seen.clear();

    slider.slide(c.slide);
    // The value changes at once; only the call to the receiver waits for the next frame.
    EXPECT_FLOAT_EQ(slider.value, c.value);
    e.run_frame();
    EXPECT_EQ(receiver.seen, c.seen);
  }
}

TEST(Slider, SetValueWithoutNotifyClampsSilently) {
  Engine e;
  SceneObject& target = e.create_object("SoundManager");
  auto& receiver = target.add_component<UiTestReceiver>();
  auto& slider = e.create_object("MusicSlider").add_component<Slider>();
  slider.on_change = {&target, "SetVolume", 0.0};
  slider.set_value_without_notify(0.6f);
  EXPECT_FLOAT_EQ(slider.value, 0.6f);
  // No range is set in this test, so 4 comes down to the default maximum of 1.
  slider.set_value_without_notify(4);
  EXPECT_FLOAT_EQ(slider.value, 1.0f);
  slider.set_value_without_notify(NAN);
  EXPECT_FLOAT_EQ(slider.value, 1.0f);
  // Two frames give a wrongly queued change time to arrive; the log holding nothing but frame
  // entries shows that none was queued.
  e.run_frames(2);
  EXPECT_EQ(receiver.seen, (Seen{"frame@1", "frame@2"}));
}

}  // namespace
}  // namespace nl::test
