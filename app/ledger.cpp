/*
 * Keeps a folder's record of issued and reprinted number ranges as a CSV file, one record to a
 * line below a fixed header. Reading goes file to lines to fields to checked entries, and the
 * first line that breaks a rule throws, so a caller gets the whole ledger or nothing. Text in
 * memory and files on disk share one line collector, which counts lines for the messages. Writing
 * turns an entry into one line and appends it, forced to disk before the call returns. A separate
 * check opens an existing ledger for writing without changing it, so that a run can be refused
 * before it makes anything.
 */
#include "app/ledger.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/count_of.hpp"
#include "app/ini_file.hpp"
#include "app/settings.hpp"
#include "core/digits.hpp"
#include "core/shown_text.hpp"
#include "writer/file_output.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// The header names these eight columns; a record may carry the layout as a ninth field, which the
// header never mentions.
constexpr std::size_t kFields = 8;
constexpr std::size_t kFieldsWithLayout = 9;
constexpr std::string_view kLedgerHeaderLine = "time,user,host,letter_code,first,last,file,kind\n";
// The writer puts down kLedgerHeaderLine and the reader compares with kLedgerHeader. If the two
// drifted apart, every ledger made here would be refused on its next reading, so the build fails
// instead.
static_assert(kLedgerHeaderLine.substr(0, kLedgerHeaderLine.size() - 1) == std::string_view(kLedgerHeader));

bool six_digits(const std::string& text) { return text.size() == 6 && zebrant::all_digits(text); }

// "2026-12-14T09:05:00Z": digits where the pattern has 9.
bool iso_utc_time_form(const std::string& text) {
  constexpr std::string_view pattern = "9999-99-99T99:99:99Z";
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == '9' ? !zebrant::is_ascii_digit(text[i]) : text[i] != pattern[i]) return false;
  }
  return true;
}

// The text must have passed iso_utc_time_form first: std::stoi throws on characters that are no
// digits, and substr on a position past the end.
int digits_at(const std::string& text, std::size_t at, std::size_t count) {
  return std::stoi(text.substr(at, count));
}

// A time of that form that is a moment of the calendar: no month 13, no
// 30 February, no hour 24 (a leap second's 60 is one).
bool real_utc_time(const std::string& text) {
  const int year = digits_at(text, 0, 4), month = digits_at(text, 5, 2), day = digits_at(text, 8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2024-02-29 passes because 28 + 1 = 29; 1900-02-29 does not, as 1900 divides by 100 but not by
  // 400.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  return digits_at(text, 11, 2) <= 23 && digits_at(text, 14, 2) <= 59 && digits_at(text, 17, 2) <= 60;
}

// Longer lines are no ledger records (a record is well under 1 KiB): a file
// without line ends is refused at this length rather than read whole.
constexpr std::size_t kLongestLine = 4096;

// The fields of one CSV line, or nothing when its quoting is broken.
std::optional<std::vector<std::string>> split_fields(const std::string& line) {
  // An empty line gives one empty field and "a," gives two, the second empty, so parse_record's
  // count of fields catches blank lines and stray commas.
  std::vector<std::string> fields;
  std::size_t i = 0;
  for (;;) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;  // no closing quote
        if (line[i] != '"') {
          // Commas inside quotes are plain text here, and a doubled quote stands for one: "a""b,c"
          // in quotes reads as a"b,c.
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      if (i < line.size() && line[i] != ',') return std::nullopt;  // text after the closing quote
    } else {
      // Without a further comma find returns npos, which min turns into the end of the line.
      const std::size_t end = std::min(line.find(',', i), line.size());
      field = line.substr(i, end - i);
      // A quote in an unquoted field is refused, since quoted_if_needed wraps every field that
      // holds one.
      if (field.find('"') != std::string::npos) return std::nullopt;
      i = end;
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) return fields;
    ++i;  // the comma
  }
}

