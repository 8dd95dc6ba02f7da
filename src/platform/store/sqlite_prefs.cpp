#include "platform/store/sqlite_prefs.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/engine/log.hpp"

namespace nl {
namespace fs = std::filesystem;
namespace {

// Marks the file as ours, so another program's SQLite file is not taken for a store.
constexpr int kApplicationId = 0x4E4C5046;
// Long enough to ride out another instance's commit, short enough not to stall a frame for long.
constexpr int kBusyTimeoutMs = 1000;
// How often a store that cannot write tries again when nothing new is written.
constexpr auto kRetryEvery = std::chrono::seconds(1);

// `type` is the PrefValue index: 0 int in ival, 1 float with its bit pattern
// in ival (fval only for reading by hand), 2 string in sval.
std::string create_schema_sql() {
  return fmt::format(
      "BEGIN IMMEDIATE;"
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
      " ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID;"
      "PRAGMA application_id = {};"
      "COMMIT;",
      kApplicationId);
}

constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival,"
    " fval = excluded.fval, sval = excluded.sval";

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
struct DbDeleter {
  void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
using Db = std::unique_ptr<sqlite3, DbDeleter>;

// Thrown only while opening; open() decides what to do with the file.
struct OpenError {
  int rc;       // SQLite result code, or SQLITE_CORRUPT for a check of ours
  std::string reason;
  std::string os = {};  // the system's word for it, when the system refused
};

bool ok(int rc) { return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE; }

// "No space left on device" says more to a player than "disk I/O error".
std::string os_reason(sqlite3* db) {
  const int e = db ? sqlite3_system_errno(db) : 0;
  return e ? std::strerror(e) : std::string();
}

void check(sqlite3* db, int rc, std::string_view what) {
  if (!ok(rc)) throw OpenError{rc, fmt::format("{}: {}", what, sqlite3_errmsg(db)), os_reason(db)};
}

Stmt prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  Stmt owned(s);
  // A statement of ours that does not compile means the table is not ours.
  if (rc == SQLITE_ERROR) rc = SQLITE_CORRUPT;
  check(db, rc, sql);
  return owned;
}

// Resets a statement however its step ended, so it never holds a read open.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

int step(sqlite3_stmt* s) {
  Reset r{s};
  return sqlite3_step(s);
}

std::int64_t query_int(sqlite3* db, const char* sql) {
  Stmt s = prepare(db, sql);
  int rc = sqlite3_step(s.get());
  check(db, rc, sql);
  return rc == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

std::string column_text(sqlite3_stmt* s, int col) {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

void quick_check(sqlite3* db) {
  Stmt s = prepare(db, "PRAGMA quick_check");
  std::vector<std::string> findings;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW && findings.size() < 4) {
    std::string line = column_text(s.get(), 0);
    std::replace(line.begin(), line.end(), '\n', ' ');
    findings.push_back(std::move(line));
  }
  check(db, rc, "integrity check");
  if (findings != std::vector<std::string>{"ok"}) {
    throw OpenError{SQLITE_CORRUPT, fmt::format("integrity check: {}", fmt::join(findings, "; "))};
  }
}

void check_schema(sqlite3* db) {
  if (query_int(db, "PRAGMA application_id") != kApplicationId) {
    throw OpenError{SQLITE_CORRUPT, "holds tables but is not a preference store"};
  }
  Stmt s = prepare(db, "PRAGMA table_info(prefs)");
  std::vector<std::string> columns;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) columns.push_back(column_text(s.get(), 1));
  check(db, rc, "reading the table layout");
  const std::vector<std::string> expected{"key", "type", "ival", "fval", "sval"};
  if (columns != expected) {
    throw OpenError{SQLITE_CORRUPT, fmt::format("prefs table has columns [{}]", fmt::join(columns, ", "))};
  }
}

// A saved row is outside input: anything but the three shapes we write is
// ignored (the key reads as missing) rather than trusted.
std::optional<PrefValue> decode_row(sqlite3_stmt* s, std::string& why) {
  const bool has_ival = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
  const std::int64_t ival = sqlite3_column_int64(s, 2);
  switch (sqlite3_column_int64(s, 1)) {
    case 0:
      if (has_ival && ival >= std::numeric_limits<std::int32_t>::min() &&
          ival <= std::numeric_limits<std::int32_t>::max()) {
        return PrefValue(static_cast<std::int32_t>(ival));
      }
      why = "int value missing or outside 32 bits";
      return std::nullopt;
    case 1:
      if (has_ival && ival >= 0 && ival <= std::numeric_limits<std::uint32_t>::max()) {
        return PrefValue(std::bit_cast<float>(static_cast<std::uint32_t>(ival)));
      }
      why = "float bit pattern missing or outside 32 bits";
      return std::nullopt;
    case 2:
      if (sqlite3_column_type(s, 4) == SQLITE_TEXT) return PrefValue(column_text(s, 4));
      why = "string value missing";
      return std::nullopt;
    default:
      why = fmt::format("unknown type {}", sqlite3_column_int64(s, 1));
      return std::nullopt;
  }
}

std::string utc_stamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// A stale WAL left beside a new store would be deleted by SQLite.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Renames the file and its side files together, or none of them: a main file
// left without its WAL, or a WAL left without its file, loses the last writes.
std::optional<fs::path> move_aside(const fs::path& file, std::string& err) {
  const std::string base = file.string() + ".corrupt-" + utc_stamp();
  fs::path aside = base;
  for (int n = 1;; ++n) {
    bool taken = path_exists(aside);
    for (const char* suffix : kSideSuffixes) taken = taken || path_exists(aside.string() + suffix);
    if (!taken) break;
    aside = fmt::format("{}-{}", base, n);
  }
  std::vector<std::pair<fs::path, fs::path>> moves{{file, aside}};
  for (const char* suffix : kSideSuffixes) {
    if (path_exists(file.string() + suffix)) moves.emplace_back(file.string() + suffix, aside.string() + suffix);
  }
  for (std::size_t i = 0; i < moves.size(); ++i) {
    std::error_code ec;
    fs::rename(moves[i].first, moves[i].second, ec);
    if (!ec) continue;
    err = fmt::format("cannot rename {}: {}", moves[i].first.string(), ec.message());
    while (i-- > 0) fs::rename(moves[i].second, moves[i].first, ec);
    return std::nullopt;
  }
  return aside;
}

// Only what shows the file itself is bad counts; a busy lock, a full disk or
// running out of file handles leaves a good store where it is.
bool file_is_invalid(const OpenError& e, const fs::path& file) {
  switch (e.rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return true;
    case SQLITE_CANTOPEN: {
      std::error_code ec;
      return path_exists(file) && (!fs::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0);
    }
    default:
      return false;
  }
}

// Checked before SQLite sees the file: given a non-database with a -wal
// beside it, SQLite would delete that WAL on close.
void check_header(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size == 0) return;  // missing, unreadable (SQLite reports it) or new
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, 16 bytes
  char head[sizeof kMagic] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  in.read(head, sizeof head);
  if (size < 100 || !std::equal(std::begin(head), std::end(head), std::begin(kMagic))) {
    throw OpenError{SQLITE_NOTADB, "not an SQLite file"};
  }
}

// SQLite makes the -shm file with the store's mode of the moment: a store once
// made read-only leaves a read-only -shm that keeps every later run read-only
// after the store has its write bit back. Only this game uses the data dir
// while it runs, so the side files may take the store's mode again.
void mend_side_file_modes(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || ::access(name.c_str(), W_OK) != 0) return;
  for (const char* suffix : {"-shm", "-wal"}) {
    const std::string side = name + suffix;
    if (!path_exists(side) || ::access(side.c_str(), W_OK) == 0) continue;
    if (::chmod(side.c_str(), st.st_mode & 0777) != 0)
      log::errorf("prefs: {} cannot be written and its mode cannot be mended: {}", side, std::strerror(errno));
  }
}

