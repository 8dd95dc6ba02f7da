/*
 * Reads the player's controls from JSON text, writes them back as text, and creates the file when
 * there is none. load_controls() passes the file's text to parse_controls(), where the JSON parser
 * pulls characters through CountingIterator and reports each value to Reader. Reader fills in
 * bindings and stops at the first fault, taking its line from the Lines that the iterator keeps up
 * to date. A fault anywhere discards the bindings read so far, so the player gets either the whole
 * file or the defaults.
 */
#include "platform/vehicle/controls_file.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/log.hpp"

namespace nl {
namespace {

using json = nlohmann::json;

// The lines of what the parser has read: it hands the handler each value as
// soon as its last character is read (a number one character later), so the
// fault's line is where reading stands.
struct Lines {
  // A newline belongs to the line it ends: reading the first '\n' leaves last at 1 and moves next
  // to 2.
  int next = 1;  // of the next character
  int last = 1;  // of the character read last
  int before_last = 1;
};

// Counts lines as the parser advances. Copies share one Lines through the pointer, so the count
// survives the parser copying its iterators, but each character must be stepped over by one copy
// only or its newline counts twice. Lines must outlive every copy.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* p, Lines* lines) : p_(p), lines_(lines) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    lines_->before_last = lines_->last;
    lines_->last = lines_->next;
    if (*p_ == '\n') ++lines_->next;
    ++p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }

 private:
  const char* p_;
  Lines* lines_;
};

std::string list_of(auto names) {
  std::string out;
  for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

std::string all_actions() {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < kDriveActions; ++i) names.push_back(action_name(static_cast<DriveAction>(i)));
  return list_of(names);
}

// Walks the file's shape: {section: {action: [name, ...]}}, stopping at the first fault.
class Reader final : public json::json_sax_t {
 public:
  explicit Reader(const Lines& lines) : lines_(lines) {}

  // Starting from the defaults is what lets a file leave actions out: key() empties only the lists
  // the file names.
  DriveBindings bindings = DriveBindings::defaults();
  std::optional<ControlsFault> fault;

  // In this and the handlers below, returning false makes the parser stop.
  bool null() override { return other("null"); }
  bool boolean(bool) override { return other("true or false"); }
  bool number_integer(number_integer_t) override { return other("a number", lines_.before_last); }
  bool number_unsigned(number_unsigned_t) override { return other("a number", lines_.before_last); }
  bool number_float(number_float_t, const string_t&) override { return other("a number", lines_.before_last); }
  bool binary(binary_t&) override { return other("binary data"); }
  // Names are valid only at depth 3, inside an action's list; a string in place of a section or a
  // list is a fault.
  bool string(string_t& s) override {
    if (depth_ != 3) return other("a string");
    return name(s);
  }
  bool start_object(std::size_t) override {
    // Objects may open at depth 0 (the file) and depth 1 (a section); any deeper one stands where
    // a list or a name belongs.
    if (depth_ > 1) return other("an object");
    ++depth_;
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      if (k == "keyboard" || k == "gamepad") {
        keyboard_ = k == "keyboard";
        section_ = k;
        return true;
      }
      return fail(fmt::format("unknown section \"{}\" (keyboard, gamepad)", k));
    }
    std::optional<DriveAction> a = action_from_name(k);
    if (!a) return fail(fmt::format("unknown action \"{}\" (actions: {})", k, all_actions()));
    action_ = *a;
    const std::size_t i = static_cast<std::size_t>(*a);
    // Cleared before its list is read, and for this device only. An empty list therefore leaves
    // the action unbound, and an action named twice in a section keeps just the later list.
    if (keyboard_)
      bindings.keys[i].clear();
    else
      bindings.pad[i].clear();
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ != 2) return other("a list");
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The parser's own text, less its prefix and its position (said as the line).
    std::string what = e.what();
    // The text is cut after the first ": " that follows "column "; if either mark is absent, it is
    // kept whole.
    if (auto at = what.find("column "); at != std::string::npos)
      if (auto colon = what.find(": ", at); colon != std::string::npos) what = what.substr(colon + 2);
    return fail("not JSON: " + what);
  }

 private:
  bool name(const std::string& n) {
    const std::size_t i = static_cast<std::size_t>(action_);
    if (keyboard_) {
      std::optional<Key> k = keyboard_key_from_name(n);
      // An unknown name gives an empty optional, which equals neither key, so it falls through to
      // the unknown-key fault below.
      if (k == Key::F3 || k == Key::F11)
        return fail(
            fmt::format("\"{}\": \"{}\" is the window's own key (frame rate, full screen)", action_name(action_), n));
      if (!k) return fail(fmt::format("\"{}\": unknown key \"{}\"", action_name(action_), n));
      bindings.keys[i].push_back(*k);
      return true;
    }
    std::optional<PadControl> c = pad_control_from_name(n);
    if (!c) return fail(fmt::format("\"{}\": unknown gamepad control \"{}\"", action_name(action_), n));
    // DriveBindings::pause_keys() passes on buttons only, so a stick or trigger bound to pause
    // would be silently ignored there.
    if (action_ == DriveAction::Pause && !c->button)
      return fail(fmt::format("\"pause\" takes gamepad buttons, not \"{}\"", n));
    bindings.pad[i].push_back(*c);
    return true;
  }

  // A value of the wrong type where the file's shape wants another.
  bool other(const char* found) { return other(found, lines_.last); }
  // The depth tells what was expected: for 5 in place of the "gas" list, depth is 2 and the text
  // becomes "gas" is a list of names, not a number.
  bool other(const char* found, int line) {
    std::string wanted;
    switch (depth_) {
      case 0: wanted = "the file is an object with \"keyboard\" and \"gamepad\""; break;
      case 1: wanted = fmt::format("\"{}\" is an object of actions", section_); break;
      case 2: wanted = fmt::format("\"{}\" is a list of names", action_name(action_)); break;
      default: wanted = fmt::format("\"{}\": a name is a string", action_name(action_)); break;
    }
    return fail(fmt::format("{}, not {}", wanted, found), line);
  }
  bool fail(std::string what) { return fail(std::move(what), lines_.last); }
  // Keeps the first fault and returns false, so a handler can report and stop the parser in one
  // return.
  bool fail(std::string what, int line) {
    if (!fault) fault = ControlsFault{line, std::move(what)};
    return false;
  }

  const Lines& lines_;
  // 0 outside the file's object, 1 inside it, 2 in a section, 3 in an action's list. Both kinds of
  // closing bracket step it back by one.
  int depth_ = 0;
  bool keyboard_ = true;
  std::string section_;
  DriveAction action_ = DriveAction::Gas;
};

