/*
 * Answers from a build constant whether raster output exists, and logs its absence on first use.
 */
#include "writer/imaging_status.hpp"

#include <string>

#include "writer/logging.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant {

void note_imaging_status() {
  if constexpr (!build_config::has_imaging) {
    // Initialising the static logs the record, so later calls stay silent.
    static const bool noted = [] {
      get_logger(LOGGER_NAME).info(std::string(IMAGING_PACKAGE) + " not found. Image output disabled");
      return true;
    }();
    (void)noted;
  }
}

bool raster_output_available() {
  note_imaging_status();
  return build_config::has_imaging;
}

}  // namespace zebrant
