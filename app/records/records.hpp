// Specimen records read from a spreadsheet export or a Darwin Core Archive:
// named columns and rows of text, each row knowing the line of the file it
// starts on, so that every later message can say "row N" and "line N".
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace labrivo {

// Records that cannot be read; the message names the file and the line (and
// the column where it applies): "specimens.csv, line 4, column 2: ...".
class RecordsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A template naming a column that the records do not have; the message names
// the template's file and line, the column and the records' file.
class UnknownColumn : public RecordsError {
 public:
  using RecordsError::RecordsError;
};

struct RecordRow {
  int line = 0;                     // the line of its file that the row starts on, from 1
  std::vector<std::string> fields;  // one per column, UTF-8, byte for byte as in the file
};

class Records {
 public:
  // `source` names the records in messages (a file name, or "archive.zip, occurrence.txt").
  // Throws RecordsError for an empty or repeated column name, naming `header_line`.
  Records(std::string source, std::vector<std::string> columns, std::vector<RecordRow> rows,
          int header_line = 1);

  const std::string& source() const { return source_; }
  const std::vector<std::string>& columns() const { return columns_; }
  const std::vector<RecordRow>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }

  // The position of the column of that exact name, nothing when there is none.
  std::optional<std::size_t> column_index(std::string_view name) const;

  // The text of row `row` (from 0) in column `column`. Throws UnknownColumn
  // (naming the records alone) when there is no such column, std::out_of_range
  // past the last row.
  const std::string& value(std::size_t row, std::string_view column) const;

  // Throws UnknownColumn unless the records have `column`; for templates, whose
  // file `template_file` names the column on line `template_line`.
  void check_column(std::string_view column, std::string_view template_file, int template_line) const;

 private:
  std::string source_;
  std::vector<std::string> columns_;
  std::vector<RecordRow> rows_;
};

// "<source>, line N: <why>", and with ", column M" when `column` is given.
RecordsError records_error(std::string_view source, int line, std::optional<std::size_t> column,
                           std::string_view why);

}  // namespace labrivo
