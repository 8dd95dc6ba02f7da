#pragma once
// A behaviour that writes every hook it receives into a shared journal, so a
// test can assert the order the engine calls them in.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

namespace nl::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& j, std::string label) : j_(&j), label_(std::move(label)) {}
  bool with_routine = false;  // start a per-frame routine from on_start

  void on_create() override { log("create"); }
  void on_enable() override { log("enable"); }
  void on_start() override {
    log("start");
    if (with_routine) start(tick());
  }
  void on_frame() override { log("frame"); }
  void after_frame() override { log("after"); }
  void on_disable() override { log("disable"); }
  void on_destroy() override { log("destroy"); }

  Routine tick() {
    for (;;) {
      co_await next_frame();
      log("routine");
    }
  }

 private:
  void log(const char* hook) { j_->push_back(label_ + ":" + hook); }
  Journal* j_;
  std::string label_;
};

}  // namespace nl::test
