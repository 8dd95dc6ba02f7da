/*
 * Packs a recorded run into a compressed, checksummed file and reads it back. encode writes the
 * set-up as JSON and then the frames as raw values into one body, compresses it and puts a fixed
 * header in front; decode checks that header, unpacks and reads in the same order. Frame values
 * carry no names, so write_frame and read_frame must match step for step. Any change to the layout
 * needs a new kFormatVersion, because decode takes that version alone. Failed checks are thrown as
 * ReplayError.
 */
#include "replays/replay_file.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace nl::replays {
namespace {

using nlohmann::json;

constexpr char kMagic[4] = {'N', 'L', 'R', 'P'};
// 20 bytes in all; everything after them is the packed body.
constexpr std::size_t kHeaderSize = 4 + 4 + 4 + 4 + 4;  // magic, version, body size, raw size, crc
// A level of ten minutes at 240 frames a second is far under this; a header
// claiming more is damage, not a long run.
constexpr std::uint32_t kMaxRawSize = 256u << 20;

class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Little-endian, a word at a time: a level's frames are half a megabyte.
  void u32(std::uint32_t v) { put(v); }
  void u64(std::uint64_t v) { put(v); }
  // The exact bits are stored, so a value comes back identical and not merely close.
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
  // The length in bytes goes first, so the text may hold any byte, zeros included.
  void str(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out_ += s;
  }
  // Hands out the buffer itself, so that encode can reserve, append to it and move it out.
  std::string& bytes() { return out_; }

 private:
  template <typename T>
  void put(T v) {
    char b[sizeof(T)];
    // Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01.
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<char>(v >> (8 * i));
    out_.append(b, sizeof(T));
  }
  std::string out_;
};

class Reader {
 public:
  // Keeps a reference, so the string must outlive the reader.
  explicit Reader(const std::string& in) : in_(in) {}
  std::uint8_t u8() {
    need(1);
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    // Rebuilt from single bytes, lowest first, to mirror Writer::put; each byte goes through need,
    // so a short file throws here.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
    return v;
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(u8()) << (8 * i);
    return v;
  }
  float f32() { return std::bit_cast<float>(u32()); }
  double f64() { return std::bit_cast<double>(u64()); }
  std::string str() {
    const std::uint32_t n = u32();
    // Checked before substr, which would quietly return a shorter string at the end of the data.
    need(n);
    std::string s = in_.substr(at_, n);
    at_ += n;
    return s;
  }
  bool done() const { return at_ == in_.size(); }
  std::size_t left() const { return in_.size() - at_; }

 private:
  void need(std::size_t n) const {
    // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + n could where
    // size_t has 32 bits.
    if (in_.size() - at_ < n) throw ReplayError("the file ends in the middle of its frames");
  }
  const std::string& in_;
  std::size_t at_ = 0;
};

std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Each entry becomes a list such as ["Ghosts", "int", 1]. The type is spelled out so that
// prefs_from restores the same variant member instead of judging by the look of a number.
json prefs_json(const std::vector<PrefEntry>& prefs) {
  json out = json::array();
  for (const PrefEntry& e : prefs) {
    if (const auto* i = std::get_if<std::int32_t>(&e.value)) out.push_back({e.key, "int", *i});
    else if (const auto* f = std::get_if<float>(&e.value)) out.push_back({e.key, "float", *f});
    else out.push_back({e.key, "string", std::get<std::string>(e.value)});
  }
  return out;
}

std::vector<PrefEntry> prefs_from(const json& j) {
  std::vector<PrefEntry> out;
  for (const json& e : j) {
    const std::string kind = e.at(1).get<std::string>();
    // The integer 0 only fills the variant until the kind is known; an unknown kind throws, so it
    // never reaches the caller.
    PrefEntry p{e.at(0).get<std::string>(), std::int32_t{0}};
    if (kind == "int") p.value = e.at(2).get<std::int32_t>();
    else if (kind == "float") p.value = e.at(2).get<float>();
    else if (kind == "string") p.value = e.at(2).get<std::string>();
    else throw ReplayError(fmt::format("the saved value {} has no type \"{}\"", p.key, kind));
    out.push_back(std::move(p));
  }
  return out;
}