// A path as an SQLite file: URI (the characters URIs give a meaning escaped).
std::string file_uri(const std::string& path, const char* query) {
  std::string out = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f)
      out += fmt::format("%{:02X}", c);
    else
      out += static_cast<char>(c);
  }
  return out + "?" + query;
}

}  // namespace

struct SqlitePrefs::State {
  std::string name;  // the file, for messages
  bool in_memory = false;
  Db db;  // null only if even an in-memory database could not be made
  Stmt begin, commit, rollback, upsert, erase;

  std::recursive_mutex mu;
  std::map<std::string, PrefValue, std::less<>> values;
  // Keys whose saved row may differ from `values` (a failed write, or an open batch's keys).
  std::set<std::string, std::less<>> unsaved;
  // One per open batch: each key's value before the batch first wrote it.
  std::vector<std::map<std::string, std::optional<PrefValue>, std::less<>>> undo;
  bool failing = false;
  // A file store playing on in memory: may it write to `name` once it can?
  bool reconnect = false;
  // Why values are not reaching the file; "" while they are.
  std::string problem;
  std::chrono::steady_clock::time_point next_try{};

  void load();
  bool write_row(const std::string& key);
  bool flush();
  bool try_reconnect();
};

namespace {

std::unique_ptr<SqlitePrefs::State> connect(const std::string& name, bool on_disk) {
  auto s = std::make_unique<SqlitePrefs::State>();
  s->name = name;
  s->in_memory = !on_disk;
  if (on_disk) {
    check_header(name);
    mend_side_file_modes(name);
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  s->db.reset(raw);
  if (!raw) throw OpenError{SQLITE_NOMEM, "out of memory"};
  sqlite3* db = raw;
  check(db, rc, "open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // SQLite opens a file it may not write read-only without a word; every write would then fail.
  if (on_disk && sqlite3_db_readonly(db, "main") == 1) {
    const bool refused = ::access(name.c_str(), W_OK) != 0;
    throw OpenError{SQLITE_READONLY, "the store cannot be written", refused ? std::strerror(errno) : ""};
  }

  // Read-only checks first: a file that is about to be moved aside keeps its bytes.
  quick_check(db);
  const bool fresh = query_int(db, "SELECT count(*) FROM sqlite_schema") == 0;
  if (!fresh) check_schema(db);
  if (on_disk) {
    // A new store has nothing to lose yet: it is set up without waiting for the disk (seven
    // syncs of a few ms each on a first start), then switched to WAL first, so the schema
    // goes in with no rollback journal at all. A cut-off set-up leaves an empty store, set up
    // again next time, or a damaged one, moved aside as any other.
    if (fresh) check(db, sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr), "synchronous");
    Stmt wal = prepare(db, "PRAGMA journal_mode = WAL");
    check(db, sqlite3_step(wal.get()), "WAL");
    if (column_text(wal.get(), 0) != "wal") log::warnf("prefs: {} could not switch to WAL; writes are slower", name);
  }
  if (fresh)
    check(db, sqlite3_exec(db, create_schema_sql().c_str(), nullptr, nullptr, nullptr), "creating the store");
  if (on_disk)
    check(db, sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), "synchronous");
  s->begin = prepare(db, "BEGIN IMMEDIATE");
  s->commit = prepare(db, "COMMIT");
  s->rollback = prepare(db, "ROLLBACK");
  s->upsert = prepare(db, kUpsert);
  s->erase = prepare(db, "DELETE FROM prefs WHERE key = ?1");
  s->load();
  return s;
}

std::unique_ptr<SqlitePrefs::State> memory_state(const fs::path& wanted) {
  try {
    return connect(":memory:", false);
  } catch (const OpenError& e) {
    log::errorf("prefs: no in-memory database either ({}); values for {} live only in this run", e.reason,
                wanted.string());
    auto s = std::make_unique<SqlitePrefs::State>();
    s->name = ":memory:";
    s->in_memory = true;
    return s;
  }
}

}  // namespace

