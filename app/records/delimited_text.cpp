/*
 * Turns text into a table in one forward pass. The separator is counted from the header line
 * first, then a single DelimitedReader is driven record by record until the text ends, and the
 * header and rows are moved into Records, which checks the column names. The reader's methods
 * share one position and one line counter: reading a field must leave the position on a separator,
 * on a line end or at the end of the text, because the record loop decides from that character
 * alone whether to go on. Line numbers are taken before a record is read, since quoted fields can
 * span lines.
 */
#include "app/records/delimited_text.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/ini_file.hpp"
#include "core/utf8.hpp"

namespace labrivo {

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

std::string hex_byte(char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
  return text;
}

// Only whole multiples of 2^20 are shown as MiB: 1048576 gives "1 MiB", 1500000 gives "1500000
// bytes".
std::string byte_count(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Reads one record at a time from the text, counting lines.
class DelimitedReader {
 public:
  // Text, source, format and limits are held as views and references, not copied, so the caller's
  // objects must outlive the reader.
  DelimitedReader(std::string_view text, std::string_view source, const DelimitedFormat& format,
                  const RecordLimits& limits)
      : text_(text), source_(source), format_(format), limits_(limits) {}

  bool at_end() const { return position_ >= text_.size(); }
  int line() const { return line_; }

  // The fields of the record that starts here; its first line is line() before the call.
  std::vector<std::string> next_record() {
    // The size check measures from this position and reports this line, even after quoted line
    // ends have moved line_ on.
    record_start_ = position_;
    record_line_ = line_;
    std::vector<std::string> fields;
    while (true) {
      fields.push_back(next_field(fields.size() + 1));
      // Tested after the field, not before: in "a," the separator is consumed, the loop runs once
      // more at the end of the text, and next_field adds an empty second field.
      if (at_end()) break;
      const char c = text_[position_];
      if (c == format_.delimiter) {
        ++position_;
        continue;
      }
      // A line end: CRLF, LF or a lone CR.
      position_ += (c == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n') ? 2 : 1;
      // Counts only the line end that closes the record; those inside quotes were added by
      // count_lines.
      ++line_;
      break;
    }
    return fields;
  }

 private:
  std::string next_field(std::size_t column) {
    const int field_line = line_;
    const std::size_t start = position_;
    std::string field;
    // A quote opens a quoted field only as its first character; in a"b it stays ordinary text. The
    // bounds test matters because a field may start at the very end of the text, after a last
    // separator.
    if (format_.quote && position_ < text_.size() && text_[position_] == *format_.quote) {
      const char quote = *format_.quote;
      ++position_;
      // Each turn copies the text up to the next quote, then looks one character further. For
      // "a""b" the first turn appends a and one quote and skips both quotes; the second appends b
      // and stops after the closing quote.
      while (true) {
        if (at_end())
          throw records_error(source_, field_line, column, "the quote opened here is never closed");
        // Up to the next quote in one piece.
        std::size_t stop = text_.find(quote, position_);
        if (stop == std::string_view::npos) stop = text_.size();
        // Must come before position_ moves to stop, as the range still to be counted starts there.
        count_lines(position_, stop);
        field.append(text_.substr(position_, stop - position_));
        position_ = stop;
        check_record_size();
        // No quote was found, so the text is used up; the next turn throws, naming the line where
        // the field began.
        if (at_end()) continue;
        if (position_ + 1 < text_.size() && text_[position_ + 1] == quote) {
          field += quote;
          position_ += 2;
          continue;
        }
        ++position_;
        break;
      }
      // line_ is used here, not field_line: the closing quote may stand several lines below the
      // opening one.
      if (!at_end() && text_[position_] != format_.delimiter && !is_line_end(text_[position_])) {
        throw records_error(
            source_, line_, column,
            std::string("text after the closing quote (a quote inside a quoted field is written "
                        "twice: ") +
                *format_.quote + *format_.quote + ")");
      }
    } else {
      while (!at_end() && text_[position_] != format_.delimiter && !is_line_end(text_[position_]))
        ++position_;
      check_record_size();
      field.assign(text_.substr(start, position_ - start));
    }
    check_utf8(field, field_line, column);
    return field;
  }

  // Counts CRLF once, at its LF, and a lone CR by itself, so "a\r\nb\rc" adds 2. The look ahead
  // goes by the whole text rather than by `to`, so a CR at the end of the range is judged by the
  // character that really follows it.
  void count_lines(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) ++line_;
    }
  }

  // Measures raw bytes, including separators and quotes, but not the line end that closes the
  // record, which is consumed later. A record of exactly the limit passes.
  void check_record_size() const {
    if (position_ - record_start_ > limits_.most_bytes_per_record) {
      throw records_error(source_, record_line_, std::nullopt,
                          "a record longer than " + byte_count(limits_.most_bytes_per_record) +
                              " (is this a file of records, with line ends?)");
    }
  }

  void check_utf8(std::string_view field, int field_line, std::size_t column) const {
    for (std::size_t i = 0; i < field.size();) {
      // ASCII bytes skip the decoder.
      if (static_cast<unsigned char>(field[i]) < 0x80) {
        ++i;
        continue;
      }
      const zebrant::utf8::Character character = zebrant::utf8::decode_at(field, i);
      // A length of 0 has to leave the loop by throwing: adding it to i would repeat the same byte
      // forever.
      if (character.length == 0) {
        const int bad_line =
            field_line + static_cast<int>(std::count(field.begin(), field.begin() + i, '\n'));
        throw records_error(source_, bad_line, column,
                            "not UTF-8 text (byte " + hex_byte(field[i]) +
                                "); save the file as UTF-8 (\"CSV UTF-8\" in spreadsheets)");
      }
      i += character.length;
    }
  }

  std::string_view text_;
  std::string_view source_;
  const DelimitedFormat& format_;
  const RecordLimits& limits_;
  std::size_t position_ = 0;
  std::size_t record_start_ = 0;
  int line_ = 1;
  int record_line_ = 1;
};

bool all_empty(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(), [](const std::string& field) { return field.empty(); });
}

