#include "app/session.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <random>
#include <string_view>

#include "ads-and-services/services_setup.hpp"
#include "app/build_info.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/check_record.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/analytics_upload.hpp"
#include "platform/store/data_dir.hpp"
#include "platform/vehicle/controls_file.hpp"

namespace nl::app {

namespace fs = std::filesystem;

namespace {

// The run's parsed scenes are its largest build (the level's tree alone is a
// few hundred thousand small nodes): freed node by node as a run ends they
// cost more than the whole start-up, and a process ending now gives it all
// back at once. So the last run's content is held on, never freed; the next
// session in the same process (tests, benchmarks) frees the one before.
void hold_until_exit(std::shared_ptr<const Content> c) {
  static auto* held = new std::shared_ptr<const Content>();
  *held = std::move(c);
}

}  // namespace

Session::~Session() {
  // A batch on its way to the collector gets a moment; if it needs longer it
  // stays queued for the next run.
  analytics::finish_upload(std::chrono::seconds(2));
  physics.reset();
  if (engine) engine->set_frame_tap(nullptr);
  engine.reset();
  recorder.reset();
  hold_until_exit(current_content_shared());
  set_content(nullptr);
  prefs.reset();
  if (memory_overridden) SystemInfo::override_memory_mb(0);
  log::close_file();
  dir_lock.reset();
}

void apply_quiet_env() {
  const char* quiet = std::getenv("NL_QUIET");
  if (quiet && std::string_view(quiet) == "1") log::set_stderr_level(LogLevel::Error);
}

std::unique_ptr<Session> open_session(const RunOptions& o) {
  auto s = std::make_unique<Session>();
  s->data_dir = o.data_dir ? *o.data_dir : default_data_dir();
  std::error_code ec;
  fs::create_directories(s->data_dir, ec);
  if (ec || !fs::is_directory(s->data_dir))
    throw StartupError(fmt::format("nitrolane: cannot use the data dir {}: {}", s->data_dir.string(),
                                   ec ? ec.message() : "not a directory"));
  // Before the log or the store is touched: they belong to the game that holds the dir.
  DataDirLock::Result locked = DataDirLock::lock_for_game(s->data_dir);
  if (locked.outcome == DataDirLock::Outcome::Busy) {
    std::string msg = busy_message(s->data_dir);
    throw DataDirBusy("nitrolane: " + msg, msg);
  }
  s->dir_lock = std::move(locked.lock);
  // Each run starts a log of its own; the last three runs' stay beside it.
  log::rotate_files(s->data_dir / "nitrolane.log", 3);
  log::open_file(s->data_dir / "nitrolane.log");
  log::infof("{} starting; data dir {}", version_line(), s->data_dir.string());
  // A dir where no lock can be had (read-only, no flock) is played unguarded rather than not at all.
  if (locked.outcome == DataDirLock::Outcome::Error) log::warnf("the data dir is not locked: {}", locked.error);
  // A replay reads nothing from the saved game and writes nothing to it.
  if (o.replay)
    s->replay_prefs = std::make_unique<MemoryPrefs>();
  else
    s->prefs = SqlitePrefs::open(prefs_file(s->data_dir));

  fs::path root = o.content ? *o.content : default_content_root();
  log::infof("content from {}", root.string());
  std::shared_ptr<const Content> content;
  try {
    content = std::make_shared<const Content>(Content::open(root));
    // Checked once per build and content: unchanged since they passed, they would pass again.
    const SceneCheckRecord record(SceneCheckRecord::default_dir(), root, SceneCheckRecord::this_program(version_line()));
    if (record.current()) {
      log::infof("scenes unchanged since they passed the check ({})", record.file().string());
    } else {
      content->check_all_scenes();
      record.save(content->files_read());
    }
  } catch (const LoadError& e) {
    // stderr gets the message once, below; the log file keeps it too.
    log::infof("start-up stopped: {}", e.what());
    throw StartupError(fmt::format("nitrolane: {}", e.what()));
  }

  EngineSettings settings;
  settings.headless = o.headless;
  if (o.frame_hz) settings.frame_time = 1.0 / *o.frame_hz;
  // The engine resets the run-wide statics, so what follows comes after it.
  s->engine = std::make_unique<Engine>(settings);
  // After the engine, whose reset reseeds the generator. The log keeps the
  // seed of an unseeded run, so any run can be played again with --seed.
  const std::uint32_t seed = o.seed ? *o.seed : std::random_device{}();
  random::seed(seed);
  log::infof("random seed {}{}", seed, o.seed ? "" : " (drawn; --seed repeats this run)");
  // The player's driving keys; the pause ones are back keys too.
  const fs::path config_dir = o.config_dir ? *o.config_dir : o.data_dir ? *o.data_dir : default_config_dir();
  DriveBindings::set_current(load_controls(config_dir / "controls.json"));
  s->engine->input().set_back_keys(DriveBindings::current().pause_keys());
  s->physics = physics::attach_bullet_world(*s->engine);
  if (o.headless) {
    // Laid out as a window of the same size would be; a window sets its own.
    const glm::vec2 size = o.window_size ? glm::vec2(static_cast<float>(o.window_size->width),
                                                     static_cast<float>(o.window_size->height))
                                         : kUiReference;
    s->screen = std::make_unique<HeadlessScreen>(*s->engine, size);
    s->engine->set_renderer(s->screen.get());
  }
  if (s->replay_prefs) {
    s->engine->set_prefs(s->replay_prefs.get());
  } else {
    s->engine->set_prefs(s->prefs.get());
    replays::Recorder::Options rec;
    rec.dir = s->data_dir / "replays";
    if (s->screen)
      rec.ui_sizes = [screen = s->screen.get()](glm::vec2& pointer, glm::vec2& focus) {
        pointer = focus = screen->size();
      };
    s->recorder = std::make_unique<replays::Recorder>(std::move(rec));
    s->engine->set_frame_tap(s->recorder.get());
  }
  s->engine->scenes().set_build_list(content->build_list());
  s->engine->scenes().set_builder(content->builder());
  set_content(content);
  // The ad network's fill and latency: config.json, then the command line.
  ads::NetworkSettings network = ads::NetworkSettings::from_config();
  network.override_with(o.ad_fill, o.ad_latency);
  network.use_worker_thread = !o.headless;
  ads::configure(network);
  // Analytics log, remote settings source and the consent answer of this run.
  configure_services(s->data_dir, o.remote_settings, o.consent);
  if (o.memory_mb) {
    SystemInfo::override_memory_mb(*o.memory_mb);
    s->memory_overridden = true;
  }
  return s;
}

void load_first_scene(Session& s) {
  try {
    s.engine->load_scene_now(0);
  } catch (const LoadError& e) {
    throw StartupError(fmt::format("nitrolane: {}", e.what()));
  }
}

}  // namespace nl::app