json header_json(const Replay& r) {
  const Setup& s = r.setup;
  const Summary& m = r.summary;
  // nlohmann::json makes an object of a braced list when every element is a pair starting with a
  // string, so a new entry here must be a name and its value, with a matching line in header_from.
  return {{"setup",
           {{"mode", s.mode}, {"level", s.level}, {"env", s.env}, {"vehicle", s.vehicle},
            {"difficulty", s.difficulty}, {"prefs", prefs_json(s.prefs)}, {"vehicle_no", s.vehicle_no},
            {"area", s.area}, {"is_home_screen", s.is_home_screen}, {"is_mode_screen", s.is_mode_screen},
            {"random_state", s.random_state}, {"physics_backlog", s.physics_backlog},
            {"time_scale", s.time_scale}, {"fixed_step", s.fixed_step}, {"frame_time", s.frame_time},
            {"memory_mb", s.memory_mb}, {"ads_auto_close", s.ads_auto_close},
            {"focus_every_frame", s.focus_every_frame}, {"bindings", s.bindings}}},
          {"summary",
           {{"result", m.result}, {"mode", m.mode}, {"level", m.level}, {"stars", m.stars}, {"xp", m.xp},
            {"frames", m.frames}, {"game_seconds", m.game_seconds}}},
          {"splits", r.splits}};
}

// A missing key or a wrong type throws a json exception, which decode turns into a ReplayError.
// The replay may be half filled by then, but decode drops it.
void header_from(const json& j, Replay& r) {
  const json& s = j.at("setup");
  Setup& t = r.setup;
  t.mode = s.at("mode").get<std::string>();
  t.level = s.at("level").get<std::int32_t>();
  t.env = s.at("env").get<std::int32_t>();
  t.vehicle = s.at("vehicle").get<std::int32_t>();
  t.difficulty = s.at("difficulty").get<std::int32_t>();
  t.prefs = prefs_from(s.at("prefs"));
  t.vehicle_no = s.at("vehicle_no").get<std::int32_t>();
  t.area = s.at("area").get<std::int32_t>();
  t.is_home_screen = s.at("is_home_screen").get<bool>();
  t.is_mode_screen = s.at("is_mode_screen").get<bool>();
  t.random_state = s.at("random_state").get<std::string>();
  t.physics_backlog = s.at("physics_backlog").get<double>();
  t.time_scale = s.at("time_scale").get<float>();
  t.fixed_step = s.at("fixed_step").get<float>();
  t.frame_time = s.at("frame_time").get<double>();
  t.memory_mb = s.at("memory_mb").get<std::int32_t>();
  t.ads_auto_close = s.at("ads_auto_close").get<bool>();
  t.focus_every_frame = s.at("focus_every_frame").get<bool>();
  t.bindings = s.at("bindings").get<std::string>();
  const json& m = j.at("summary");
  Summary& u = r.summary;
  u.result = m.at("result").get<std::string>();
  u.mode = m.at("mode").get<std::string>();
  u.level = m.at("level").get<std::int32_t>();
  u.stars = m.at("stars").get<std::int32_t>();
  u.xp = m.at("xp").get<std::int32_t>();
  u.frames = m.at("frames").get<std::uint64_t>();
  u.game_seconds = m.at("game_seconds").get<double>();
  r.splits = j.at("splits").get<std::vector<double>>();
}

void write_frame(Writer& w, const Frame& f) {
  w.f64(f.dt);
  const Input::State& in = f.input;
  // One bit for each flag: a held frame with the pointer down and pedals gives 1 + 2 + 32 = 35.
  // read_frame tests the same bits, so a new flag needs a free one.
  w.u8(static_cast<std::uint8_t>((f.held ? 1 : 0) | (in.pointer_down ? 2 : 0) | (in.pointer_up ? 4 : 0) |
                                 (in.pointer_held ? 8 : 0) | (in.focus_lost ? 16 : 0) | (f.has_pedals ? 32 : 0)));
  w.u64(in.down);
  w.u64(in.held);
  w.u64(in.up);
  w.f32(in.pointer.x);
  w.f32(in.pointer.y);
  w.f32(in.wheel);
  for (float a : in.axes) w.f32(a);
  w.f32(f.pointer_screen.x);
  w.f32(f.pointer_screen.y);
  w.f32(f.focus_screen.x);
  w.f32(f.focus_screen.y);
  // Written only when bit 32 of the flags is set; the reader has the flags first and so knows
  // whether to expect pedals.
  if (f.has_pedals)
    for (float p : f.pedals) w.f32(p);
  w.u8(f.ad_closes);
  w.u8(f.has_pose ? 1 : 0);
  // A frame without a pose stores neither its game time nor its place, which saves 36 bytes.
  if (f.has_pose) {
    w.f64(f.game_seconds);
    for (int i = 0; i < 3; ++i) w.f32(f.position[i]);
    // The parts go out by name, w first, so the file does not depend on how glm lays out a
    // quaternion in memory.
    w.f32(f.rotation.w);
    w.f32(f.rotation.x);
    w.f32(f.rotation.y);
    w.f32(f.rotation.z);
  }
  w.u32(static_cast<std::uint32_t>(f.presses.size()));
  for (const std::string& p : f.presses) w.str(p);
}

