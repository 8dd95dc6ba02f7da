#pragma once
// A content root of its own for loader tests, in a temp dir removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace nl::test {

class TempContent {
 public:
  /// config.json ("{}") and `files`, each a path relative to the root and its text.
  explicit TempContent(std::initializer_list<std::pair<const char*, std::string>> files) {
    std::string tmpl = (std::filesystem::path(testing::TempDir()) / "nl-content-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    write("config.json", "{}");
    for (const auto& [rel, text] : files) write(rel, text);
  }
  ~TempContent() { std::filesystem::remove_all(root_); }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace nl::test
