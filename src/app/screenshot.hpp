#pragma once
#include <filesystem>
#include <string>

namespace nl::app {

/// Writes the current GL context's back buffer (`width` x `height`) as a
/// PNG. Returns false and sets `error` when it cannot.
bool write_screenshot(const std::filesystem::path& file, int width, int height, std::string& error);

}  // namespace nl::app
