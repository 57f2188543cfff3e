/*
 * Checks the build before the symbology, so that without a decoder the first message appears
 * whatever the barcode is, and the name is not even looked up.
 */
#include "cli/verify_checks.hpp"

#include "cli/usage_error.hpp"
#include "symbology/read_back.hpp"
#include "symbology/registry.hpp"
#include "writer/image_decoder.hpp"

namespace zebrant::cli {

void refuse_unverifiable(const std::string& barcode) {
  if (!decoder_available())
    throw UsageError(
        "--verify needs the decoder, and this build of zebrant has none (built without zxing-cpp).");
  if (const auto why = why_not_readable(get_class(barcode).class_name))
    throw UsageError("--verify cannot check " + barcode + ": " + *why + ".");
}

}  // namespace zebrant::cli
