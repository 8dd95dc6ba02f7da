#pragma once
// Shared by the program's tests: a scratch directory, writing files, and a
// headless console run of the built binary.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nl::test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::path(testing::TempDir()) / "nl-app-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& p) const { return path_ / p; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct ScriptRun {
  int status = -1;
  std::vector<nlohmann::json> lines;  // the JSON lines it printed
  std::string raw;                    // everything, stderr included
};

/// Runs `script` through the headless console of the built binary on a
/// scratch data dir (4096 MB of memory, so the quality choice is fixed);
/// `options` go on the command line too.
inline ScriptRun run_console_script(const std::string& script, const std::string& options = "") {
  TempDir dir;
  write_file(dir / "run.script", script);
  std::string cmd = std::string(NL_BINARY) + " --headless --memory-mb 4096 --data-dir '" + (dir / "data").string() +
                    "' --script '" + (dir / "run.script").string() + "' " + options + " 2>&1";
  ScriptRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) r.raw += buf.data();
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  for (const std::string& line : lines_of(r.raw))
    if (!line.empty() && line[0] == '{') r.lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return r;
}

struct Outcome {
  int status = -1;
  std::string out;  // stdout only
};

/// Runs the built binary with `args` (shell words), `env` before it
/// ("NAME=value ..."), stderr dropped.
inline Outcome run_binary(const std::string& args, const std::string& env = "") {
  std::string cmd = "env NL_QUIET=1 " + env + " '" + std::string(NL_BINARY) + "' " + args + " 2>/dev/null";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

}  // namespace nl::test
