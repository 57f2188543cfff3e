/*
 * Answers barcode requests from the path and query alone and mounts the three routes on a router.
 * A barcode request is checked in stages: the path first (404), then the options and the data's
 * size (400). Its entity tag is then computed from the request, before any drawing, so a client
 * that already holds the file gets a 304 without the cost of rendering. Every route passes through
 * the same optional admit check, and the handlers keep their own copies of the settings.
 */
#include "barcode_service/barcode_service.hpp"

#include <openssl/sha.h>

#include "barcode_service/barcode_file.hpp"
#include "barcode_service/barcode_request.hpp"
#include "barcode_service/batch_archive.hpp"
#include "barcode_service/symbologies.hpp"
#include "core/shown_text.hpp"
#include "core/text_case.hpp"
#include "http/http_error.hpp"
#include "symbology/batch_names.hpp"
#include "symbology/registry.hpp"
#include "symbology/version.hpp"

namespace zebrant::service {

namespace {

constexpr std::string_view kBarcodePrefix = "/barcode/";
// A year, the most that caches take; an address always draws the same file.
constexpr std::string_view kCacheControl = "public, max-age=31536000, immutable";
// How much of the data the file's name shows.
constexpr std::size_t kMostNameData = 64;

// The validator of the file an address draws: the same address (options in
// any order) with the same version of the program draws the same bytes.
std::string entity_tag(std::string_view canonical) {
  // The version is part of the hashed text, so a new version changes the tags and cached files are
  // no longer confirmed as current. The zero byte keeps the version apart from the request.
  const std::string text = std::string(version) + '\0' + std::string(canonical);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = "\"";
  // The first 16 bytes of the digest give 32 hex digits, high half first: byte 0xA7 becomes "a7".
  // With its quotes the tag is 34 characters long.
  for (int i = 0; i < 16; ++i) {
    tag += kHex[digest[i] >> 4];
    tag += kHex[digest[i] & 0xF];
  }
  return tag + "\"";
}

// Whether If-None-Match names `tag` (or is "*"); weak tags compare by their value.
bool matches(std::string_view if_none_match, std::string_view tag) {
  while (!if_none_match.empty()) {
    const std::size_t comma = if_none_match.find(',');
    // Takes one list entry per round. For `"a", W/"b"` the first round compares `"a"`; the second
    // drops the space and the W/ and compares `"b"`. Without a comma the entry is the whole rest,
    // and the emptied list ends the loop.
    std::string_view candidate = if_none_match.substr(0, comma);
    if_none_match = comma == std::string_view::npos ? std::string_view() : if_none_match.substr(comma + 1);
    while (!candidate.empty() && (candidate.front() == ' ' || candidate.front() == '\t'))
      candidate.remove_prefix(1);
    while (!candidate.empty() && (candidate.back() == ' ' || candidate.back() == '\t'))
      candidate.remove_suffix(1);
    if (candidate.starts_with("W/")) candidate.remove_prefix(2);
    if (candidate == "*" || candidate == tag) return true;
  }
  return false;
}

// "{barcode}-{data}.{extension}" with the data cut short and made safe for
// every file system and for a quoted header parameter.
std::string file_name(std::string_view barcode, std::string_view data, std::string_view extension) {
  std::string safe = file_name_safe(data);
  // Cut after the data was made safe, so the limit of 64 bytes holds for the name as sent.
  if (safe.size() > kMostNameData) safe.resize(kMostNameData);
  return std::string(barcode) + "-" + safe + "." + std::string(extension);
}

void allow_origin(http::Response& response, const ServiceSettings& settings) {
  // An empty setting sends no header, which leaves browsers to their same-origin rule.
  if (!settings.allow_origin.empty()) response.set("Access-Control-Allow-Origin", settings.allow_origin);
}

http::Response barcode_answer(const http::Request& request, const ServiceSettings& settings) {
  // The prefix route brings only paths that start with kBarcodePrefix here, so substr stays within
  // the path.
  const std::string_view name = std::string_view(request.path).substr(kBarcodePrefix.size());
  const std::size_t dot = name.rfind('.');
  // The last dot parts barcode from type: "code128.png" gives "code128" and "png". A dot at
  // position 0 would leave the barcode empty, and a further slash belongs to no address of this
  // service.
  if (name.find('/') != std::string_view::npos || dot == std::string_view::npos || dot == 0) {
    throw http::HttpError(404, "Give a barcode and a type, such as /barcode/code128.png?data=KRT000417.");
  }
  const std::string barcode = ascii_lower(name.substr(0, dot));
  if (std::find(PROVIDED_BARCODES.begin(), PROVIDED_BARCODES.end(), barcode) == PROVIDED_BARCODES.end()) {
    throw http::HttpError(404, "Unknown barcode " + shown_text(name.substr(0, dot)) +
                                   "; /symbologies lists the barcodes and types.");
  }
  const std::optional<OutputType> type = output_type(name.substr(dot + 1));
  if (!type) {
    throw http::HttpError(404, "Unknown type " + shown_text(name.substr(dot + 1)) +
                                   "; /symbologies lists the barcodes and types.");
  }
  const http::QueryPairs query = http::parse_query(request.query);
  cli::CreateArguments args;
  args.barcode = barcode;
  args.type = type->type;
  args.compress = type->compress;
  read_options(query, args, true);
  // Counts bytes, not characters, and comes before the hashing and drawing whose cost grows with
  // the data.
  if (args.code.size() > settings.most_data_bytes) {
    throw http::HttpError(400, "The data holds " + std::to_string(args.code.size()) +
                                   " bytes, more than the " + std::to_string(settings.most_data_bytes) +
                                   " allowed.");
  }
  // Built from the lower-case barcode and the table's extension, so CODE128.PNG and code128.png
  // share a tag. The extension is used rather than the type because svg and svgz are both SVG but
  // differ in their bytes.
  const std::string tag = entity_tag(canonical_request(barcode, type->extension, query));
  // A PDF or EPS file records when it was drawn, so its bytes differ from
  // drawing to drawing: its tag is weak (the same drawing, not the same bytes).
  const bool dated = type->type == "PDF" || type->type == "EPS";
  http::Response response;
  if (const auto if_none_match = request.header("if-none-match");
      if_none_match && matches(*if_none_match, tag)) {
    // Sent without a body or content headers; the tag, the caching and the origin headers below go
    // out with both kinds of answer.
    response.status = 304;
  } else {
    BarcodeFile file = make_barcode_file(args, settings.most_pixels);
    response.body = std::move(file.bytes);
    response.set("Content-Type", type->media_type);
    if (type->compress) response.set("Content-Encoding", "gzip");
    response.set("Content-Disposition",
                 "inline; filename=\"" + file_name(barcode, args.code, type->extension) + "\"");
  }
  // The weak mark is added only here: matches() strips it from the client's tags and needs the
  // bare tag to compare with.
  response.set("ETag", dated ? "W/" + tag : tag);
  response.set("Cache-Control", kCacheControl);
  allow_origin(response, settings);
  return response;
}

}  // namespace

void mount_barcode_service(http::Router& router, const ServiceSettings& settings,
                           std::function<std::optional<http::Response>(const http::Request&)> admit) {
  // Wraps a handler so that admit runs before it. A response from admit is sent in place of the
  // handler's; with no admit, or nothing returned, the handler runs. The lambdas capture by value
  // because the router calls them after this function has returned, when references to its
  // parameters would dangle.
  const auto guarded = [admit](http::Handler handler) {
    return [admit, handler = std::move(handler)](const http::Request& request) {
      if (admit) {
        if (auto refusal = admit(request)) return std::move(*refusal);
      }
      return handler(request);
    };
  };
  // Registered by prefix because the barcode and type are part of the path; barcode_answer takes
  // them apart. The other two routes have fixed paths.
  router.add_prefix("GET", std::string(kBarcodePrefix), guarded([settings](const http::Request& request) {
                      return barcode_answer(request, settings);
                    }));
  router.add("GET", "/symbologies", guarded([settings](const http::Request&) {
               http::Response response;
               response.body = symbologies_json();
               response.set("Content-Type", "application/json");
               allow_origin(response, settings);
               return response;
             }));
  // Unlike the other routes, the whole answer comes from batch_answer; only the admit check is
  // added here.
  router.add("POST", "/batch",
             guarded([settings](const http::Request& request) { return batch_answer(request, settings); }));
}

}  // namespace zebrant::service
