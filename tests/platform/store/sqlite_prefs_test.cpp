#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "platform/engine/log.hpp"
#include "platform/store/data_dir.hpp"
#include "platform/store/prefs_json.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::path(testing::TempDir()) / "nl-prefs-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> moved_aside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool logged(std::string_view needle) {
  for (const std::string& line : log::recent(200)) {
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

// Runs SQL on the file directly, as another program (or a bad disk) would.
void raw_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

TEST(PrefsStore, ValuesOfEachTypeSurviveReopen) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  const std::vector<std::pair<std::string, std::int32_t>> ints{
      {"XP", -250}, {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()}, {"zero", 0}};
  const std::vector<std::pair<std::string, float>> floats{
      {"savedVolume", 0.08f}, {"one", 1.0f}, {"negzero", -0.0f},
      {"tiny", std::numeric_limits<float>::denorm_min()}, {"big", std::numeric_limits<float>::max()},
      {"inf", std::numeric_limits<float>::infinity()}, {"-inf", -std::numeric_limits<float>::infinity()},
      {"nan", std::numeric_limits<float>::quiet_NaN()}};
  const std::vector<std::pair<std::string, std::string>> strings{
      {"empty", ""},
      {"quotes", "it's \"fast\""},
      {"utf8", "Schnee \xC3\xBC \xE2\x80\xA6"},
      {"nul", std::string("a\0b", 3)},
      {"x'); DROP TABLE prefs; --", "key as SQL"},
      {std::string("k\0ey", 4), "key with NUL"}};
  {
    auto store = SqlitePrefs::open(file);
    ASSERT_FALSE(store->in_memory());
    for (const auto& [k, v] : ints) store->set_int(k, v);
    for (const auto& [k, v] : floats) store->set_float(k, v);
    for (const auto& [k, v] : strings) store->set_string(k, v);
  }
  auto store = SqlitePrefs::open(file);
  for (const auto& [k, v] : ints) EXPECT_EQ(store->get_int(k, 7), v) << k;
  for (const auto& [k, v] : floats) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->get_float(k, 7.0f)), std::bit_cast<std::uint32_t>(v)) << k;
  }
  for (const auto& [k, v] : strings) EXPECT_EQ(store->get_string(k, "default"), v) << k;
  EXPECT_EQ(store->all().size(), ints.size() + floats.size() + strings.size());
  EXPECT_TRUE(moved_aside(dir.path()).empty());
}

TEST(PrefsStore, OverwriteDeleteAndListingSurviveReopen) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  {
    auto store = SqlitePrefs::open(file);
    store->set_int("b", 1);
    store->set_int("a", 2);
    store->set_int("c", 3);
    store->set_string("b", "now a string");
    store->delete_key("c");
    store->delete_key("never written");
    EXPECT_FALSE(store->has_key("c"));
  }
  auto store = SqlitePrefs::open(file);
  EXPECT_TRUE(store->has_key("a"));
  EXPECT_FALSE(store->has_key("c"));
  EXPECT_EQ(store->get_int("b", -1), -1);
  std::vector<PrefEntry> entries = store->all();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(std::get<std::int32_t>(entries[0].value), 2);
  EXPECT_EQ(entries[1].key, "b");
  EXPECT_EQ(std::get<std::string>(entries[1].value), "now a string");
}

TEST(PrefsRead, MissingOrOtherTypeGivesTheDefault) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  {
    auto store = SqlitePrefs::open(file);
    store->set_int("int", 5);
    store->set_float("float", 2.5f);
    store->set_string("string", "x");
  }
  auto store = SqlitePrefs::open(file);
  struct Case {
    std::string key;
    std::int32_t want_int;
    float want_float;
    std::string want_string;
  };
  // Defaults are 7, 1.5 and "d".
  const std::vector<Case> cases{
      {"int", 5, 1.5f, "d"},
      {"float", 7, 2.5f, "d"},
      {"string", 7, 1.5f, "x"},
      {"missing", 7, 1.5f, "d"},
      {"Int", 7, 1.5f, "d"},  // keys are case-sensitive
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store->get_int(c.key, 7), c.want_int) << c.key;
    EXPECT_EQ(store->get_float(c.key, 1.5f), c.want_float) << c.key;
    EXPECT_EQ(store->get_string(c.key, "d"), c.want_string) << c.key;
  }
  EXPECT_EQ(store->get_int("missing"), 0);
}

