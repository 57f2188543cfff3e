#include "cli/create_action.hpp"

#include "cli/output_choice.hpp"
#include "cli/output_path.hpp"
#include "symbology/registry.hpp"

namespace zebrant::cli {

void create_barcode(const CreateArguments& args, std::ostream& out) {
  // The type is tested first, so a command with both wrong reports only the type.
  const std::string type = checked_type(args.type);
  const std::string barcode = checked_barcode(args.barcode);
  WriterChoice choice = choose_writer(type, args.compress);
  const std::string output = absolute_output_path(args.output);
  const std::string file = generate(barcode, args.code, choice.writer, output, choice.options, args.text);
  out << "New barcode saved as " << file << ".\n";
}

}  // namespace zebrant::cli
