// config.json: what the operator sets (store and web pages, ad account ids,
// the simulated ad network, remote settings source, analytics log). Every key
// the game reads is listed here with the kind of value it takes, so a
// misspelled key stops the start-up instead of silently reading a default.
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/analytics_upload.hpp"

namespace nl {
namespace {

using json = nlohmann::json;

// The check reports a bad value by throwing, so one that returns has accepted it. The name is a
// bare pointer and must outlive the Key, as the string literals in the tables do.
struct Key {
  const char* name;
  std::function<void(const json&, const std::string& file, const std::string& ptr)> check;
};

// Being noreturn, it lets the checks below read the value right after calling it, with no else or
// return.
[[noreturn]] void bad(const std::string& file, const std::string& ptr, const std::string& expected, const json& v) {
  throw LoadError(file, ptr, "expected " + expected + ", found " + short_dump(v));
}

void check_string(const json& v, const std::string& file, const std::string& ptr) {
  if (!v.is_string()) bad(file, ptr, "a string", v);
}

// Looks only at the scheme, in lower case. An empty string is refused, so a page that is not set
// has its key left out.
void check_url(const json& v, const std::string& file, const std::string& ptr) {
  if (!v.is_string()) bad(file, ptr, "an http:// or https:// address", v);
  const std::string& s = v.get_ref<const std::string&>();
  if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) bad(file, ptr, "an http:// or https:// address", v);
}

// "" for none, https://, or http:// to this machine only.
void check_collector(const json& v, const std::string& file, const std::string& ptr) {
  const char* expected = "\"\" or an https:// address (http:// only to 127.0.0.1 or localhost)";
  if (!v.is_string()) bad(file, ptr, expected, v);
  const std::string& s = v.get_ref<const std::string&>();
  if (!s.empty() && !analytics::collector_allowed(s)) bad(file, ptr, expected, v);
}

void check_bool(const json& v, const std::string& file, const std::string& ptr) {
  if (!v.is_boolean()) bad(file, ptr, "true or false", v);
}

void check_seconds(const json& v, const std::string& file, const std::string& ptr) {
  // The kind is tested first because get<double> throws on a string or an object. Writing !(x >=
  // 0) instead of x < 0 also refuses NaN, for which both comparisons are false.
  if (!v.is_number() || !(v.get<double>() >= 0) || !std::isfinite(v.get<double>()))
    bad(file, ptr, "a number of seconds, 0 or more", v);
}

void check_fraction(const json& v, const std::string& file, const std::string& ptr) {
  if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1)) bad(file, ptr, "a number from 0 to 1", v);
}

void check_device_id(const json& v, const std::string& file, const std::string& ptr) {
  const char* expected = "a device id of 32 hexadecimal digits";
  if (!v.is_string()) bad(file, ptr, expected, v);
  const std::string& s = v.get_ref<const std::string&>();
  // Either case of digit passes, but dashes and the empty string do not; without a test device the
  // key is left out.
  if (s.size() != 32 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) bad(file, ptr, expected, v);
}

// Goes through the keys present in the file, not those in the table, so each key is optional: a
// missing one passes here and its reader falls back to a default.
void check_object(const json& v, const std::string& file, const std::string& ptr, const std::vector<Key>& keys) {
  if (!v.is_object()) bad(file, ptr, "an object", v);
  for (auto& [k, val] : v.items()) {
    const Key* key = nullptr;
    for (auto& c : keys)
      if (k == c.name) key = &c;
    // Extended before the key is judged, so the error for an unknown key points at that key and
    // not at the object around it.
    std::string p = pointer_append(ptr, k);
    if (!key) {
      std::string names;
      for (auto& c : keys) names += (names.empty() ? "" : ", ") + std::string(c.name);
      throw LoadError(file, p, "unknown key \"" + k + "\"; expected one of " + names);
    }
    // For a nested object this comes back into check_object with that object's own table, so an
    // unknown key under "ads" is answered with the names allowed in "ads".
    key->check(val, file, p);
  }
}

// The returned function owns its list of keys, so it can be stored in a Key after the braces that
// built the list are gone.
auto object_of(std::vector<Key> keys) {
  return [keys = std::move(keys)](const json& v, const std::string& file, const std::string& ptr) {
    check_object(v, file, ptr, keys);
  };
}

// The variant names are free, so unlike in check_object a misspelled one is not noticed; only
// "default" must be there.
void check_privacy_pages(const json& v, const std::string& file, const std::string& ptr) {
  if (!v.is_object() || !v.contains("default"))
    bad(file, ptr, "an object of privacy pages by store variant, with a \"default\"", v);
  for (auto& [k, page] : v.items()) check_url(page, file, pointer_append(ptr, k));
}

// An empty array passes, and a bad address is reported with its index.
void check_pages(const json& v, const std::string& file, const std::string& ptr) {
  if (!v.is_array()) bad(file, ptr, "an array of http:// or https:// addresses", v);
  for (std::size_t i = 0; i < v.size(); ++i) check_url(v[i], file, pointer_append(ptr, i));
}