// Written next to the file and linked into place, so a crash leaves either
// no file or the whole one, and a file that appeared meanwhile is kept.
void write_new(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The temporary file sits in the same directory because a hard link cannot cross file systems;
  // the process id keeps two running games from writing the same one.
  const std::filesystem::path tmp = file.string() + fmt::format(".{}.tmp", ::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may fail to reach the disk only when flushed, so the flush has to come before
    // the check.
    out.flush();
    if (!out) {
      log::warnf("could not write the default controls to {}", file.string());
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  // link() fails if the name already exists, where a rename would replace it. Once linked, the
  // data stays under the real name when the temporary name is removed below.
  if (::link(tmp.c_str(), file.c_str()) != 0)
    log::warnf("could not write the default controls to {}: {}", file.string(), std::strerror(errno));
  else
    log::infof("wrote the default controls to {}", file.string());
  std::filesystem::remove(tmp, ec);
}

}  // namespace

ParsedControls parse_controls(std::string_view text) {
  // Declared before the reader, which keeps a reference to it for the line of each fault.
  Lines lines;
  Reader reader(lines);
  const char* begin = text.data();
  json::sax_parse(CountingIterator(begin, &lines), CountingIterator(begin + text.size(), &lines), &reader);
  ParsedControls out;
  if (reader.fault)
    out.fault = *reader.fault;
  else
    out.bindings = std::move(reader.bindings);
  return out;
}

// The text is laid out by hand to get one action a line. An action with nothing bound is written
// as [], which reads back as unbound; the last action and the last section go without a comma, as
// JSON demands.
std::string controls_json(const DriveBindings& b) {
  std::string out = "{\n";
  for (const bool keyboard : {true, false}) {
    out += keyboard ? "  \"keyboard\": {\n" : "  \"gamepad\": {\n";
    for (std::size_t i = 0; i < kDriveActions; ++i) {
      std::string names;
      auto add = [&names](std::string_view n) { names += (names.empty() ? "\"" : ", \"") + std::string(n) + "\""; };
      if (keyboard)
        for (Key k : b.keys[i]) add(keyboard_key_name(k));
      else
        for (const PadControl& c : b.pad[i]) add(pad_control_name(c));
      out += fmt::format("    \"{}\": [{}]{}\n", action_name(static_cast<DriveAction>(i)), names,
                         i + 1 < kDriveActions ? "," : "");
    }
    out += keyboard ? "  },\n" : "  }\n";
  }
  return out + "}\n";
}

DriveBindings load_controls(const std::filesystem::path& file) {
  std::error_code ec;
  // If the check itself fails, the file is not taken as missing: nothing is written and the read
  // below decides.
  if (!std::filesystem::exists(file, ec) && !ec) {
    write_new(file, controls_json(DriveBindings::defaults()));
    return DriveBindings::defaults();
  }
  std::ifstream in;
  // Opening a directory for reading can succeed on Linux, so it is left unopened and reported as
  // unreadable.
  if (!std::filesystem::is_directory(file, ec)) in.open(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file passes this test, since copying nothing sets the fail bit on text and not on in;
  // the parser then reports it as not JSON.
  if (!in.is_open() || in.bad()) {
    log::warnf("could not read {}; playing with the default controls", file.string());
    return DriveBindings::defaults();
  }
  ParsedControls parsed = parse_controls(text.str());
  if (!parsed.bindings) {
    log::warnf("{} line {}: {}; playing with the default controls", file.string(), parsed.fault.line,
               parsed.fault.what);
    return DriveBindings::defaults();
  }
  log::infof("controls from {}", file.string());
  return *parsed.bindings;
}

}  // namespace nl