TEST(PrefsRead, MalformedSavedRowsReadAsDefaultsAndCanBeOverwritten) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  {
    auto store = SqlitePrefs::open(file);
    store->set_int("XP", 42);
  }
  raw_sql(file,
          "INSERT INTO prefs VALUES('HugeInt', 0, 1099511627776, NULL, NULL);"
          "INSERT INTO prefs VALUES('TextInt', 0, 'many', NULL, NULL);"
          "INSERT INTO prefs VALUES('NoBits', 1, NULL, 2.5, NULL);"
          "INSERT INTO prefs VALUES('BadBits', 1, -1, NULL, NULL);"
          "INSERT INTO prefs VALUES('NoText', 2, NULL, NULL, NULL);"
          "INSERT INTO prefs VALUES('Unknown', 9, 1, NULL, NULL);");
  log::clear_recent();
  {
    auto store = SqlitePrefs::open(file);
    EXPECT_FALSE(store->in_memory());
    EXPECT_TRUE(moved_aside(dir.path()).empty());
    EXPECT_EQ(store->get_int("XP", 0), 42);
    for (const char* key : {"HugeInt", "TextInt", "NoBits", "BadBits", "NoText", "Unknown"}) {
      EXPECT_FALSE(store->has_key(key)) << key;
      EXPECT_EQ(store->get_int(key, 3), 3) << key;
      EXPECT_EQ(store->get_float(key, 0.5f), 0.5f) << key;
      EXPECT_EQ(store->get_string(key, "d"), "d") << key;
      EXPECT_TRUE(logged(fmt::format("\"{}\"", key))) << key;
    }
    EXPECT_EQ(store->all().size(), 1u);
    store->set_int("HugeInt", 8);
  }
  EXPECT_EQ(SqlitePrefs::open(file)->get_int("HugeInt", 0), 8);
}

TEST(PrefsBatch, WritesCommitTogetherWhenTheOutermostBatchEnds) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  auto store = SqlitePrefs::open(file);
  store->set_int("XP", 100);
  store->batch([&] {
    store->set_int("unLockCar3", 1);
    store->set_int("XP", 40);
    store->batch([&] { store->set_string("Name", "inner"); });
    EXPECT_EQ(store->get_int("XP", 0), 40);  // the batch reads its own writes
    auto other = SqlitePrefs::open(file);
    EXPECT_EQ(other->get_int("XP", 0), 100);
    EXPECT_FALSE(other->has_key("unLockCar3"));
    EXPECT_FALSE(other->has_key("Name"));
  });
  auto other = SqlitePrefs::open(file);
  EXPECT_EQ(other->get_int("XP", 0), 40);
  EXPECT_EQ(other->get_int("unLockCar3", 0), 1);
  EXPECT_EQ(other->get_string("Name", ""), "inner");
}

