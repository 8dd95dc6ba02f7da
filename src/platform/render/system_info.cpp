// The device's memory in MB. The `--memory-mb` override is set by the app
// once per process, not per engine run, so the run-wide reset leaves it alone.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/log.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl {
namespace {

int g_override_mb = 0;

int saturated_mb(std::uint64_t bytes) {
  const std::uint64_t mb = bytes / (1024u * 1024u);
  return mb > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mb);
}

// MemTotal from /proc/meminfo (in kB), or 0 when it cannot be read.
std::uint64_t meminfo_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemTotal:", 0) != 0) continue;
    std::istringstream fields(line.substr(9));
    std::uint64_t kb = 0;
    std::string unit;
    if (fields >> kb >> unit && unit == "kB" && kb <= UINT64_MAX / 1024u) return kb * 1024u;
    return 0;
  }
  return 0;
}

std::uint64_t sysconf_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  const auto p = static_cast<std::uint64_t>(pages), s = static_cast<std::uint64_t>(page_size);
  return p > UINT64_MAX / s ? UINT64_MAX : p * s;
}

int measured_mb() {
  static const int mb = [] {
    std::uint64_t bytes = meminfo_bytes();
    if (bytes == 0) bytes = sysconf_bytes();
    if (bytes == 0) log::warn("cannot read the system memory size; reporting 0 MB");
    return saturated_mb(bytes);
  }();
  return mb;
}

}  // namespace

int SystemInfo::system_memory_mb() { return g_override_mb > 0 ? g_override_mb : measured_mb(); }

void SystemInfo::override_memory_mb(int mb) {
  g_override_mb = mb > 0 ? mb : 0;
  if (g_override_mb > 0) log::infof("system memory overridden: {} MB", g_override_mb);
}

}  // namespace nl
