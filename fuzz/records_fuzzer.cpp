// Feeds the input to the reader of specimen records: the first byte chooses
// the separator, the quote and the header lines, the rest is the text. Checks
// what later steps rely on: only RecordsError is thrown; every row has the
// header's (or the first row's) number of fields, of valid UTF-8 within the
// record limit; rows keep increasing lines; and records written back with
// every field quoted read again as the same fields. The whole input is also
// read as a spreadsheet export, its separator detected. Anything else aborts,
// which libFuzzer reports.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/delimited_text.hpp"
#include "core/utf8.hpp"

namespace {

using labrivo::DelimitedFormat;
using labrivo::DelimitedTable;
using labrivo::RecordLimits;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "records_fuzzer: %s\n", what.c_str());
  std::abort();
}

void require(bool condition, const std::string& what) {
  if (!condition) fail(what);
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const zebrant::utf8::Character character = zebrant::utf8::decode_at(text, i);
    if (character.length == 0) return false;
    i += character.length;
  }
  return true;
}

bool all_empty(const std::vector<std::string>& fields) {
  for (const std::string& field : fields) {
    if (!field.empty()) return false;
  }
  return true;
}

// The record with every field quoted (a quote inside written twice), or
// without quotes when the format has none.
std::string written(const std::vector<std::string>& fields, const DelimitedFormat& format) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += format.delimiter;
    if (!format.quote) {
      line += fields[i];
      continue;
    }
    line += *format.quote;
    for (const char c : fields[i]) {
      if (c == *format.quote) line += c;
      line += c;
    }
    line += *format.quote;
  }
  return line + "\r\n";
}

// Without quotes a field must hold neither the separator nor a line end.
bool writable(const std::vector<std::string>& fields, const DelimitedFormat& format) {
  if (format.quote) return true;
  for (const std::string& field : fields) {
    if (field.find_first_of(std::string{format.delimiter, '\r', '\n'}) != std::string::npos) return false;
  }
  return true;
}

void check_table(const DelimitedTable& table, std::string_view text, const DelimitedFormat& format,
                 const RecordLimits& limits) {
  std::size_t expected = table.header         ? table.header->size()
                         : table.rows.empty() ? 0
                                              : table.rows[0].fields.size();
  require(!table.header || format.header_lines > 0, "a header without header lines");
  int previous_line = table.header ? table.header_line : 0;
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                         std::count(text.begin(), text.end(), '\r'));
  for (const labrivo::RecordRow& row : table.rows) {
    require(row.fields.size() == expected, "a ragged row was read");
    require(row.line > previous_line && row.line <= lines, "row lines out of order");
    previous_line = row.line;
    require(!all_empty(row.fields), "a blank row was kept");
    for (const std::string& field : row.fields) {
      require(valid_utf8(field), "a field that is not UTF-8");
      require(field.size() <= limits.most_bytes_per_record, "a field past the record limit");
    }
  }

  // Written back and read again: the same fields.
  std::vector<const std::vector<std::string>*> records;
  if (table.header) {
    for (int i = 0; i < format.header_lines; ++i) records.push_back(&*table.header);
  }
  for (const labrivo::RecordRow& row : table.rows) records.push_back(&row.fields);
  std::string again = "\xEF\xBB\xBF";  // so that a field's own mark is not taken for the file's
  for (const std::vector<std::string>* fields : records) {
    if (!writable(*fields, format)) return;
    again += written(*fields, format);
  }
  RecordLimits unlimited;
  unlimited.most_bytes_per_record = std::numeric_limits<std::size_t>::max();
  const DelimitedTable reread = labrivo::read_delimited_table(again, "again.csv", format, unlimited);
  require(reread.header == table.header, "the header changed when written back");
  require(reread.rows.size() == table.rows.size(), "the number of rows changed when written back");
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    require(reread.rows[i].fields == table.rows[i].fields, "a row changed when written back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr char kSeparators[] = {',', ';', '\t', '|'};
  const std::uint8_t choice = data[0];
  DelimitedFormat format;
  format.delimiter = kSeparators[choice & 3];
  format.quote = (choice & 4) ? std::nullopt : std::optional<char>((choice & 8) ? '\'' : '"');
  format.header_lines = (choice >> 4) % 3;
  RecordLimits limits;
  limits.most_bytes_per_record = 4096;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  try {
    check_table(labrivo::read_delimited_table(text, "fuzz.csv", format, limits), text, format, limits);
  } catch (const labrivo::RecordsError&) {
  }
  try {
    const labrivo::Records records = labrivo::read_delimited_records(text, "fuzz.csv", limits);
    for (const labrivo::RecordRow& row : records.rows()) {
      require(row.fields.size() == records.columns().size(), "a ragged row in the records");
    }
    for (const std::string& column : records.columns()) {
      require(!column.empty() && records.column_index(column).has_value(), "a column that cannot be found");
    }
  } catch (const labrivo::RecordsError&) {
  }
  return 0;
}