TEST(PrefsBatch, ThrowingBatchUndoesItsWritesAndRethrows) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  {
    auto store = SqlitePrefs::open(file);
    store->set_int("XP", 100);
    store->set_string("Old", "keep");
    EXPECT_THROW(store->batch([&] {
      store->set_int("XP", 40);
      store->set_int("unLockCar3", 1);
      store->delete_key("Old");
      store->set_string("XP", "typed over");
      throw std::runtime_error("purchase failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->get_int("XP", 0), 100);
    EXPECT_FALSE(store->has_key("unLockCar3"));
    EXPECT_EQ(store->get_string("Old", ""), "keep");
    store->set_int("Later", 1);  // a later commit must not carry undone writes
  }
  auto store = SqlitePrefs::open(file);
  EXPECT_EQ(store->get_int("XP", 0), 100);
  EXPECT_FALSE(store->has_key("unLockCar3"));
  EXPECT_EQ(store->get_string("Old", ""), "keep");
  EXPECT_EQ(store->get_int("Later", 0), 1);
}

TEST(PrefsBatch, InnerBatchThatThrowsUndoesOnlyItsOwnWrites) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  {
    auto store = SqlitePrefs::open(file);
    store->set_int("XP", 100);
    store->batch([&] {
      store->set_int("XP", 40);
      try {
        store->batch([&] {
          store->set_int("XP", 0);
          store->set_int("unLockCar4", 1);
          throw 1;
        });
      } catch (int) {
      }
      EXPECT_EQ(store->get_int("XP", 0), 40);
      store->set_string("Name", "outer");
    });
  }
  auto store = SqlitePrefs::open(file);
  EXPECT_EQ(store->get_int("XP", 0), 40);
  EXPECT_FALSE(store->has_key("unLockCar4"));
  EXPECT_EQ(store->get_string("Name", ""), "outer");
}

// A store with enough rows to span several pages, checkpointed into the main file.
std::string valid_store_bytes(const fs::path& dir) {
  const fs::path file = dir / "source.sqlite3";
  {
    auto store = SqlitePrefs::open(file);
    store->batch([&] {
      for (int i = 0; i < 300; ++i) store->set_string(fmt::format("key{:04}", i), std::string(40, 'v'));
    });
  }
  std::string bytes = read_bytes(file);
  fs::remove(file);
  return bytes;
}

std::string sqlite_file_bytes(const fs::path& dir, const std::string& sql) {
  const fs::path file = dir / "foreign.sqlite3";
  raw_sql(file, sql);
  std::string bytes = read_bytes(file);
  fs::remove(file);
  return bytes;
}

TEST(PrefsOpen, InvalidFileIsMovedAsideKeptAndReplacedByAnEmptyStore) {
  TempDir scratch;
  std::string damaged = valid_store_bytes(scratch.path());
  ASSERT_GT(damaged.size(), 3u * 4096);
  std::fill(damaged.begin() + 4096 + 16, damaged.begin() + 2 * 4096, '\x5a');
  const std::string leftover_wal = "WAL bytes a recovery might want";

  struct Case {
    std::string name;
    std::string bytes;
    std::optional<std::string> wal;  // a -wal file left beside it
  };
  const std::vector<Case> cases{
      {"garbage", "this is not a database \x01\x02\x03 at all", std::nullopt},
      {"garbage with a stale WAL", std::string(8192, '\xff'), leftover_wal},
      {"damaged page", damaged, std::nullopt},
      {"another program's database", sqlite_file_bytes(scratch.path(), "CREATE TABLE scores(x)"), std::nullopt},
      {"our id, other columns",
       sqlite_file_bytes(scratch.path(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                                         "PRAGMA application_id = 1313624134;"),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = prefs_file(dir.path());
    write_bytes(file, c.bytes);
    if (c.wal) write_bytes(file.string() + "-wal", *c.wal);
    log::clear_recent();

    auto store = SqlitePrefs::open(file);
    EXPECT_FALSE(store->in_memory());
    EXPECT_TRUE(store->all().empty());
    store->set_int("XP", 9);

    std::vector<fs::path> aside = moved_aside(dir.path());
    ASSERT_EQ(aside.size(), c.wal ? 2u : 1u);
    EXPECT_THAT(aside[0].filename().string(), ::testing::StartsWith("prefs.sqlite3.corrupt-"));
    EXPECT_EQ(read_bytes(aside[0]), c.bytes);
    if (c.wal) {
      EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
      EXPECT_EQ(read_bytes(aside[1]), *c.wal);
    }
    EXPECT_TRUE(logged(file.string()));
    EXPECT_TRUE(logged(aside[0].string()));

    store.reset();
    EXPECT_EQ(SqlitePrefs::open(file)->get_int("XP", 0), 9);
    EXPECT_EQ(moved_aside(dir.path()).size(), aside.size());
  }
}

TEST(PrefsOpen, MissingDirsOrAnEmptyFileGiveAFreshStore) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path() / "new" / "dirs");
  {
    auto store = SqlitePrefs::open(file);
    EXPECT_FALSE(store->in_memory());
    store->set_int("XP", 1);
  }
  EXPECT_EQ(SqlitePrefs::open(file)->get_int("XP", 0), 1);

  const fs::path empty = prefs_file(dir.path());
  write_bytes(empty, "");
  EXPECT_FALSE(SqlitePrefs::open(empty)->in_memory());
  EXPECT_TRUE(moved_aside(dir.path()).empty());
}

TEST(PrefsOpen, UnusableLocationFallsBackToMemoryAndTouchesNothing) {
  TempDir dir;
  const fs::path blocker = dir.path() / "blocker";
  write_bytes(blocker, "a file where a directory should be");
  const fs::path file = prefs_file(blocker / "data");
  log::clear_recent();

  auto store = SqlitePrefs::open(file);
  EXPECT_TRUE(store->in_memory());
  EXPECT_TRUE(logged(file.string()));
  store->set_int("XP", 12);
  store->save();
  EXPECT_EQ(store->get_int("XP", 0), 12);
  EXPECT_EQ(read_bytes(blocker), "a file where a directory should be");

  auto memory = SqlitePrefs::open(":memory:");
  EXPECT_TRUE(memory->in_memory());
  memory->set_float("savedVolume", 0.5f);
  EXPECT_EQ(memory->get_float("savedVolume", 1.0f), 0.5f);
}

// Caps the size any file of this process may grow to, so SQLite's writes fail
// the way they do on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST(PrefsWrite, FailedWriteKeepsTheValueForTheRunAndSavesItLater) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  const std::string big(1 << 20, 'x');
  {
    auto store = SqlitePrefs::open(file);
    store->set_int("XP", 5);
    log::clear_recent();
    {
      FileSizeLimit full(256 * 1024);
      store->set_string("Big", big);
      store->set_int("XP", 6);
      EXPECT_EQ(store->get_string("Big", ""), big);
      EXPECT_EQ(store->get_int("XP", 0), 6);
      EXPECT_TRUE(logged("could not save"));

      auto other = SqlitePrefs::open(file);
      EXPECT_FALSE(other->in_memory());
      EXPECT_EQ(other->get_int("XP", 0), 5);
      EXPECT_FALSE(other->has_key("Big"));
    }
    EXPECT_TRUE(moved_aside(dir.path()).empty());
    store->save();
    EXPECT_TRUE(logged("works again"));
  }
  auto store = SqlitePrefs::open(file);
  EXPECT_EQ(store->get_int("XP", 0), 6);
  EXPECT_EQ(store->get_string("Big", ""), big);
}

// Every file in `dir` with its bytes, to show that nothing was touched.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = e.is_regular_file() ? read_bytes(e.path()) : "<dir>";
  return out;
}

