#include "cli/create_action.hpp"

#include <optional>

#include "cli/output_choice.hpp"
#include "cli/output_path.hpp"
#include "cli/verify_checks.hpp"
#include "cli/writer_arguments.hpp"
#include "symbology/registry.hpp"
#include "symbology/verified_output.hpp"

namespace zebrant::cli {

void create_barcode(const CreateArguments& args, std::ostream& out) {
  // The type is tested first, so a command with both wrong reports only the type.
  const std::string type = checked_type(args.type);
  const std::string barcode = checked_barcode(args.barcode);
  if (args.verify) refuse_unverifiable(barcode);
  const ConstructorOptions constructor = constructor_options(args.symbol, barcode);
  WriterChoice choice = choose_writer(type, args.compress);
  choice.options.update(writer_options(args.writer, type));
  add_writer_options(args.symbol, barcode, choice.options);
  const std::optional<std::string> text = text_to_print(args.text, choice.options);
  const std::string output = absolute_output_path(args.output);
  // What the registry's generate does, with the constructor options.
  const std::string file =
      args.verify
          ? generate_verified(barcode, args.code, choice.writer, output, choice.options, text, constructor)
          : get(barcode, args.code, choice.writer, constructor)->save(output, choice.options, text);
  out << "New barcode saved as " << file << ".\n";
}

}  // namespace zebrant::cli
