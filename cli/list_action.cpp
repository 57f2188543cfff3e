/*
 * Prints the listing of barcode names and output types, writing "disabled" in place of an optional
 * group that is not available.
 */
#include "cli/list_action.hpp"

#include "cli/output_types.hpp"
#include "symbology/registry.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant::cli {

namespace {

template <typename Names>
void print_joined(std::ostream& out, const Names& names) {
  const char* separator = "";
  for (const auto& name : names) {
    out << separator << name;
    separator = ", ";
  }
}

}  // namespace

void list_types(std::ostream& out) {
  out << "\nZebrant available barcode formats:\n";
  print_joined(out, PROVIDED_BARCODES);
  out << "\n\n\nAvailable image formats\nStandard: svg, zpl\n" << IMAGING_FACILITY << ":";
  if (raster_output_available()) {
    out << " ";
    print_joined(out, IMG_FORMATS);
  } else {
    out << " disabled";
  }
  out << "\n" << VECTOR_FACILITY << ":";
  // This asks the build flag alone: a program that lacks cairo although the library was built with
  // it hands list over before reaching this line.
  if (build_config::has_vector) {
    out << " ";
    print_joined(out, VECTOR_FORMATS);
  } else {
    out << " disabled";
  }
  out << "\n\n\n";
}

}  // namespace zebrant::cli