TEST(PrefsRead, AReaderReportsADamagedStoreAndChangesNoFile) {
  TempDir scratch;
  std::string damaged = valid_store_bytes(scratch.path());
  std::fill(damaged.begin() + 4096 + 16, damaged.begin() + 2 * 4096, '\x5a');
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"garbage", "this is not a database \x01\x02\x03 at all", "not an SQLite file"},
      {"damaged page", damaged, "integrity check"},
      {"another program's database", sqlite_file_bytes(scratch.path(), "CREATE TABLE scores(x)"),
       "not a preference store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = prefs_file(dir.path());
    write_bytes(file, c.bytes);
    const auto before = snapshot(dir.path());
    std::string why;
    EXPECT_FALSE(SqlitePrefs::read(file, why).has_value());
    EXPECT_THAT(why, HasSubstr(c.reason));
    EXPECT_EQ(snapshot(dir.path()), before);
  }
  // A good store is read whole, with no side file made beside it.
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  write_bytes(file, valid_store_bytes(scratch.path()));
  const auto before = snapshot(dir.path());
  std::string why;
  auto values = SqlitePrefs::read(file, why);
  ASSERT_TRUE(values.has_value()) << why;
  EXPECT_EQ(values->size(), 300u);
  EXPECT_EQ(snapshot(dir.path()), before);
  // While a game has it open, the reader sees what the game committed.
  auto game = SqlitePrefs::open(file);
  game->set_int("XP", 77);
  values = SqlitePrefs::read(file, why);
  ASSERT_TRUE(values.has_value()) << why;
  EXPECT_TRUE(std::any_of(values->begin(), values->end(), [](const PrefEntry& e) {
    return e.key == "XP" && e.value == PrefValue(std::int32_t{77});
  }));
}