// The counterpart of split_fields: a field with a comma or a quote is wrapped in quotes and its
// own quotes are doubled, so it reads back unchanged. Line ends are the exception, as they become
// spaces for good.
std::string quoted_if_needed(const std::string& field) {
  std::string clean = field;
  // One record is one line: a line end inside a field would split it.
  for (char& c : clean) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (clean.find_first_of(",\"") == std::string::npos) return clean;
  std::string quoted = "\"";
  for (char c : clean) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The line as a message can quote it: control characters (NUL bytes of a
// write cut short by a power loss, say) written out, and no more than 120 bytes.
std::string printable(const std::string& line) {
  constexpr std::size_t kMost = 120;
  // Cut before the control characters are written out, so the limit counts bytes of the line
  // itself and the text shown can be longer.
  const std::string shown = zebrant::shown_text(std::string_view(line).substr(0, kMost));
  return line.size() > kMost ? shown + "..." : shown;
}

// Checks run from the form of the line to the meaning of its fields, and later ones lean on
// earlier ones: the fields are indexed only once their count is known, and the date is computed
// only once its digits are certain.
LedgerEntry parse_record(const std::string& line, const std::string& path, std::size_t number) {
  const auto malformed = [&](const std::string& what) {
    return MalformedLedger("Line " + std::to_string(number) + " of the ledger '" + path + "' " + what +
                           ": \"" + printable(line) +
                           "\". Runs in this folder refuse to guess which numbers are issued; correct the "
                           "line by hand. Nothing was made.");
  };
  const auto fields = split_fields(line);
  if (!fields) throw malformed("has broken quoting");
  // A ninth field must not be empty: ledger_line leaves the field out altogether when there is no
  // layout.
  if (fields->size() != kFields && (fields->size() != kFieldsWithLayout || fields->back().empty())) {
    throw malformed("has " + count_of(static_cast<long long>(fields->size()), "field", "fields") + ", not " +
                    std::to_string(kFields) + " (or " + std::to_string(kFieldsWithLayout) +
                    " with a layout)");
  }
  // The kind and the layout are placeholders here; both are settled below, after the other fields
  // have passed.
  LedgerEntry entry{(*fields)[0], (*fields)[1],       (*fields)[2],
                    (*fields)[3], (*fields)[4],       (*fields)[5],
                    (*fields)[6], LedgerKind::issued, ""};
  if (!iso_utc_time_form(entry.time)) throw malformed("has a time that is not like 2026-12-14T09:05:00Z");
  if (!real_utc_time(entry.time)) throw malformed("has a time that is not a real date and time");
  if (!is_letter_code(entry.letter_code)) {
    throw malformed("has the letter code \"" + zebrant::shown_text(entry.letter_code) +
                    "\", which is not one (" + letter_code_rule() + ")");
  }
  if (!six_digits(entry.first)) throw malformed("has a first number that is not six digits");
  if (!six_digits(entry.last)) throw malformed("has a last number that is not six digits");
  // Comparing as text gives the numeric order because both have six digits: "000099" sorts before
  // "000100". Equal numbers pass, as a range of one label.
  if (entry.last < entry.first) throw malformed("has a last number below its first");
  const std::string& kind = (*fields)[7];
  if (kind == "issued") {
    entry.kind = LedgerKind::issued;
  } else if (kind == "reprint") {
    entry.kind = LedgerKind::reprint;
  } else {
    throw malformed("has the kind \"" + zebrant::shown_text(kind) + "\", neither issued nor reprint");
  }
  if (fields->size() == kFieldsWithLayout) entry.layout = fields->back();
  return entry;
}

// Takes the error number as an argument because a caller may have to close the file first, and
// that can change errno.
[[noreturn]] void cannot_write(const std::string& path, int error) {
  throw zebrant::FileWriteError("Cannot write file '" + path + "': " + std::strerror(error));
}

}  // namespace

namespace {

// Reads a ledger's lines one at a time: the header first, then records.
class LedgerLines {
 public:
  explicit LedgerLines(std::string path) : path_(std::move(path)) {}

  void add(std::string line) {
    ++number_;
    // Only the start of a file can carry a byte order mark; left in place, it would make a correct
    // header look wrong.
    if (number_ == 1) line = std::string(without_byte_order_mark(line));
    if (!line.empty() && line.back() == '\r') line.pop_back();  // saved by a spreadsheet
    if (number_ > 1) {
      entries_.push_back(parse_record(line, path_, number_));
    } else if (line != kLedgerHeader) {
      throw MalformedLedger("Line 1 of the ledger '" + path_ + "' is not its header \"" +
                            std::string(kLedgerHeader) + "\": \"" + printable(line) +
                            "\". Runs in this folder refuse to guess which numbers are issued; correct "
                            "the line by hand. Nothing was made.");
    }
  }

  // A line that has grown past kLongestLine without its end.
  [[noreturn]] void too_long(const std::string& start) const {
    // The overlong line was never passed to add, so its number is one more than the lines counted
    // so far.
    throw MalformedLedger("Line " + std::to_string(number_ + 1) + " of the ledger '" + path_ +
                          "' runs on past " + std::to_string(kLongestLine) +
                          " bytes without a line end, so it is no ledger record: \"" + printable(start) +
                          "\". Runs in this folder refuse to guess which numbers are issued; correct the "
                          "file by hand. Nothing was made.");
  }

  // Moves the entries out and leaves the collector spent, which is why it can be called only on an
  // rvalue.
  std::vector<LedgerEntry> entries() && { return std::move(entries_); }

 private:
  std::string path_;
  std::size_t number_ = 0;
  std::vector<LedgerEntry> entries_;
};

}  // namespace

std::vector<LedgerEntry> parse_ledger(const std::string& content, const std::string& path) {
  LedgerLines lines(path);
  // A line end closes a line rather than opening another, so a final one adds no empty record.
  // Empty content has no lines at all and gives no entries, without a complaint about the header.
  for (std::size_t start = 0; start < content.size();) {
    const std::size_t end = std::min(content.find('\n', start), content.size());
    if (end - start > kLongestLine) lines.too_long(content.substr(start, kLongestLine));
    lines.add(content.substr(start, end - start));
    start = end + 1;
  }
  return std::move(lines).entries();
}

std::vector<LedgerEntry> read_ledger_file(const fs::path& path) {
  const std::string name = path.string();
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::directory) {
    throw RunRefused("Cannot read the ledger '" + name + "': it is a folder, not a file. Nothing was made.");
  }
  // Checked before opening, because opening a named pipe for reading could wait for a writer
  // without end.
  if (status.type() != fs::file_type::regular) {
    throw RunRefused("Cannot read the ledger '" + name + "': " +
                     (error ? error.message() : std::string("not a regular file")) + ". Nothing was made.");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw RunRefused("Cannot read the ledger '" + name + "': " + std::strerror(errno) +
                     ". Nothing was made.");
  // Read in pieces, one line held at a time: the memory a file without line
  // ends can take is bounded.
  LedgerLines lines(name);
  std::string line;
  std::array<char, 65536> piece{};
  while (in) {
    in.read(piece.data(), piece.size());
    // The last read usually comes up short and sets the stream's fail state, yet its bytes count;
    // gcount tells how many there are.
    const std::string_view got(piece.data(), static_cast<std::size_t>(in.gcount()));
    for (std::size_t start = 0; start < got.size();) {
      const std::size_t end = std::min(got.find('\n', start), got.size());
      line.append(got.substr(start, end - start));
      // Checked after every piece, so a line never holds more than kLongestLine plus one piece,
      // 4096 + 65536 bytes.
      if (line.size() > kLongestLine) lines.too_long(line.substr(0, kLongestLine));
      if (end < got.size()) {
        lines.add(std::move(line));
        // A moved-from string has an unspecified value, so it is emptied before the next line is
        // gathered in it.
        line.clear();
      }
      start = end + 1;
    }
  }
  // Reaching the end also sets the fail state; only bad() tells a real read error from it. Without
  // this check a ledger read in part would pass for a whole one.
  if (in.bad())
    throw RunRefused("Cannot read the ledger '" + name + "': " + std::strerror(errno) +
                     ". Nothing was made.");
  // A last line without a line end is still a record, as in parse_ledger.
  if (!line.empty()) lines.add(std::move(line));
  return std::move(lines).entries();
}

std::vector<LedgerEntry> read_ledger(const fs::path& folder) {
  const fs::path path = folder / kLedgerFileName;
  // A folder without a ledger has issued nothing yet, so this is an empty history and not an
  // error.
  if (!fs::exists(path)) return {};
  return read_ledger_file(path);
}

std::string ledger_line(const LedgerEntry& entry) {
  const std::array<std::string, kFields> fields = {
      entry.time,  entry.user, entry.host, entry.letter_code,
      entry.first, entry.last, entry.file, entry.kind == LedgerKind::issued ? "issued" : "reprint"};
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line.push_back(',');
    line.append(quoted_if_needed(field));
  }
  if (!entry.layout.empty()) {
    line.push_back(',');
    line.append(quoted_if_needed(entry.layout));
  }
  line.push_back('\n');
  return line;
}