void SqlitePrefs::State::load() {
  Stmt s = prepare(db.get(), "SELECT key, type, ival, fval, sval FROM prefs");
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    std::string key = column_text(s.get(), 0);
    std::string why;
    if (auto v = decode_row(s.get(), why)) {
      values.insert_or_assign(std::move(key), std::move(*v));
    } else {
      log::warnf("prefs: ignoring the saved value of \"{}\" in {} ({}); it reads as its default", key, name, why);
    }
  }
  check(db.get(), rc, "reading the values");
}

std::optional<std::vector<PrefEntry>> SqlitePrefs::read(const fs::path& file, std::string& why) {
  const std::string name = file.string();
  try {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw OpenError{SQLITE_CANTOPEN, ec ? ec.message() : "not a file"};
    check_header(name);
    // With no -wal (or an empty one) the file holds every committed value and
    // is read as it stands, making no side files; a -wal with frames means a
    // game has the store open (or was killed), and SQLite needs its index.
    const bool wal = fs::file_size(name + "-wal", ec) > 0 && !ec;
    State s;
    s.name = name;
    s.in_memory = true;
    const char* query = wal ? "mode=ro" : "immutable=1";
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file_uri(name, query).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    s.db.reset(raw);
    if (!raw) throw OpenError{SQLITE_NOMEM, "out of memory"};
    check(raw, rc, "open");
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    quick_check(raw);
    if (query_int(raw, "SELECT count(*) FROM sqlite_schema") == 0) return std::vector<PrefEntry>{};
    check_schema(raw);
    s.load();
    std::vector<PrefEntry> out;
    out.reserve(s.values.size());
    for (auto& [key, value] : s.values) out.push_back({key, value});
    return out;
  } catch (const OpenError& e) {
    why = e.reason;
    return std::nullopt;
  }
}