TEST(PrefsWrite, AStoreThatCannotBeWrittenAtStartPlaysOnWithItsValuesAndSavesWhenItCan) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  SqlitePrefs::open(file)->set_int("XP", 500);
  log::clear_recent();
  std::unique_ptr<SqlitePrefs> store;
  {
    FileSizeLimit full(0);
    store = SqlitePrefs::open(file);
    EXPECT_TRUE(logged("this run's values will not be saved until it can be written"));
    EXPECT_EQ(store->get_int("XP", 0), 500) << "the saved progress is what the player plays with";
    store->set_int("XP", 700);
    EXPECT_EQ(store->save_problem(), "File too large");
  }
  {
    std::string why;
    auto on_disk = SqlitePrefs::read(file, why);
    ASSERT_TRUE(on_disk.has_value()) << why;
    EXPECT_EQ(on_disk->front().value, PrefValue(std::int32_t{500}));
  }
  // With room again the next try (a write, or a look at the problem) saves what was waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(store->save_problem(), "");
  EXPECT_TRUE(logged("can be written again"));
  store.reset();
  EXPECT_EQ(SqlitePrefs::open(file)->get_int("XP", 0), 700);
}

// A store made read-only once leaves a read-only -shm behind; with the store's
// write bit back, the game writes again.
TEST(PrefsWrite, AStoreGivenBackItsWriteBitWritesAgain) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file";
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  SqlitePrefs::open(file)->set_int("XP", 5);
  const fs::path shm = file.string() + "-shm";
  write_bytes(shm, std::string(32768, '\0'));
  fs::permissions(shm, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  {
    auto store = SqlitePrefs::open(file);
    EXPECT_FALSE(store->in_memory());
    store->set_int("XP", 6);
    EXPECT_EQ(store->save_problem(), "");
  }
  EXPECT_EQ(SqlitePrefs::open(file)->get_int("XP", 0), 6);
}

// Child side of the crash test: earns 10 XP per step, each write its own
// transaction, and every fourth step buys a car in one batch that spends 3 XP.
// `committed` is the last total earned that set_int had committed.
[[noreturn]] void crash_writer(const fs::path& file, std::atomic<std::int32_t>& committed) {
  auto store = SqlitePrefs::open(file);
  std::int32_t xp = store->get_int("XP", 0);
  std::int32_t spent = store->get_int("Spent", 0);
  std::int32_t cars = store->get_int("CarsBought", 0);
  for (;;) {
    xp += 10;
    store->set_int("XP", xp);
    const std::int32_t earned = xp + spent;
    committed.store(earned);
    store->set_float("Speed", static_cast<float>(earned) * 0.5f);
    store->set_string("Name", fmt::format("driver {}", earned));
    if (earned % 40 == 0) {
      store->batch([&] {
        store->set_int("CarsBought", ++cars);
        store->set_int("unLockCar3", 1);
        store->set_int("Spent", spent += 3);
        store->set_int("XP", xp -= 3);
      });
    }
  }
}

TEST(PrefsCrash, KilledWriterLeavesAValidStoreWithValuesItWrote) {
  TempDir dir;
  const fs::path file = prefs_file(dir.path());
  void* shared = mmap(nullptr, sizeof(std::atomic<std::int32_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* committed = new (shared) std::atomic<std::int32_t>(0);

  const unsigned seed = 20240611;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delay_ms(1, 40);
  std::int32_t earned = 0;
  std::int32_t last_named = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(fmt::format("seed {} round {}", seed, round));
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) crash_writer(file, *committed);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";

    auto store = SqlitePrefs::open(file);
    ASSERT_FALSE(store->in_memory());
    ASSERT_TRUE(moved_aside(dir.path()).empty());
    const std::int32_t xp = store->get_int("XP", 0);
    const std::int32_t spent = store->get_int("Spent", 0);
    const std::int32_t cars = store->get_int("CarsBought", 0);
    earned = xp + spent;
    const std::int32_t last = committed->load();

    // The batch's three values belong together.
    EXPECT_EQ(spent, 3 * cars);
    EXPECT_EQ(store->get_int("unLockCar3", 0), cars > 0 ? 1 : 0);
    EXPECT_EQ(earned % 10, 0) << "XP " << xp << " from another batch than Spent " << spent;
    // Nothing committed is lost, and nothing is newer than the write in flight.
    EXPECT_GE(earned, last);
    EXPECT_LE(earned, last + 10);

    // Speed and Name trail XP: a kill between the XP write and theirs leaves
    // them at an earlier step, and the next writer may be killed the same way,
    // so they can lag by several steps. They never run ahead and never go back;
    // Name, written last, never passes Speed (a writer killed between the two
    // leaves it a step further behind each time).
    const std::string name = store->get_string("Name", "none");
    const std::int32_t named = name == "none" ? 0 : std::stoi(name.substr(std::string("driver ").size()));
    const float speed = store->get_float("Speed", 0.0f);
    const auto sped = static_cast<std::int32_t>(speed * 2.0f);
    EXPECT_EQ(named % 10, 0) << name;
    EXPECT_EQ(sped % 10, 0) << speed;
    EXPECT_LE(sped, earned);
    EXPECT_LE(named, sped) << name << " after speed " << speed;
    EXPECT_GE(named, last_named);
    last_named = named;
  }
  EXPECT_GT(earned, 0) << "the writers never got to write";
  munmap(shared, sizeof(std::atomic<std::int32_t>));
}

