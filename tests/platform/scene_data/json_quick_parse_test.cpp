// The quick reader gives what nlohmann's parser gives, kinds of numbers
// included, or declines; what it declines still reads, or fails, as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/scene_data/json_quick_parse.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::test {
namespace {

using json = nlohmann::json;

// Same value and, for every number, the same kind (a 5 read as a double
// would compare equal but print as 5.0 in saved data).
void expect_same(const json& a, const json& b, const std::string& at = "") {
  ASSERT_EQ(a.type(), b.type()) << at;
  if (a.is_object()) {
    ASSERT_EQ(a.size(), b.size()) << at;
    for (auto it = a.begin(); it != a.end(); ++it) {
      ASSERT_TRUE(b.contains(it.key())) << at << "/" << it.key();
      expect_same(*it, b[it.key()], at + "/" + it.key());
    }
  } else if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size()) << at;
    for (std::size_t i = 0; i < a.size(); ++i) expect_same(a[i], b[i], at + "/" + std::to_string(i));
  } else if (a.is_number_float()) {
    EXPECT_EQ(a.dump(), b.dump()) << at;  // bit for bit, -0.0 included
  } else {
    EXPECT_EQ(a, b) << at;
  }
}

TEST(QuickJson, ReadsPlainDocumentsExactlyAsTheFullParser) {
  const char* plain[] = {
      R"({"objects": [{"name": "A", "local_position": [0, -1.5, 2e3], "active": false, "x": null}]})",
      R"([0, -0, -0.0, 1.0, 18446744073709551615, 18446744073709551616, -9223372036854775808,
          -9223372036854775809, 0.1, 1e-5, 2.5E+2, 123456789012345678901234567890, 1.7976931348623157e308])",
      R"("tab\tquote\" slash\/ back\\ nl\n cr\r bs\b ff\f")",
      R"({} )", "[]", " \t\r\n[ [ ] , { } ]\n", "true", "17", R"({"a": {"b": {"c": [[[1]]]}}})",
      // indentation: runs shorter and longer than eight, tabs among them, spaces to the end
      "{\n        \"a\":         [1,\n                 2, 3, 4, 5],\n   \t        \"b\": \"  8 spaces  \"}        ",
      "[1,          \t          2]               ",
      R"j({"~key/with": "odd chars ~!@#$%^&*()", "del": ")j"
      "\x7f"
      R"j("})j",
  };
  for (const char* text : plain) {
    SCOPED_TRACE(text);
    json quick;
    ASSERT_TRUE(quick_parse_json(text, quick, kMaxJsonDepth));
    expect_same(quick, json::parse(text));
  }
}

TEST(QuickJson, DeclinesWhatItCannotVouchFor) {
  const std::string deep_ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  const std::string too_deep = "[" + deep_ok + "]";
  const std::string declined[] = {
      // valid, but left to the full reader
      R"({"name": "caf\u00e9"})", "{\"name\": \"caf\xc3\xa9\"}", "\xef\xbb\xbf{}",
      // not valid
      "", "{", R"({"a": 1,})", R"([1,])", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "tru", "nul", "[1] x",
      R"({"a" 1})", R"({a: 1})", "[\"tab\there\"]", R"(["\x"])", "[\"open]", "[NaN]", "[0x10]", "{} {}",
      // an error the full reader names
      R"({"name": "A", "name": "B"})", too_deep,
  };
  for (const std::string& text : declined) {
    SCOPED_TRACE(text);
    json quick;
    EXPECT_FALSE(quick_parse_json(text, quick, kMaxJsonDepth));
  }
  json quick;
  EXPECT_TRUE(quick_parse_json(deep_ok, quick, kMaxJsonDepth));
  // Out of a double's range: declined, or read as the full parser reads it.
  for (const char* text : {"[1e999]", "[-1e999]", "[1e-400]", "[4.9e-324]", "[2.2250738585072011e-308]"}) {
    SCOPED_TRACE(text);
    if (quick_parse_json(text, quick, kMaxJsonDepth)) expect_same(quick, json::parse(text));
  }
}

TEST(QuickJson, TheReaderStillReadsOrReportsWhatIsDeclined) {
  expect_same(read_json_text(R"({"name": "caf\u00e9", "tiny": 1e-400})", "f.json"),
              json::parse(R"({"name": "caf\u00e9", "tiny": 1e-400})"));
  struct Bad {
    std::string text, path, message;
  } bad[] = {
      {R"({"objects": [{"name": "A", "name": "B"}]})", "/objects/0/name", "duplicate key \"name\""},
      {R"({"objects": [1, 2,]})", "/objects/2", "invalid JSON"},
      {R"({"far": [1e999]})", "/far/0", "invalid JSON: number overflow"},
      {"[" + std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth + 1, ']'), "/0", "nested deeper than 256"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text.substr(0, 60));
    try {
      read_json_text(b.text, "f.json");
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file, "f.json");
      EXPECT_THAT(e.json_path, ::testing::StartsWith(b.path));
      EXPECT_THAT(e.message, ::testing::HasSubstr(b.message));
    }
  }
}

}  // namespace
}  // namespace nl::test
