/*
 * Holds the one backend in use, silent until open_device() swaps in the sound device; voice ids
 * handed out before a swap belong to the old backend.
 */
#include "platform/audio/audio.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/engine/log.hpp"

namespace nl::audio {
namespace {
std::unique_ptr<AudioBackend>& current() {
  static std::unique_ptr<AudioBackend> b = make_silent_backend();
  return b;
}
}  // namespace

AudioBackend& backend() { return *current(); }

bool open_device() {
  auto device = make_device_backend();
  if (!device) return false;
  current()->stop_all();
  current() = std::move(device);
  // A fresh backend has not been told the volume or the mute set earlier.
  current()->set_listener_volume(AudioListener::window_muted() ? 0.0f : AudioListener::volume());
  log::infof("sound through {}", current()->name());
  return true;
}

void close_device() {
  if (current()->name() == "silent") return;
  current() = make_silent_backend();
}

}  // namespace nl::audio
