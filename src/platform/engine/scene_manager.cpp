/*
 * Resolves a scene name or index to a checked position in the build list and keeps it as the
 * single pending load, which a later valid request overwrites.
 */
#include "platform/engine/scene_manager.hpp"

#include "platform/engine/log.hpp"

namespace nl {

void SceneManager::load(std::string_view name) {
  if (auto i = index_of(name)) {
    pending_ = *i;
  } else {
    log::errorf("no scene named \"{}\" in the build list", name);
  }
}

void SceneManager::load(int index) {
  if (index < 0 || index >= static_cast<int>(list_.size())) {
    log::errorf("no scene at build index {}", index);
    return;
  }
  pending_ = index;
}

std::string SceneManager::active_name() const {
  // The list can be replaced after a load, so the upper bound matters too.
  return active_ >= 0 && active_ < static_cast<int>(list_.size()) ? list_[active_].name : std::string{};
}

// With duplicate names the lowest index wins.
std::optional<int> SceneManager::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (list_[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace nl
