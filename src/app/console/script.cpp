#include "app/console/script.hpp"

#include <fmt/format.h>

#include <istream>
#include <string_view>
#include <memory>
#include <ostream>

#include "app/console/console.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/headless_screen.hpp"

namespace nl::console {
namespace {

// A line longer than this is refused: a script without line ends would
// otherwise be read into memory whole.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

enum class ReadLine { Line, End, TooLong };

ReadLine read_line(std::istream& in, std::string& out) {
  out.clear();
  std::streambuf* buf = in.rdbuf();
  if (!buf) return ReadLine::End;
  for (bool any = false;; any = true) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) return any ? ReadLine::Line : ReadLine::End;
    if (c == '\n') return ReadLine::Line;
    if (out.size() == kMaxLineBytes) return ReadLine::TooLong;
    out.push_back(static_cast<char>(c));
  }
}

// What a script wrote goes back to a terminal: its control bytes are shown, not obeyed.
std::string shown(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f)
      out += fmt::format("\\x{:02x}", c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

const CommandTable& commands() {
  static const CommandTable table = [] {
    CommandTable t;
    add_time_commands(t);
    add_pref_commands(t);
    add_action_commands(t);
    add_print_commands(t);
    add_screen_commands(t);
    add_quality_commands(t);
    return t;
  }();
  return table;
}

std::string command_names() {
  std::string out;
  for (auto& [name, cmd] : commands()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

void run_line(Context& ctx, const Line& line) {
  const std::string& word = line.tokens[0].text;
  auto it = commands().find(word);
  if (it == commands().end())
    throw ScriptError(fmt::format("unknown command \"{}\" (commands: {})", word, command_names()));
  const Command& cmd = it->second;
  std::size_t n = line.arg_count();
  if (n < cmd.min_args || n > cmd.max_args) {
    std::string want = cmd.min_args == cmd.max_args ? fmt::format("{}", cmd.min_args)
                       : cmd.max_args == kAnyArgs   ? fmt::format("at least {}", cmd.min_args)
                                                    : fmt::format("{} to {}", cmd.min_args, cmd.max_args);
    throw ScriptError(fmt::format("{} takes {} argument{}, not {}", word, want, cmd.max_args == 1 ? "" : "s", n));
  }
  if (cmd.needs_scene) ctx.ensure_scene();
  cmd.run(ctx, line);
}

}  // namespace

void Context::emit(const std::string& json_line) const {
  out << json_line << '\n';
  out.flush();
}

void Context::load_scene(int index) {
  if (index < 0 || index >= static_cast<int>(engine.scenes().build_list().size()))
    throw ScriptError(
        fmt::format("no scene at build index {} (the build list has {})", index, engine.scenes().build_list().size()));
  engine.load_scene_now(index);
  engine.run_frame();
}

void Context::ensure_scene() {
  if (engine.scenes().loads_completed() == 0) load_scene(0);
}

void Context::run_frames(std::uint64_t n) {
  // Not engine.run_frames: the script decides when to stop, even after the
  // game asked to quit (print-quit shows that it did).
  for (std::uint64_t i = 0; i < n; ++i) engine.run_frame();
}

int run_console(Engine& engine, std::istream& script, std::ostream& out, std::ostream& err,
                const ConsoleOptions& options) {
  // Without a screen of the run's own (an engine made in a test), the pointer
  // meets a headless one of the default size while the script runs.
  std::unique_ptr<HeadlessScreen> own;
  Screen* screen = options.screen;
  if (!screen) {
    own = std::make_unique<HeadlessScreen>(engine);
    screen = own.get();
    if (!engine.renderer()) engine.set_renderer(own.get());
  }
  struct Detach {
    Engine& e;
    Renderer* own;
    ~Detach() {
      if (own && e.renderer() == own) e.set_renderer(nullptr);
    }
  } detach{engine, own.get()};
  Context ctx{engine, out, err, options.game_seconds_frame_cap, *screen};
  std::string text;
  int number = 0;
  for (;;) {
    const ReadLine got = read_line(script, text);
    if (got == ReadLine::End) break;
    ++number;
    ctx.line = number;
    if (got == ReadLine::TooLong) {
      err << "script:" << number << ": the line is longer than " << kMaxLineBytes << " bytes\n";
      return 2;
    }
    try {
      Line line{number, text, tokenize(text)};
      if (line.tokens.empty()) continue;
      run_line(ctx, line);
    } catch (const std::exception& e) {
      // ScriptError, BindError, a scene that fails to build, or a fault the
      // engine did not catch: all end the script at this line.
      err << "script:" << number << ": " << shown(e.what()) << '\n';
      return 2;
    }
  }
  return 0;
}

}  // namespace nl::console
