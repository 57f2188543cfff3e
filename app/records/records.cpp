/*
 * Keeps columns and rows together and looks values up by column name. The constructor refuses
 * empty and repeated names, so a name leads to at most one column. Both value and check_column go
 * through column_index and differ in what their message names: the records alone, or also the
 * template's line.
 */
#include "app/records/records.hpp"

#include <algorithm>
#include <utility>

namespace labrivo {

namespace {

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string listed(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + column;
  return list;
}

}  // namespace

// Builds the error and leaves throwing to the caller.
RecordsError records_error(std::string_view source, int line, std::optional<std::size_t> column,
                           std::string_view why) {
  std::string message = std::string(source) + ", line " + std::to_string(line);
  if (column) message += ", column " + std::to_string(*column);
  return RecordsError(message + ": " + std::string(why));
}

Records::Records(std::string source, std::vector<std::string> columns, std::vector<RecordRow> rows,
                 int header_line)
    : source_(std::move(source)), columns_(std::move(columns)), rows_(std::move(rows)) {
  // Works on the members, since the parameters have already been moved from. Only names are
  // checked here, not the number of fields in each row.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].empty()) throw records_error(source_, header_line, i + 1, "the column has no name");
    // Searches only the columns before i; finding none returns the position of i itself. For a, b,
    // a the third column finds position 0, and the message says column 3 repeats column 1.
    const auto first =
        std::find(columns_.begin(), columns_.begin() + static_cast<std::ptrdiff_t>(i), columns_[i]);
    if (first != columns_.begin() + static_cast<std::ptrdiff_t>(i)) {
      throw records_error(source_, header_line, i + 1,
                          "the column name " + in_quotes(columns_[i]) + " is also the name of column " +
                              std::to_string(first - columns_.begin() + 1));
    }
  }
}

std::optional<std::size_t> Records::column_index(std::string_view name) const {
  const auto found = std::find(columns_.begin(), columns_.end(), name);
  if (found == columns_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - columns_.begin());
}

const std::string& Records::value(std::size_t row, std::string_view column) const {
  const std::optional<std::size_t> index = column_index(column);
  if (!index)
    throw UnknownColumn(source_ + " has no column " + in_quotes(column) +
                        " (its columns: " + listed(columns_) + ")");
  // Both lookups are bounds-checked: a row number past the end, or a row with fewer fields than
  // columns, throws std::out_of_range.
  return rows_.at(row).fields.at(*index);
}

void Records::check_column(std::string_view column, std::string_view template_file, int template_line) const {
  if (column_index(column)) return;
  throw UnknownColumn(std::string(template_file) + ", line " + std::to_string(template_line) +
                      ": no column " + in_quotes(column) + " in " + source_ +
                      " (its columns: " + listed(columns_) + ")");
}

}  // namespace labrivo