TEST(PrefsJson, ValuesPrintAsOneObjectInOrder) {
  struct Case {
    std::string name;
    std::vector<PrefEntry> entries;
    std::string want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases{
      {"empty", {}, "{}"},
      {"ints", {{"XP", -250}, {"Quality", 3}}, R"({"XP":-250,"Quality":3})"},
      {"whole float keeps a fraction", {{"savedVolume", 1.0f}}, R"({"savedVolume":1.0})"},
      {"float in its shortest form", {{"v", 0.08f}, {"w", -0.1f}}, R"({"v":0.08,"w":-0.1})"},
      {"large and small floats", {{"a", 1e20f}, {"b", 16777216.0f}, {"c", -0.0f}},
       R"({"a":1e+20,"b":16777216.0,"c":-0.0})"},
      {"no NaN or infinity in JSON", {{"n", nan}, {"i", inf}, {"j", -inf}}, R"({"n":null,"i":null,"j":null})"},
      {"strings escaped", {{"say \"hi\"", std::string("a\\b\n\"c\"\x01")}},
       R"({"say \"hi\"":"a\\b\n\"c\"\u0001"})"},
      {"bad UTF-8 replaced", {{"k", std::string("a\xff")}}, "{\"k\":\"a\xEF\xBF\xBD\"}"},
  };
  for (const Case& c : cases) EXPECT_EQ(prefs_to_json(c.entries), c.want) << c.name;
}

TEST(PrefsDataDir, FollowsXdgThenHomeThenWorkingDir) {
  struct Env {
    const char* name;
    std::optional<std::string> saved;
  };
  std::vector<Env> env{{"XDG_DATA_HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"HOME", {}}};
  for (Env& e : env) {
    if (const char* v = std::getenv(e.name)) e.saved = v;
  }
  struct Case {
    std::optional<std::string> xdg, home;
    fs::path want;
  };
  const std::vector<Case> cases{
      {"/x/data", "/home/p", "/x/data/nitrolane"},
      {"", "/home/p", "/home/p/.local/share/nitrolane"},
      {"relative/data", "/home/p", "/home/p/.local/share/nitrolane"},
      {std::nullopt, "/home/p", "/home/p/.local/share/nitrolane"},
      {std::nullopt, "", "./nitrolane-data"},
      {std::nullopt, std::nullopt, "./nitrolane-data"},
  };
  auto put = [](const char* name, const std::optional<std::string>& v) {
    if (v) {
      setenv(name, v->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(default_data_dir(), c.want) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
  // The settings files follow the same rules under the config home.
  put("HOME", "/home/p");
  put("XDG_CONFIG_HOME", "/x/config");
  EXPECT_EQ(default_config_dir(), fs::path("/x/config/nitrolane"));
  put("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(default_config_dir(), fs::path("/home/p/.config/nitrolane"));
  for (const Env& e : env) put(e.name, e.saved);
  EXPECT_EQ(prefs_file("/d"), fs::path("/d/prefs.sqlite3"));
}

}  // namespace
}  // namespace nl
