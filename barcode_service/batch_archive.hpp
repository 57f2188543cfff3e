// POST /batch: a code a line in the body, a ZIP of their files back, named as
// `zebrant batch` names its files ("{line}-{code}" unless a pattern is given).
#pragma once

#include "barcode_service/service_settings.hpp"
#include "http/message.hpp"

namespace zebrant::service {

// The query takes barcode (default code39), type (default svg), pattern and
// the options of a barcode's address but data. The whole batch is refused,
// with "line N: message" for each line that fails (as `zebrant batch` reports
// them), when any line fails, when it holds more lines or its files more
// bytes than the settings allow, or when it takes longer than the request's
// deadline. A compressed body is refused: the service never inflates what a
// client sends.
http::Response batch_answer(const http::Request& request, const ServiceSettings& settings);

}  // namespace zebrant::service
