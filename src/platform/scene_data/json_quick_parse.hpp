#pragma once
// A quick reader for the plain JSON that data files are made of: ASCII text,
// simple escapes, no duplicate keys. It declines anything else (and every
// error) so that the full reader, which knows the JSON path of each event,
// parses those and reports them in its own words.
#include <nlohmann/json.hpp>
#include <string_view>

namespace nl {

/// Parses `text` into `out` and returns true, or returns false (`out` then
/// holds nothing of use) when the text is not plain JSON as above, or not
/// valid, or nests deeper than `max_depth` containers. A true result holds the same
/// value as nlohmann's parser gives.
bool quick_parse_json(std::string_view text, nlohmann::json& out, int max_depth);

}  // namespace nl