void refuse_unwritable_ledger(const fs::path& folder) {
  const std::string path = (folder / kLedgerFileName).string();
  const auto refuse = [&](const std::string& why) {
    throw RunRefused("Cannot write the ledger '" + path + "': " + why +
                     ". Every page is recorded there before it is saved; nothing was made.");
  };
  struct stat link {};
  // lstat looks at the name itself, so a link to a missing file is not taken for an absent ledger.
  // A ledger that is truly absent passes, since append_to_ledger creates it.
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) return;
    refuse(std::strerror(errno));
  }
  // Opened as a page's record opens it, without making it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Kept in a variable because the calls made for the message below can change errno.
    const int error = errno;
    if (error == EISDIR) refuse("it is a folder");
    if (error == ENOENT && S_ISLNK(link.st_mode)) {
      // With an error code read_symlink does not throw, so the refusal is still reported when the
      // link cannot be read.
      std::error_code unread;
      refuse("it is a link to '" + zebrant::shown_text(fs::read_symlink(path, unread).string()) +
             "', which does not exist");
    }
    refuse(std::strerror(error));
  }
  // Asks about what was opened, not about the name: a link to a regular file passes. The answer is
  // stored so that the descriptor is closed before refuse throws.
  struct stat opened {};
  const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  ::close(fd);
  if (!regular) refuse("it is not a regular file");
}

