// The parts of a request address: percent-decoding and the name=value pairs
// of a query or of a form body (application/x-www-form-urlencoded).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zebrant::http {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// `text` with every %XX replaced by its byte (and "+" by a blank when
// `plus_is_blank`); nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percent_decoded(std::string_view text, bool plus_is_blank);

// The pairs of a query in their order, names and values decoded ("+" is a
// blank); a name without "=" has the value "". Throws HttpError 400 for a bad
// percent escape.
QueryPairs parse_query(std::string_view query);

// `text` percent-encoded for a query value: all but A-Z a-z 0-9 - _ . ~.
std::string percent_encoded(std::string_view text);

}  // namespace zebrant::http
