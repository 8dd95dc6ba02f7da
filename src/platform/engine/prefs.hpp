#pragma once
// The preference store seen by game code: 32-bit ints, 32-bit floats and
// strings by key. Reads of a missing key, or of a key stored with another
// type, give the caller's default. Every write is committed when it is made.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nl {

using PrefValue = std::variant<std::int32_t, float, std::string>;

struct PrefEntry {
  std::string key;
  PrefValue value;
};

class Prefs {
 public:
  virtual ~Prefs() = default;

  virtual std::int32_t get_int(std::string_view key, std::int32_t def) = 0;
  std::int32_t get_int(std::string_view key) { return get_int(key, 0); }
  virtual float get_float(std::string_view key, float def) = 0;
  virtual std::string get_string(std::string_view key, std::string_view def) = 0;

  virtual void set_int(std::string_view key, std::int32_t value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;

  virtual bool has_key(std::string_view key) = 0;
  virtual void delete_key(std::string_view key) = 0;

  /// Runs `writes`; every write made inside commits together, or none does.
  /// Nested batches join the outer one.
  virtual void batch(const std::function<void()>& writes) = 0;

  /// Forces the store to disk (writes are already durable; this checkpoints).
  virtual void save() = 0;

  /// Every stored value, sorted by key.
  virtual std::vector<PrefEntry> all() = 0;

  /// Why values written this run are not all on disk ("" when they are, or
  /// when the store was never meant to keep them). A store that can retry
  /// does so here too, now and then, so a display that asks each frame sees
  /// the problem go once the disk has room again.
  virtual std::string save_problem() { return {}; }
};

}  // namespace nl