bool SqlitePrefs::State::write_row(const std::string& key) {
  auto it = values.find(key);
  sqlite3_stmt* st = it == values.end() ? erase.get() : upsert.get();
  Reset r{st};
  sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (it != values.end()) {
    const PrefValue& v = it->second;
    sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
    if (auto* i = std::get_if<std::int32_t>(&v)) {
      sqlite3_bind_int64(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
      sqlite3_bind_int64(st, 3, std::bit_cast<std::uint32_t>(*f));
      if (!std::isnan(*f)) sqlite3_bind_double(st, 4, static_cast<double>(*f));
    } else {
      const auto& str = std::get<std::string>(v);
      sqlite3_bind_text64(st, 5, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  }
  return ok(sqlite3_step(st));
}

bool SqlitePrefs::State::try_reconnect() {
  if (!reconnect) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_try) return false;
  next_try = now + kRetryEvery;
  std::unique_ptr<State> fresh;
  try {
    fresh = connect(name, true);
  } catch (const OpenError& e) {
    log::debug("prefs: still cannot write to " + name + ": " + e.reason);
    return false;
  }
  // The file holds what this run read from it (no other game uses the dir), so
  // only what was written since goes in: the unsaved keys.
  db = std::move(fresh->db);
  begin = std::move(fresh->begin);
  commit = std::move(fresh->commit);
  rollback = std::move(fresh->rollback);
  upsert = std::move(fresh->upsert);
  erase = std::move(fresh->erase);
  in_memory = false;
  reconnect = false;
  problem.clear();
  log::infof("prefs: {} can be written again; saving this run's {} changed value(s)", name, unsaved.size());
  return true;
}

bool SqlitePrefs::State::flush() {
  if (unsaved.empty()) return true;
  // A file store playing on in memory keeps every change until the file takes it.
  if (in_memory && reconnect && !try_reconnect()) return false;
  if (!db || in_memory) {
    if (!reconnect) unsaved.clear();
    return reconnect ? false : true;
  }
  bool done = ok(step(begin.get()));
  for (auto it = unsaved.begin(); done && it != unsaved.end(); ++it) done = write_row(*it);
  done = done && ok(step(commit.get()));
  if (!done) {
    std::string msg = sqlite3_errmsg(db.get());
    std::string os = os_reason(db.get());
    if (!sqlite3_get_autocommit(db.get())) step(rollback.get());
    if (!failing) {
      log::errorf("prefs: could not save {} to {}: {}{}; keeping the values for this run and retrying with the next write",
                  fmt::join(unsaved, ", "), name, msg, os.empty() ? "" : " (" + os + ")");
    }
    problem = os.empty() ? msg : os;
    failing = true;
    next_try = std::chrono::steady_clock::now() + kRetryEvery;
    return false;
  }
  if (failing || !problem.empty()) log::infof("prefs: saving to {} works again", name);
  failing = false;
  problem.clear();
  unsaved.clear();
  return true;
}

SqlitePrefs::SqlitePrefs(std::unique_ptr<State> state) : s_(std::move(state)) {}

SqlitePrefs::~SqlitePrefs() {
  std::lock_guard lock(s_->mu);
  s_->next_try = {};  // one last try, however recent the one before
  s_->flush();
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const fs::path& file) {
  const std::string name = file.string();
  if (name == ":memory:") {
    return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(memory_state(file)));
  }
  // No store can be written at `file`: play on in memory. `can_write_later`:
  // the trouble may pass (read-only, full disk), and what the file holds is
  // either read here or nothing, so this run's changes may go in later.
  auto fallback = [&](const std::string& why, const std::string& os, bool can_write_later) {
    auto s = memory_state(file);
    s->problem = os.empty() ? why : os;
    bool loaded = false;
    std::error_code ec;
    const bool nothing_there = !path_exists(file) || (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0);
    if (can_write_later && !nothing_there) {
      std::string unread;
      if (auto saved = read(file, unread)) {
        for (auto& entry : *saved) s->values.insert_or_assign(std::move(entry.key), std::move(entry.value));
        loaded = true;
      }
    }
    if (can_write_later && (loaded || nothing_there)) {
      s->name = name;
      s->db.reset();  // the values live in the map; the file gets them once it can be written
      s->reconnect = true;
      s->next_try = std::chrono::steady_clock::now() + kRetryEvery;
      log::errorf("prefs: cannot write to {} ({}); playing on{}; this run's values will not be saved until it can be written",
                  name, why, loaded ? " with its saved values" : "");
    } else {
      log::errorf("prefs: cannot keep a store at {} ({}); this run's values will not be saved", name, why);
    }
    return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(s)));
  };

  if (name.empty()) return fallback("no file named", "", false);
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return fallback(fmt::format("cannot create {}: {}", file.parent_path().string(), ec.message()), ec.message(), false);

  try {
    return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(connect(name, true)));
  } catch (const OpenError& e) {
    if (!file_is_invalid(e, file)) return fallback(e.reason, e.os, true);
    std::string err;
    auto aside = move_aside(file, err);
    if (!aside) return fallback(fmt::format("{}, and it cannot be moved aside: {}", e.reason, err), "", false);
    log::errorf("prefs: {} is not a valid store ({}); moved it to {} and starting from defaults", name, e.reason,
                aside->string());
  }
  try {
    return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(connect(name, true)));
  } catch (const OpenError& e) {
    return fallback(e.reason, e.os, true);
  }
}

