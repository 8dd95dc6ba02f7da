// Quitting: the engine of this run stops at the end of the frame.
#include "platform/services/services.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace nl::services {

void quit() {
  Engine* e = Engine::current_or_null();
  if (!e) {
    log::warn("quit requested with no engine running");
    return;
  }
  log::info("quit requested");
  e->request_quit();
}

}  // namespace nl::services
