/*
 * Makes the library's vector writers; any type other than exactly "PDF" gets the EPS writer,
 * without an error.
 */
#include "cli/vector_output.hpp"
#include "writer/vector/vector_writer.hpp"

namespace zebrant::cli {

bool vector_output_available() { return true; }

std::shared_ptr<BaseWriter> vector_writer(std::string_view type) {
  if (type == "PDF") return std::make_shared<PDFWriter>();
  return std::make_shared<EPSWriter>();
}

}  // namespace zebrant::cli
