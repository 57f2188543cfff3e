// What `create --verify` refuses before anything is made.
#pragma once

#include <string>

namespace zebrant::cli {

// Refuses (UsageError) verification that cannot be done: a build without the
// decoder, or a symbology the decoder cannot read (named by its registry name).
void refuse_unverifiable(const std::string& barcode);

}  // namespace zebrant::cli
