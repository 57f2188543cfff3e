// Delimited text as spreadsheets and collection systems export it: fields
// separated by one character, optionally enclosed in quotes (RFC 4180: a
// doubled quote stands for one, line ends inside quotes belong to the field),
// records ending with LF, CRLF or a lone CR, UTF-8 with or without a byte
// order mark. Rows whose every field is empty are skipped (spreadsheets export
// blank rows so); every other row must have as many fields as the header.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/records.hpp"

namespace labrivo {

// What a reader holds in memory at most: a record without line ends stops at
// the first bound, a file (or an archive's entry) at the second.
struct RecordLimits {
  std::size_t most_bytes_per_record = std::size_t{1} << 20;  // 1 MiB
  std::size_t most_bytes_per_file = std::size_t{256} << 20;  // 256 MiB
};

struct DelimitedFormat {
  char delimiter = ',';
  std::optional<char> quote = '"';  // nothing: quotes are text like any other
  int header_lines = 1;             // records before the data; the first names the columns (0: no names)
};

struct DelimitedTable {
  std::optional<std::vector<std::string>> header;  // the first header line's fields
  int header_line = 0;                             // its line, from 1
  std::vector<RecordRow> rows;
};

// The fields of `text`, read as the file `source` (named in messages). Throws
// RecordsError for text that is not UTF-8, an unterminated quote, text after a
// closing quote, a row with more or fewer fields than the header (or than the
// first row, without a header), and a record longer than the limit.
DelimitedTable read_delimited_table(std::string_view text, std::string_view source,
                                    const DelimitedFormat& format, const RecordLimits& limits = {});

// The separator of a spreadsheet export, from its header line: a tab where
// the line has one, else ';' or ',' (whichever it has more of, outside quotes;
// ',' when it has neither). Throws RecordsError when it has as many of each.
char detected_delimiter(std::string_view text, std::string_view source);

// A CSV or TSV export with a header line, its separator detected.
Records read_delimited_records(std::string_view text, std::string_view source,
                               const RecordLimits& limits = {});

}  // namespace labrivo
