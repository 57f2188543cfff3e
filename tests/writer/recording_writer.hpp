// A writer that records the layout engine's calls instead of drawing.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "writer/base_writer.hpp"

namespace zebrant::testing {

// The colour is held as an own string because the callback receives it by reference, and a record
// is read after that call has ended.
struct ModuleCall {
  double x, y, width;
  std::string colour;
};

class RecordingWriter : public BaseWriter {
 public:
  // The callbacks capture this, so a copied recorder would still write into the original's fields;
  // use a recorder where it was built.
  RecordingWriter()
      : BaseWriter([this](const ModulePattern& code) { initialized_with = code; },
                   [this](double x, double y, double width, const std::string& colour) {
                     modules.push_back({x, y, width, colour});
                   },
                   [this](double x, double y) {
                     text_at = std::pair{x, y};
                   },
                   [this] { return RenderOutput{std::string("finished")}; }) {}

  std::optional<ModulePattern> initialized_with;
  // Filled in painting order and not cleared here, so a second render appends to the first one's
  // calls.
  std::vector<ModuleCall> modules;
  std::optional<std::pair<double, double>> text_at;
};

}  // namespace zebrant::testing
