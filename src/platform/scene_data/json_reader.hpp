#pragma once
// Reading JSON data files: a parse error, a duplicate key or absurd nesting
// is a LoadError with the JSON path where it happened.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nl {

/// Deeper nesting than this is refused: room for objects nested as deep as
/// scenes allow (two levels each), far short of what would strain the stack.
inline constexpr int kMaxJsonDepth = 256;
/// Larger data files than this are refused.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 32u << 20;

/// Parses `text`; `file` names it in errors. Throws LoadError.
nlohmann::json read_json_text(std::string_view text, const std::string& file);
/// Reads and parses a file; `file` names it in errors. Throws LoadError.
nlohmann::json read_json_file(const std::filesystem::path& path, const std::string& file);
/// The bytes of a data file, with the same size limit and errors as read_json_file.
std::string read_data_file(const std::filesystem::path& path, const std::string& file);

/// `pointer` extended by one object key or array index (RFC 6901 escaping).
std::string pointer_append(const std::string& pointer, std::string_view key);
std::string pointer_append(const std::string& pointer, std::size_t index);

/// The JSON path of `node` inside `root` ("" for the root itself, or when it is not there).
std::string pointer_of(const nlohmann::json& root, const nlohmann::json* node);

/// A value as it would appear in the file, cut short for error messages.
std::string short_dump(const nlohmann::json& v);

}  // namespace nl
