#pragma once
// The preference store kept in one SQLite file. Reads come from an in-memory
// copy; every write outside a batch is its own committed transaction, and a
// batch commits all its writes in one.
//
// Floats are saved as their 32-bit pattern, so every value (NaN, infinities,
// -0) reads back bit for bit; a readable double copy sits beside it (NULL for
// NaN) for anyone looking at the file by hand.
//
// Safe to call from any thread; a batch holds the store until it ends.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/prefs.hpp"

namespace nl {

class SqlitePrefs final : public Prefs {
 public:
  /// Opens or creates the store at `file` (parent directories too); a path of
  /// ":memory:" gives a store that keeps nothing. A file that is not a valid
  /// store is renamed to `<file>.corrupt-<UTC time>` (never deleted), reported
  /// in the log, and a new store is created. If no store can be written at
  /// `file` (read-only, full disk) the result plays on in memory, from the
  /// file's values when it can read them, logs an error, and saves what was
  /// written once the file can be written again (never over a file it could
  /// not read). Never null.
  static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& file);

  /// The values saved in `file`, read without changing anything there (no
  /// side files made, nothing moved, nothing created); std::nullopt with the
  /// reason in `why` when it is not a store that can be read.
  static std::optional<std::vector<PrefEntry>> read(const std::filesystem::path& file, std::string& why);

  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  std::int32_t get_int(std::string_view key, std::int32_t def) override;
  using Prefs::get_int;
  float get_float(std::string_view key, float def) override;
  std::string get_string(std::string_view key, std::string_view def) override;

  /// A write that fails (disk full, I/O error) is logged; the value stays
  /// readable for this run and is saved again with the next write or save().
  void set_int(std::string_view key, std::int32_t value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;

  bool has_key(std::string_view key) override;
  void delete_key(std::string_view key) override;

  /// If `writes` throws, its writes are undone (in memory too) and the
  /// exception propagates; an inner batch that throws undoes only its own.
  void batch(const std::function<void()>& writes) override;

  void save() override;
  std::vector<PrefEntry> all() override;

  /// True when nothing written reaches a file (":memory:" or the fallback).
  bool in_memory() const;
  /// "" while every value written has reached the file (always for ":memory:").
  std::string save_problem() override;

  struct State;  // opaque; lives in the .cpp

 private:
  explicit SqlitePrefs(std::unique_ptr<State> state);
  void put(std::string_view key, const PrefValue* value);

  std::unique_ptr<State> s_;
};

}  // namespace nl
