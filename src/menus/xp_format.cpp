#include "menus/xp_format.hpp"

#include <locale>
#include <stdexcept>

#include <fmt/format.h>

namespace menus {
namespace {

/// Thousands in threes with a comma, for locales that do not group at all.
class ThousandsByThree : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

std::locale make_grouping_locale() {
  std::locale loc = std::locale::classic();
  try {
    loc = std::locale("");
  } catch (const std::runtime_error&) {
    // The environment names a locale the system does not have.
  }
  if (std::use_facet<std::numpunct<char>>(loc).grouping().empty())
    loc = std::locale(loc, new ThousandsByThree);
  return loc;
}

const std::locale& grouping_locale() {
  static const std::locale loc = make_grouping_locale();
  return loc;
}

}  // namespace

std::string plain_xp(std::int32_t value) { return fmt::format("{}", value); }

std::string grouped_xp(std::int32_t value) { return fmt::format(grouping_locale(), "{:L}", value); }

}  // namespace menus