Frame read_frame(Reader& r) {
  Frame f;
  f.dt = r.f64();
  // Infinity and NaN need the isfinite test, as a NaN fails both comparisons and would pass.
  // Values from 0 to 10 seconds are accepted.
  if (!std::isfinite(f.dt) || f.dt < 0 || f.dt > 10) throw ReplayError("a frame has an impossible frame time");
  const std::uint8_t flags = r.u8();
  Input::State& in = f.input;
  f.held = flags & 1;
  in.pointer_down = flags & 2;
  in.pointer_up = flags & 4;
  in.pointer_held = flags & 8;
  in.focus_lost = flags & 16;
  f.has_pedals = flags & 32;
  in.down = r.u64();
  in.held = r.u64();
  in.up = r.u64();
  in.pointer.x = r.f32();
  in.pointer.y = r.f32();
  in.wheel = r.f32();
  for (float& a : in.axes) a = r.f32();
  f.pointer_screen.x = r.f32();
  f.pointer_screen.y = r.f32();
  f.focus_screen.x = r.f32();
  f.focus_screen.y = r.f32();
  if (f.has_pedals)
    for (float& p : f.pedals) p = r.f32();
  f.ad_closes = r.u8();
  f.has_pose = r.u8() != 0;
  if (f.has_pose) {
    f.game_seconds = r.f64();
    for (int i = 0; i < 3; ++i) f.position[i] = r.f32();
    f.rotation.w = r.f32();
    f.rotation.x = r.f32();
    f.rotation.y = r.f32();
    f.rotation.z = r.f32();
  }
  const std::uint32_t n = r.u32();
  // Each press takes at least the 4 bytes of its length, so a count above the bytes left must be
  // damage; it is refused before the loop starts.
  if (n > r.left()) throw ReplayError("a frame lists more button presses than the file holds");
  for (std::uint32_t i = 0; i < n; ++i) f.presses.push_back(r.str());
  return f;
}

}  // namespace

// Doubled braces are how fmt prints a single one. The seconds are rounded to three decimals,
// 83.4567 to 83.457, so the line is less exact than the file.
std::string Summary::line() const {
  return fmt::format(
      "{{\"result\":\"{}\",\"mode\":\"{}\",\"level\":{},\"stars\":{},\"xp\":{},\"frames\":{},\"game_seconds\":{:.3f}}}",
      result, mode, level, stars, xp, frames, game_seconds);
}

std::string encode(const Replay& r) {
  Writer body;
  // A driving frame with its pose takes about 160 bytes.
  body.bytes().reserve(4096 + r.frames.size() * 160);
  // The body's order is the set-up text, the frame count, then the frames; decode depends on it.
  body.str(header_json(r).dump());
  body.u64(r.frames.size());
  for (const Frame& f : r.frames) write_frame(body, f);
  const std::string& raw = body.bytes();
  // compressBound gives the worst case, so the output always has room. compress2 then replaces
  // packed_size with the length used, and the resize below cuts off the rest.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  // Frames repeat so much that the fastest level packs within 2 % of the best one at an eighth
  // of the work, and this runs on the game's thread as the level ends.
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
    throw ReplayError("the run could not be compressed");
  packed.resize(packed_size);
  Writer out;
  out.bytes().append(kMagic, 4);
  out.u32(kFormatVersion);
  out.u32(static_cast<std::uint32_t>(packed.size()));
  out.u32(static_cast<std::uint32_t>(raw.size()));
  // Taken over the packed bytes, so decode can find damage before it unpacks anything.
  out.u32(crc_of(packed));
  out.bytes() += packed;
  // bytes() returns a reference, so without the move the whole file would be copied.
  return std::move(out.bytes());
}

