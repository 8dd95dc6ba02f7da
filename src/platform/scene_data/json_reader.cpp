/*
 * Reads data files into JSON trees and reports failures as a LoadError with the place in the
 * document. Text goes through quick_parse_json first; only when that declines is it parsed again,
 * by a SAX handler that keeps a stack of the open containers and can spell out the path at each
 * event. The handler throws from inside its callbacks, so a failed parse does not return a partial
 * tree. pointer_of gives paths in the same syntax for a finished tree, by searching it for a
 * node's address.
 */
#include "platform/scene_data/json_reader.hpp"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/scene_data/json_quick_parse.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl {
namespace {

using json = nlohmann::json;

// Builds the document like nlohmann's own DOM parser, but knows the JSON path
// at every event, so errors can say where they are.
class PathTrackingSax : public nlohmann::json_sax<json> {
 public:
  // Both arguments are kept by reference, so the root and the file name must outlive the handler.
  PathTrackingSax(json& root, const std::string& file) : root_(root), file_(file) {}

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t&) override { fail("binary data is not JSON"); }

  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    // The slot is made here, so the value that follows goes straight into it.
    auto [it, inserted] = f.value->get_ref<json::object_t&>().emplace(std::move(k), nullptr);
    f.key = &it->first;
    f.slot = &it->second;
    // The key is taken from the map because k may have been moved from even when nothing was
    // inserted. Setting f.key before the throw makes the reported path end in the duplicate.
    if (!inserted) fail("duplicate key \"" + *f.key + "\"");
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    std::string what = ex.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    // This throws, so the parser gets no chance to carry on after an error.
    fail("invalid JSON: " + what);
  }

 private:
  // One open container. Its pointers stay valid while it is on the stack: a parent array gets no
  // new element until the child is closed, and object entries sit in map nodes that do not move.
  struct Frame {
    json* value;
    const std::string* key = nullptr;  // the key being read, in an object
    json* slot = nullptr;              // its value
  };

  std::string path() const {
    std::string p;
    // For [7, {"a": [1, 2, ?]}] failing at the question mark, the outer array holds two elements
    // and its last one is open, giving 1; the object gives a; the inner array is the top frame
    // with two elements, giving 2. The path is /1/a/2.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      const Frame& f = stack_[i];
      if (f.value->is_object()) {
        if (f.key) p = pointer_append(p, *f.key);
      } else {
        // An open container is the array's last element; otherwise the next one is being read.
        std::size_t n = f.value->size();
        p = pointer_append(p, i + 1 < stack_.size() && n > 0 ? n - 1 : n);
      }
    }
    return p;
  }

  [[noreturn]] void fail(const std::string& msg) const { throw LoadError(file_, path(), msg); }

  // Stores v where the parse has got to and returns its final address, which open needs for the
  // frame it pushes next. Inside an object, key() must have run first, since it sets the slot.
  json* place(json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = stack_.back();
    if (f.value->is_array()) {
      f.value->push_back(std::move(v));
      return &f.value->back();
    }
    *f.slot = std::move(v);
    return f.slot;
  }
  bool put(json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(json&& container) {
    // Tested before the container is stored. With 256 open the next is refused, the same limit the
    // quick reader applies, so a document does not pass one reader and fail the other on depth.
    if (static_cast<int>(stack_.size()) >= kMaxJsonDepth)
      fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    stack_.push_back({place(std::move(container))});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  json& root_;
  const std::string& file_;
  std::vector<Frame> stack_;
};

}  // namespace

json read_json_text(std::string_view text, const std::string& file) {
  json root;
  if (quick_parse_json(text, root, kMaxJsonDepth)) return root;
  // Not plain, or not valid: the reader that can say where.
  root = json();
  PathTrackingSax sax(root, file);
  json::sax_parse(text.begin(), text.end(), &sax);
  return root;
}

std::string read_data_file(const std::filesystem::path& path, const std::string& file) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) throw LoadError(file, "", "cannot read the file: " + ec.message());
  // The size is tested before the string is allocated, so an oversized file costs no memory.
  if (size > kMaxJsonFileBytes)
    throw LoadError(
        file, "",
        "the file is " + std::to_string(size) + " bytes; at most " + std::to_string(kMaxJsonFileBytes) + " are read");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(file, "", "cannot read the file");
  // Straight into the string: a stream buffer would copy a large scene twice.
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // If the file shrank meanwhile, the text is cut to the bytes that arrived. Such a short read
  // sets eofbit and failbit but not badbit, so it is no error, and it skips the test for growth
  // below.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw LoadError(file, "", "cannot read the file");
  // The file may have grown since its size was taken; read what is there now, within the limit.
  if (in && in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;
    rest << in.rdbuf();
    text += rest.str();
    if (text.size() > kMaxJsonFileBytes)
      throw LoadError(file, "",
                      "the file is over " + std::to_string(kMaxJsonFileBytes) + " bytes; at most " +
                          std::to_string(kMaxJsonFileBytes) + " are read");
  }
  return text;
}

json read_json_file(const std::filesystem::path& path, const std::string& file) {
  return read_json_text(read_data_file(path, file), file);
}

std::string pointer_append(const std::string& pointer, std::string_view key) {
  std::string out = pointer + "/";
  // One pass keeps the two escapes apart: "a/b~c" is appended as "/a~1b~0c", and the tilde of a
  // new "~1" is not escaped again.
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string pointer_append(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

namespace {

// Searches depth first and matches by address, not by value, so an equal copy of the node is not
// found. The path is extended before each child and cut back to its old length when the child does
// not lead to the node.
bool find_path(const json& at, const json* node, std::string& path) {
  if (&at == node) return true;
  const std::size_t keep = path.size();
  if (at.is_object()) {
    for (auto it = at.begin(); it != at.end(); ++it) {
      path = pointer_append(path, it.key());
      if (find_path(*it, node, path)) return true;
      path.resize(keep);
    }
  } else if (at.is_array()) {
    for (std::size_t i = 0; i < at.size(); ++i) {
      path = pointer_append(path, i);
      if (find_path(at[i], node, path)) return true;
      path.resize(keep);
    }
  }
  return false;
}

}  // namespace

std::string pointer_of(const json& root, const json* node) {
  std::string path;
  return find_path(root, node, path) ? path : std::string();
}

std::string short_dump(const json& v) {
  // Invalid UTF-8 is replaced; the default error handler would throw while an error message is
  // being put together.
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  constexpr std::size_t kMax = 80;
  // The dots count towards the limit: a dump of 100 bytes becomes its first 77 and three dots, 80
  // in all.
  if (s.size() > kMax) s = s.substr(0, kMax - 3) + "...";
  return s;
}

}  // namespace nl
