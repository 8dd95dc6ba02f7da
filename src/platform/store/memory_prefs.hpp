/*
 * Holds typed preferences in one ordered map that lives as long as the object. The setters store
 * under a copied key and replace an earlier value whatever its type; the getters go through get,
 * which falls back to the caller's default. Nothing reaches a file, so save has no work to do.
 */
#pragma once
// A preference store that keeps its values in memory only: a run that must
// leave the saved game as it found it (a replay) reads and writes here.
#include <map>

#include "platform/engine/prefs.hpp"

namespace nl {

class MemoryPrefs final : public Prefs {
 public:
  MemoryPrefs() = default;
  explicit MemoryPrefs(const std::vector<PrefEntry>& values) { replace_all(values); }

  std::int32_t get_int(std::string_view key, std::int32_t def) override { return get<std::int32_t>(key, def); }
  float get_float(std::string_view key, float def) override { return get<float>(key, def); }
  std::string get_string(std::string_view key, std::string_view def) override {
    return get<std::string>(key, std::string(def));
  }
  void set_int(std::string_view key, std::int32_t value) override { values_[std::string(key)] = value; }
  void set_float(std::string_view key, float value) override { values_[std::string(key)] = value; }
  void set_string(std::string_view key, std::string_view value) override {
    values_[std::string(key)] = std::string(value);
  }
  bool has_key(std::string_view key) override { return values_.find(key) != values_.end(); }
  void delete_key(std::string_view key) override {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  }
  void batch(const std::function<void()>& writes) override { writes(); }
  void save() override {}
  std::vector<PrefEntry> all() override {
    std::vector<PrefEntry> out;
    for (const auto& [k, v] : values_) out.push_back({k, v});
    return out;
  }

  // Drops the current values first; when a key comes twice in the list, the last entry wins.
  void replace_all(const std::vector<PrefEntry>& values) {
    values_.clear();
    for (const PrefEntry& e : values) values_[e.key] = e.value;
  }

 private:
  template <class T>
  T get(std::string_view key, T def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // A value of another type is not converted: after set_int of 3, get_float returns def, not
    // 3.0.
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : def;
  }
  // std::less<> lets find take a string_view without building a string; the map's key order is
  // also the order all() returns.
  std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace nl