std::string SqlitePrefs::save_problem() {
  std::lock_guard lock(s_->mu);
  State& s = *s_;
  // Each failed try puts the next one off, so asking every frame costs nothing.
  if (s.undo.empty() && std::chrono::steady_clock::now() >= s.next_try) {
    if (s.in_memory && s.reconnect) s.try_reconnect();
    s.flush();
  }
  return s.problem;
}

bool SqlitePrefs::in_memory() const { return s_->in_memory; }

namespace {
template <class T, class D>
T get_as(const std::map<std::string, PrefValue, std::less<>>& values, std::string_view key, D def) {
  auto it = values.find(key);
  if (it == values.end()) return T(def);
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : T(def);
}
}  // namespace

std::int32_t SqlitePrefs::get_int(std::string_view key, std::int32_t def) {
  std::lock_guard lock(s_->mu);
  return get_as<std::int32_t>(s_->values, key, def);
}

float SqlitePrefs::get_float(std::string_view key, float def) {
  std::lock_guard lock(s_->mu);
  return get_as<float>(s_->values, key, def);
}

std::string SqlitePrefs::get_string(std::string_view key, std::string_view def) {
  std::lock_guard lock(s_->mu);
  return get_as<std::string>(s_->values, key, def);
}

void SqlitePrefs::put(std::string_view key, const PrefValue* value) {
  std::lock_guard lock(s_->mu);
  State& s = *s_;
  auto it = s.values.find(key);
  if (!s.undo.empty()) {
    auto& frame = s.undo.back();
    if (frame.find(key) == frame.end()) {
      frame.emplace(std::string(key), it == s.values.end() ? std::nullopt : std::optional(it->second));
    }
  }
  if (value && it != s.values.end()) {
    it->second = *value;
  } else if (value) {
    s.values.emplace(std::string(key), *value);
  } else if (it != s.values.end()) {
    s.values.erase(it);
  }
  if (s.undo.empty()) {
    s.unsaved.emplace(key);
    s.flush();
  }
}

