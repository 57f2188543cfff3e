/*
 * Maps the type names used in addresses to command line types and draws a barcode into memory. A
 * lookup goes through one table, whose rows count only if the command line accepts their type.
 * Drawing passes the arguments through the command line's checks, builds the writer and its
 * options, renders the symbol and takes the bytes from the writer's file. Errors that stand for a
 * refusal become HTTP 400 on the way out.
 */
#include "barcode_service/barcode_file.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "cli/output_choice.hpp"
#include "cli/output_types.hpp"
#include "cli/symbol_arguments.hpp"
#include "cli/usage_error.hpp"
#include "cli/verify_checks.hpp"
#include "cli/writer_arguments.hpp"
#include "core/error_message.hpp"
#include "core/shown_text.hpp"
#include "core/text_case.hpp"
#include "http/http_error.hpp"
#include "symbology/read_back.hpp"
#include "symbology/registry.hpp"
#include "symbology/verified_output.hpp"

namespace zebrant::service {

namespace {

struct TypeEntry {
  std::string_view name;  // lower case, as addresses name it
  std::string_view type;  // as the command line names it
  // Tells svgz from svg, which share the command line type SVG.
  bool compress;
  std::string_view media_type;
};

// Media types of every output type; those that have no registered one are
// named as browsers and image programs know them.
constexpr std::array<TypeEntry, 13> kTypes = {{
    {"svg", "SVG", false, "image/svg+xml"},
    {"svgz", "SVG", true, "image/svg+xml"},  // sent with Content-Encoding: gzip
    {"zpl", "ZPL", false, "application/x-zpl"},
    {"pdf", "PDF", false, "application/pdf"},
    {"eps", "EPS", false, "application/postscript"},
    {"bmp", "BMP", false, "image/bmp"},
    {"gif", "GIF", false, "image/gif"},
    {"jpeg", "JPEG", false, "image/jpeg"},
    {"msp", "MSP", false, "image/x-msp"},
    {"pcx", "PCX", false, "image/x-pcx"},
    {"png", "PNG", false, "image/png"},
    {"tiff", "TIFF", false, "image/tiff"},
    {"xbm", "XBM", false, "image/x-xbitmap"},
}};

// Whether the command line of this build takes the type.
bool offered(const TypeEntry& entry) {
  try {
    // Called only to see whether it throws; the type it returns is not needed.
    cli::checked_type(std::string(entry.type));
    return true;
  } catch (const cli::UsageError&) {
    return false;
  }
}

}  // namespace

std::optional<OutputType> output_type(std::string_view name) {
  const std::string lower = ascii_lower(name);
  for (const TypeEntry& entry : kTypes) {
    if (entry.name == lower && offered(entry)) {
      // The media type and the extension are views of the table's string literals, so they stay
      // valid for as long as the program runs.
      return OutputType{std::string(entry.type), entry.compress, entry.media_type, entry.name};
    }
  }
  return std::nullopt;
}

std::vector<std::string> output_type_names() {
  std::vector<std::string> names;
  for (const TypeEntry& entry : kTypes) {
    if (offered(entry)) names.emplace_back(entry.name);
  }
  return names;
}

void refuse_with(const std::exception& error) { throw http::HttpError(400, shown_text(message_of(error))); }

BarcodeFile make_barcode_file(const cli::CreateArguments& args, std::int64_t most_pixels) {
  try {
    // In the order of `zebrant create`, so that the first fault is the one reported.
    const std::string type = cli::checked_type(args.type);
    const std::string barcode = cli::checked_barcode(args.barcode);
    if (args.verify) cli::refuse_unverifiable(barcode);
    const ConstructorOptions constructor = cli::constructor_options(args.symbol, barcode);
    // The options grow in steps: those that come with the writer, then those of the arguments,
    // then those of the symbol. The pixel limit follows, and text_to_print and the rendering get
    // the finished set.
    cli::WriterChoice choice = cli::choose_writer(type, args.compress);
    choice.options.update(cli::writer_options(args.writer, type));
    cli::add_writer_options(args.symbol, barcode, choice.options);
    choice.options.set("most_pixels", most_pixels);
    auto symbol = get(barcode, args.code, choice.writer, constructor);
    const std::optional<std::string> shown = cli::text_to_print(args.text, choice.options);
    // Both branches give the same kind of output; the verified one can also end in a
    // ReadBackError, which is a refusal like the others below.
    const RenderOutput rendered =
        args.verify ? render_verified(barcode, args.code, *symbol, choice.options, shown, constructor)
                    : symbol->render(choice.options, shown);
    auto file = choice.writer->rendered_file("barcode", rendered);
    // A plain logic_error matches none of the handlers below, which name only classes derived from
    // it, so it reaches the caller as an internal failure and not as a 400.
    if (!file) throw std::logic_error("The writer of " + type + " gives no file.");
    // Only the ending of the writer's path is used: "barcode.png" gives "png", and a path without
    // a dot gives an empty extension.
    const std::size_t dot = file->path.rfind('.');
    return {std::move(file->bytes), dot == std::string::npos ? std::string() : file->path.substr(dot + 1)};
  } catch (const cli::UsageError& error) {
    // refuse_with never returns, so no handler needs a return value. An exception of a type not
    // listed, such as bad_alloc, passes through unchanged.
    refuse_with(error);
  } catch (const BarcodeError& error) {
    refuse_with(error);
  } catch (const ReadBackError& error) {
    refuse_with(error);
  } catch (const std::invalid_argument& error) {
    refuse_with(error);
  } catch (const std::length_error& error) {
    refuse_with(error);
  } catch (const std::out_of_range& error) {
    refuse_with(error);
  } catch (const std::domain_error& error) {
    refuse_with(error);
  }
}

}  // namespace zebrant::service