void append_to_ledger(const fs::path& folder, const LedgerEntry& entry) {
  const std::string path = (folder / kLedgerFileName).string();
  // Read access is needed besides appending, for the look at the last byte below.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) cannot_write(path, errno);
  const auto fail = [&](int error) {
    ::close(fd);
    cannot_write(path, error);
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(errno);
  std::string_view before;
  // The size found here also decides three later steps: where the last byte lies, where to cut
  // back after a failed write, and whether the folder must be synced.
  if (info.st_size == 0) {
    before = kLedgerHeaderLine;
  } else {
    // A line added by hand without a line end must not swallow the new record.
    char last = '\n';
    if (::pread(fd, &last, 1, info.st_size - 1) != 1) fail(errno);
    if (last != '\n') before = "\n";
  }
  const std::string line = ledger_line(entry);
  std::string text;
  text.reserve(before.size() + line.size());
  text.append(before).append(line);
  // write may take only part of the text, so the loop goes on from what is done; a call
  // interrupted by a signal before writing anything is repeated.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      // Nothing half written stays behind to be read as a malformed line.
      const int error = errno;
      // Cutting back to the old size also removes a header written for a new file. The file is
      // then empty again, and the next append starts it with the header.
      [[maybe_unused]] const int undone = ::ftruncate(fd, info.st_size);
      fail(error);
    }
    done += static_cast<std::size_t>(written);
  }
  // The caller may go on only once the record is on the disk, not merely in the system's cache.
  if (::fsync(fd) != 0) fail(errno);
  // Calls cannot_write and not fail, which would close the same descriptor a second time.
  if (::close(fd) != 0) cannot_write(path, errno);
  if (info.st_size == 0) {
    // A new file's name must reach the disk too.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The record itself is already synced, so a folder that cannot be opened is passed over
    // without an error.
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
}

}  // namespace labrivo