// The daily rewards' prizes, one per day of the cycle.
void check_daily_prizes(const json& v, const std::string& file, const std::string& ptr) {
  if (!v.is_array()) bad(file, ptr, "an array of prizes {\"unit\", \"amount\", \"picture\"}", v);
  const auto prize = object_of({{"unit", check_string},
                                {"amount",
                                 [](const json& a, const std::string& f, const std::string& p) {
                                   // Unsigned first: above 2^63 the signed reading wraps. A prize
                                   // below zero would take the player's XP away.
                                   bool fits = a.is_number_unsigned()
                                                   ? a.get<std::uint64_t>() <= INT32_MAX
                                                   : a.is_number_integer() && a.get<std::int64_t>() >= 0 &&
                                                         a.get<std::int64_t>() <= INT32_MAX;
                                   // 2147483647 passes; 2147483648, -1 and 5.0 are refused, the
                                   // last because JSON keeps it as a float. The signed branch also
                                   // covers a value built in code from a signed int.
                                   if (!fits) bad(f, p, "a whole number from 0 to 2147483647", a);
                                 }},
                                {"picture", check_string}});
  for (std::size_t i = 0; i < v.size(); ++i) prize(v[i], file, pointer_append(ptr, i));
}

// Built on the first call and kept for the rest of the run. A new setting needs an entry here, or
// validate_config refuses a file that uses it.
const std::vector<Key>& config_keys() {
  static const std::vector<Key> keys{
      {"store_page", check_url},
      {"developer_page", check_url},
      {"privacy_pages", check_privacy_pages},
      {"promo_pages", check_pages},
      {"ads", object_of({
                  {"app_id", check_string},
                  {"banner_unit", check_string},
                  {"interstitial_unit", check_string},
                  {"interstitial_selection_unit", check_string},
                  {"rewarded_unit", check_string},
                  {"extra_banner_left_unit", check_string},
                  {"extra_banner_right_unit", check_string},
                  {"test_device_id", check_device_id},
                  {"fill", check_bool},
                  {"latency_seconds", check_seconds},
                  // the simulated ad network's failures and full-screen times
                  {"failure_rate", check_fraction},
                  {"video_seconds", check_seconds},
                  {"interstitial_seconds", check_seconds},
                  {"reward", object_of({{"type", check_string},
                                        {"amount",
                                         [](const json& v, const std::string& f, const std::string& p) {
                                           // Looser than a daily prize's amount: fractions pass
                                           // too.
                                           if (!v.is_number()) bad(f, p, "a number", v);
                                         }}})},
              })},
      {"remote_settings_source", check_string},
      {"analytics_log", check_string},
      {"analytics_collector", check_collector},
      {"daily_prizes", check_daily_prizes},
  };
  return keys;
}

// "ads.reward.amount", "promo_pages.1": object keys and array indices.
const json* lookup(const json& root, std::string_view dotted) {
  const json* cur = &root;
  while (true) {
    auto dot = dotted.find('.');
    // With no dot left, substr runs to the end and takes the last segment whole. "promo_pages.1"
    // gives "promo_pages" and then "1"; a key that itself contains a dot cannot be reached.
    std::string_view seg = dotted.substr(0, dot);
    if (cur->is_object()) {
      auto it = cur->find(seg);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      std::size_t i = 0;
      // At most nine digits, so the index built below stays under 1000000000 and cannot overflow.
      // An empty segment, as in "promo_pages.", finds nothing.
      if (seg.empty() || seg.size() > 9 || seg.find_first_not_of("0123456789") != std::string_view::npos)
        return nullptr;
      for (char c : seg) i = i * 10 + static_cast<std::size_t>(c - '0');
      if (i >= cur->size()) return nullptr;
      cur = &(*cur)[i];
    } else {
      // The path goes on below a plain value, as in "store_page.x".
      return nullptr;
    }
    // The result may be a whole object or array, so callers test its kind before reading it.
    if (dot == std::string_view::npos) return cur;
    dotted = dotted.substr(dot + 1);
  }
}

// f receives a pointer into the content, which the local variable holds until f returns; f must
// therefore return a copy, not the pointer. With no content loaded, or no such key, it receives
// null.
template <class F>
auto with_value(std::string_view key, F&& f) {
  auto content = current_content_shared();
  const json* v = content ? lookup(content->config(), key) : nullptr;
  return f(v);
}

}  // namespace

// The empty pointer stands for the top of the file; the first error found is thrown and ends the
// check.
void validate_config(const json& config, const std::string& file) {
  if (!config.is_object()) bad(file, "", "an object of settings", config);
  check_object(config, file, "", config_keys());
}

// A missing key and a value of another kind both give the default without an error. An empty
// string in the file counts as set and is returned as it is.
std::string config_string(std::string_view key, std::string_view def) {
  return with_value(key, [&](const json* v) { return v && v->is_string() ? v->get<std::string>() : std::string(def); });
}

// Whole numbers are accepted as well and converted to double.
double config_number(std::string_view key, double def) {
  return with_value(key, [&](const json* v) { return v && v->is_number() ? v->get<double>() : def; });
}

// Only true and false count; a 0 or 1 gives the default.
bool config_bool(std::string_view key, bool def) {
  return with_value(key, [&](const json* v) { return v && v->is_boolean() ? v->get<bool>() : def; });
}

}  // namespace nl
