#pragma once
// What the console's command files share: a tokenised line, the run's
// context, the error every command throws, and the command table.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nl {
class Engine;
class Screen;
}

namespace nl::console {

/// A bad line; the runner prefixes "script:LINE: ".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Token {
  std::string text;                // quotes removed, \" and \\ unescaped
  bool quoted = false;             // the whole token was one "quoted string"
  std::size_t begin = 0, end = 0;  // where it sits in the line
};

struct Line {
  int number = 0;
  std::string text;
  std::vector<Token> tokens;  // tokens[0] is the command

  std::size_t arg_count() const { return tokens.empty() ? 0 : tokens.size() - 1; }
  /// Argument i (0 = the first after the command).
  const Token& arg(std::size_t i) const { return tokens.at(i + 1); }
  /// The source text from argument i to the last argument, as written.
  std::string_view raw_from(std::size_t i) const;
};

/// Splits a line at spaces; "double quotes" hold spaces and may sit inside a
/// token; `#` outside quotes starts a comment. Throws ScriptError on an
/// unterminated quote.
std::vector<Token> tokenize(std::string_view line);

struct Context {
  Engine& engine;
  std::ostream& out;
  std::ostream& err;
  std::uint64_t game_seconds_frame_cap;
  /// The run's screen, for the commands by screen position.
  Screen& screen;
  int line = 0;

  /// Writes one line of JSON output and flushes it.
  void emit(const std::string& json_line) const;
  /// Loads build index 0 and runs its first frame if no scene was loaded yet.
  void ensure_scene();
  /// Loads a scene between frames and runs its first frame.
  void load_scene(int index);
  void run_frames(std::uint64_t n);
};

/// Command::max_args of a command whose last argument may hold spaces (a JSON value).
inline constexpr std::size_t kAnyArgs = static_cast<std::size_t>(-1);

struct Command {
  std::function<void(Context&, const Line&)> run;
  std::size_t min_args = 0, max_args = 0;
  bool needs_scene = true;
};

using CommandTable = std::map<std::string, Command, std::less<>>;

// Each command file adds its commands.
void add_time_commands(CommandTable& t);
void add_pref_commands(CommandTable& t);
void add_action_commands(CommandTable& t);
void add_print_commands(CommandTable& t);
void add_screen_commands(CommandTable& t);
void add_quality_commands(CommandTable& t);

}  // namespace nl::console
