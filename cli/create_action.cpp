#include "cli/create_action.hpp"

#include <algorithm>
#include <memory>

#include "cli/output_path.hpp"
#include "cli/output_types.hpp"
#include "cli/usage_error.hpp"
#include "cli/verify_checks.hpp"
#include "cli/writer_arguments.hpp"
#include "core/text_case.hpp"
#include "symbology/registry.hpp"
#include "symbology/verified_output.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant::cli {

namespace {

bool is_accepted_type(const std::string& type) {
  return type == SVG_TYPE || std::find(IMG_FORMATS.begin(), IMG_FORMATS.end(), type) != IMG_FORMATS.end();
}

bool is_provided_barcode(const std::string& name) {
  return std::find(PROVIDED_BARCODES.begin(), PROVIDED_BARCODES.end(), name) != PROVIDED_BARCODES.end();
}

struct WriterChoice {
  std::shared_ptr<BaseWriter> writer;
  WriterOptions options;
};

WriterChoice choose_writer(const std::string& type, bool compress) {
  if (type == SVG_TYPE) return {std::make_shared<SVGWriter>(), {{"compress", compress}}};
#if ZEBRANT_HAS_IMAGING
  return {std::make_shared<ImageWriter>(), {{"format", type}}};
#else
  // Unreachable through the parser: without raster output -t is not offered.
  throw UsageError("Image output is not available in this build.");
#endif
}

}  // namespace

void create_barcode(const CreateArguments& args, std::ostream& out) {
  // The type is tested first, so a command with both wrong reports only the type.
  const std::string type = ascii_upper(args.type);
  if (!is_accepted_type(type)) {
    throw UsageError("Unknown type " + type + ". Try list action for available types.");
  }
  const std::string barcode = ascii_lower(args.barcode);
  if (!is_provided_barcode(barcode)) {
    throw UsageError("Unknown barcode " + barcode + ". Try list action for available barcodes.");
  }
  if (args.verify) refuse_unverifiable(barcode);
  WriterChoice choice = choose_writer(type, args.compress);
  choice.options.update(writer_options(args.writer, type));
  const std::string output = absolute_output_path(args.output);
  const std::string file =
      args.verify ? generate_verified(barcode, args.code, choice.writer, output, choice.options, args.text)
                  : generate(barcode, args.code, choice.writer, output, choice.options, args.text);
  out << "New barcode saved as " << file << ".\n";
}

}  // namespace zebrant::cli