std::string fields_word(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

}  // namespace

DelimitedTable read_delimited_table(std::string_view text, std::string_view source,
                                    const DelimitedFormat& format, const RecordLimits& limits) {
  // A byte order mark left in place would become part of the first column's name and keep a quote
  // after it from opening a field.
  DelimitedReader reader(without_byte_order_mark(text), source, format, limits);
  DelimitedTable table;
  std::optional<std::size_t> expected_fields;
  int header_lines_left = format.header_lines;
  int first_row_line = 0;
  while (!reader.at_end()) {
    const int line = reader.line();
    std::vector<std::string> fields = reader.next_record();
    if (header_lines_left > 0) {
      // Compares before it decrements, so it holds for the first header line alone. With
      // header_lines 2, the first pass compares 2 with 2 and keeps the names; the second compares
      // 1 with 2 and drops the line.
      if (header_lines_left-- == format.header_lines) {
        // The size has to be read before the fields are moved into the header below.
        expected_fields = fields.size();
        table.header_line = line;
        table.header = std::move(fields);
      }
      continue;
    }
    // Stands before the count check because a blank line reads as one empty field and would
    // otherwise be refused in a wider table. Header lines are handled above, so a blank one still
    // counts as a header.
    if (all_empty(fields)) continue;
    // Reached only without header lines: the first row that is not blank then sets the width for
    // the rest.
    if (!expected_fields) {
      expected_fields = fields.size();
      first_row_line = line;
    }
    if (fields.size() != *expected_fields) {
      const std::string against = table.header ? "the header (line " + std::to_string(table.header_line) +
                                                     ") has " + fields_word(*expected_fields)
                                               : "the first row (line " + std::to_string(first_row_line) +
                                                     ") has " + fields_word(*expected_fields);
      throw records_error(source, line, std::nullopt,
                          "the row has " + fields_word(fields.size()) + ", " + against);
    }
    table.rows.push_back(RecordRow{line, std::move(fields)});
  }
  return table;
}

char detected_delimiter(std::string_view text, std::string_view source) {
  text = without_byte_order_mark(text);
  std::size_t tabs = 0, semicolons = 0, commas = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;  // a doubled quote toggles twice
    // Skipping quoted characters before the line end test lets a quoted column name contain a line
    // break. For "a,b";c;d the comma is ignored, leaving 2 semicolons against 0 commas.
    if (quoted) continue;
    if (is_line_end(c)) break;
    tabs += c == '\t';
    semicolons += c == ';';
    commas += c == ',';
  }
  if (tabs > 0) return '\t';
  if (semicolons > commas) return ';';
  // A single column has neither character and gets ','. By the last line both counts are equal and
  // above 0, as in a;b,c.
  if (commas > semicolons || commas == 0) return ',';
  throw records_error(
      source, 1, std::nullopt,
      "the header line has as many ';' as ',', so the separator cannot be told; export the sheet "
      "again with one of them");
}

Records read_delimited_records(std::string_view text, std::string_view source, const RecordLimits& limits) {
  DelimitedFormat format;
  format.delimiter = detected_delimiter(text, source);
  DelimitedTable table = read_delimited_table(text, source, format, limits);
  // With one header line asked for, the header is missing only when there was nothing to read. A
  // text of just a line end yields one unnamed column instead, which the Records constructor
  // refuses.
  if (!table.header)
    throw RecordsError(std::string(source) + ": the file is empty; its first line names the columns");
  return Records(std::string(source), std::move(*table.header), std::move(table.rows), table.header_line);
}

}  // namespace labrivo