Replay decode(const std::string& bytes) {
  // The size is tested first, so that memcmp and the header reads below stay inside the data.
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0)
    throw ReplayError("not a replay file");
  Reader head(bytes);
  // Steps over the magic, which was compared above.
  for (int i = 0; i < 4; ++i) head.u8();
  const std::uint32_t version = head.u32();
  // Judged before the sizes and the checksum, so a file of another version is reported as such and
  // not as damaged.
  if (version > kFormatVersion)
    throw ReplayError(fmt::format("made by a newer version of the game (replay version {}; this game plays version {})",
                                  version, kFormatVersion));
  if (version < kFormatVersion)
    throw ReplayError(fmt::format(
        "made by an older version of the game (replay version {}; this game plays version {}): the game has "
        "changed since, and the run would not play the same",
        version, kFormatVersion));
  const std::uint32_t packed_size = head.u32();
  const std::uint32_t raw_size = head.u32();
  const std::uint32_t crc = head.u32();
  // Catches a file cut short as well as one with extra bytes: 1020 bytes in all must claim a body
  // of 1000.
  if (bytes.size() - kHeaderSize != packed_size)
    throw ReplayError(fmt::format("damaged: {} bytes of run where the header says {}", bytes.size() - kHeaderSize,
                                  packed_size));
  const std::string packed = bytes.substr(kHeaderSize);
  if (crc_of(packed) != crc) throw ReplayError("damaged: the checksum does not match");
  // Tested before the buffer is made, so a wrong size cannot ask for gigabytes.
  if (raw_size > kMaxRawSize) throw ReplayError("damaged: the run claims to be impossibly long");
  std::string raw(raw_size, '\0');
  // Goes in as the room available and comes out as the bytes written; fewer than the header
  // promised is treated as damage too.
  uLongf got = raw_size;
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &got, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      got != raw_size)
    throw ReplayError("damaged: the run does not unpack");
  Replay r;
  Reader body(raw);
  // Only json's own exceptions are reworded here; a ReplayError from the reader or prefs_from
  // passes through unchanged.
  try {
    header_from(json::parse(body.str()), r);
  } catch (const json::exception& e) {
    throw ReplayError(fmt::format("damaged: its set-up does not read ({})", e.what()));
  }
  const std::uint64_t n = body.u64();
  // A frame takes more than one byte, so a count above the bytes left cannot be true. The test
  // also bounds the reserve below.
  if (n > body.left()) throw ReplayError("damaged: it claims more frames than it holds");
  r.frames.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n; ++i) r.frames.push_back(read_frame(body));
  // Leftover bytes mean that the frame count or the layout does not fit the data.
  if (!body.done()) throw ReplayError("damaged: bytes follow its last frame");
  // Whoever fills a Replay must keep summary.frames equal to the number of frames: encode does not
  // check it, and decode would then refuse the file.
  if (r.summary.frames != r.frames.size())
    throw ReplayError(fmt::format("damaged: {} frames where its summary says {}", r.frames.size(), r.summary.frames));
  return r;
}

void write(const std::filesystem::path& file, const Replay& r) { write_encoded(file, encode(r)); }

void write_encoded(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  // An error here is not reported on its own; if the folder is missing, opening the part file
  // fails and that throws.
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside and renamed over: a kill mid-write leaves the old file whole.
  const std::filesystem::path part = file.string() + ".part";
  {
    // The inner scope closes the stream before the rename, which some systems refuse for an open
    // file.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // A stream stays failed once it has failed, so this one test covers opening, writing and
    // flushing.
    if (!out) throw ReplayError(fmt::format("cannot write {}", part.string()));
  }
  // Replaces an existing file of that name, so a reader finds either the old run or the new one.
  std::filesystem::rename(part, file, ec);
  if (ec) throw ReplayError(fmt::format("cannot write {}: {}", file.string(), ec.message()));
}

Replay read(const std::filesystem::path& file) {
  std::error_code ec;
  // Some systems let a directory be opened as a stream, so it is ruled out first for a clear
  // message.
  if (std::filesystem::is_directory(file, ec)) throw ReplayError("it is a directory");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ReplayError("it cannot be opened");
  std::ostringstream all;
  // An empty file leaves the text empty, and decode then reports that it is not a replay file.
  all << in.rdbuf();
  return decode(all.str());
}

}  // namespace nl::replays