void SqlitePrefs::set_int(std::string_view key, std::int32_t value) {
  PrefValue v(value);
  put(key, &v);
}

void SqlitePrefs::set_float(std::string_view key, float value) {
  PrefValue v(value);
  put(key, &v);
}

void SqlitePrefs::set_string(std::string_view key, std::string_view value) {
  PrefValue v(std::string{value});
  put(key, &v);
}

void SqlitePrefs::delete_key(std::string_view key) { put(key, nullptr); }

bool SqlitePrefs::has_key(std::string_view key) {
  std::lock_guard lock(s_->mu);
  return s_->values.find(key) != s_->values.end();
}

void SqlitePrefs::batch(const std::function<void()>& writes) {
  std::lock_guard lock(s_->mu);
  State& s = *s_;
  s.undo.emplace_back();
  try {
    writes();
  } catch (...) {
    for (auto& [key, before] : s.undo.back()) {
      if (before) {
        s.values.insert_or_assign(key, std::move(*before));
      } else {
        s.values.erase(key);
      }
    }
    s.undo.pop_back();
    throw;
  }
  auto frame = std::move(s.undo.back());
  s.undo.pop_back();
  if (!s.undo.empty()) {
    // Joining the outer batch: where it already holds a key, its older value wins.
    s.undo.back().merge(frame);
    return;
  }
  for (auto& entry : frame) s.unsaved.insert(entry.first);
  s.flush();
}

void SqlitePrefs::save() {
  std::lock_guard lock(s_->mu);
  s_->flush();
  if (!s_->db || s_->in_memory) return;
  int rc = sqlite3_wal_checkpoint_v2(s_->db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) log::errorf("prefs: checkpoint of {} failed: {}", s_->name, sqlite3_errmsg(s_->db.get()));
}

std::vector<PrefEntry> SqlitePrefs::all() {
  std::lock_guard lock(s_->mu);
  std::vector<PrefEntry> out;
  out.reserve(s_->values.size());
  for (const auto& [key, value] : s_->values) out.push_back({key, value});
  return out;
}

}  // namespace nl
