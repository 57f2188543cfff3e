// The barcodes, output types and options the service offers, as JSON.
#pragma once

#include <string>

namespace zebrant::service {

// {"barcodes": [{"name": "code128", "title": "Code 128", "options": [...]}, ...],
//  "types": ["svg", ...], "options": [...]}: every barcode with the options
// of its own that it takes besides the common ones, every type this build
// offers, and every option of a barcode's address.
std::string symbologies_json();

}  // namespace zebrant::service
