#include "platform/scene_data/check_record.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace nl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "nitrolane scene check 1";

// Tells an edited file from the one checked (not made to resist forgery:
// the record sits in the player's own cache).
std::uint64_t digest(std::string_view bytes) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
  h ^= h >> 32;
  return h * 0xc4ceb9fe1a85ec53ull;
}

bool read_all(const fs::path& p, std::string& out) {
  // Read straight into a string of the file's size: the level is a megabyte.
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  const std::uintmax_t size = fs::file_size(p, ec);
  std::ifstream in(p, std::ios::binary);
  if (ec || !in) return false;
  out.resize(static_cast<std::size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  // One byte more to read: the file grew meanwhile, and is not what was sized.
  return in.gcount() == static_cast<std::streamsize>(size) && in.peek() == std::ifstream::traits_type::eof();
}

std::string line_for(const fs::path& p, std::string_view bytes) {
  return fmt::format("file {} {:016x} {}\n", bytes.size(), digest(bytes), p.string());
}

// The link's target, not the link: under a tool such as valgrind that is still the game.
fs::path running_executable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

constexpr std::string_view kPrefix = "scene-check-";
// Records kept in the cache: one per content dir and program a player runs; the
// newest few outlive the test runs and temporary content dirs of a developer.
constexpr std::size_t kKeepRecords = 8;

void prune(const fs::path& dir) {
  std::vector<std::pair<fs::file_time_type, fs::path>> records;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kPrefix) || name.ends_with(".part")) continue;
    std::error_code tec;
    const auto when = it->last_write_time(tec);
    if (!tec) records.emplace_back(when, it->path());
  }
  if (records.size() <= kKeepRecords) return;
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = kKeepRecords; i < records.size(); ++i) fs::remove(records[i].second, ec);
}

}  // namespace

SceneCheckRecord::SceneCheckRecord(fs::path dir, const fs::path& content_root, std::string program)
    : program_(std::move(program)) {
  std::error_code ec;
  // Paths are kept absolute: a later start from elsewhere must look at these very files.
  build_list_ = fs::absolute(content_root / "scenes" / "build_list.json", ec);
  if (dir.empty() || ec) return;
  const fs::path root = fs::weakly_canonical(content_root, ec);
  // One record per content dir and program: the game and a benchmark on the same content
  // would otherwise each find the other's record and check again.
  const std::string key = (ec ? content_root : root).string() + '\n' + running_executable().string();
  file_ = dir / fmt::format("{}{:016x}", kPrefix, digest(key));
}

fs::path SceneCheckRecord::default_dir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "nitrolane";
  const char* home = std::getenv("HOME");
  if (home && *home && fs::path(home).is_absolute()) return fs::path(home) / ".cache" / "nitrolane";
  return {};
}

std::string SceneCheckRecord::this_program(std::string_view version) {
  const fs::path exe = running_executable();
  struct stat st {};
  if (exe.empty() || ::stat(exe.c_str(), &st) != 0) return {};  // no way to tell builds apart: keep no record
  return fmt::format("{} {} {}.{:09}", version, static_cast<long long>(st.st_size),
                     static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
}

bool SceneCheckRecord::current() const {
  if (file_.empty() || program_.empty()) return false;
  std::ifstream in(file_);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  if (!std::getline(in, line) || line != "program " + program_) return false;
  bool build_list = false;
  std::string bytes;
  int files = 0;
  while (std::getline(in, line)) {
    // "file SIZE DIGEST PATH"
    std::istringstream fields(line);
    std::string word, size, hash;
    if (!(fields >> word >> size >> hash) || word != "file") return false;
    fields.get();
    std::string path;
    std::getline(fields, path);
    if (path.empty() || !read_all(path, bytes)) return false;
    if (line + "\n" != line_for(path, bytes)) return false;
    build_list = build_list || fs::path(path) == build_list_;
    ++files;
  }
  return build_list && files > 1;
}

void SceneCheckRecord::save(const std::vector<std::pair<fs::path, std::string_view>>& files) const {
  if (file_.empty() || program_.empty()) return;
  std::string list;
  if (!read_all(build_list_, list)) return;
  std::error_code ec;
  std::string text = fmt::format("{}\nprogram {}\n", kHeader, program_);
  text += line_for(build_list_, list);
  for (const auto& [path, bytes] : files) {
    if (path.string().find('\n') != std::string::npos) return;  // cannot be written down: no record
    const fs::path where = fs::absolute(path, ec);
    if (ec) return;
    text += line_for(where, bytes);
  }
  fs::create_directories(file_.parent_path(), ec);
  // Written aside and renamed into place: another start reading it at the same
  // moment sees the old record or the new one, never half of one.
  const fs::path part = file_.string() + fmt::format(".{}.part", static_cast<long>(::getpid()));
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      fs::remove(part, ec);
      return;
    }
  }
  fs::rename(part, file_, ec);
  if (ec) fs::remove(part, ec);
  prune(file_.parent_path());
}

}  // namespace nl
