/*
 * Loads a records file whole and picks its reader from the first bytes, not from the file name's
 * extension. The size is compared with the limit before the buffer is allocated, so an oversized
 * file is refused without being read.
 */
#include "app/records/records_file.hpp"

#include <fstream>
#include <string>
#include <system_error>

#include "app/records/darwin_core_archive.hpp"

namespace labrivo {

namespace {

constexpr std::string_view kZipSignature = "PK\x03\x04";

RecordsError unreadable(const std::string& name, const std::string& why) {
  return RecordsError(name + ": cannot be read (" + why + ")");
}

}  // namespace

Records read_records_file(const std::filesystem::path& path, const RecordLimits& limits) {
  const std::string name = path.filename().string();
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    // A folder sets no error code, hence the separate wording.
    throw unreadable(name, error ? error.message() : "not a file");
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw unreadable(name, error.message());
  if (size > limits.most_bytes_per_file) {
    throw RecordsError(name + ": " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(limits.most_bytes_per_file) + " bytes a records file may have");
  }
  std::ifstream file(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  // Also fails when the file could not be opened or has become shorter since it was measured. An
  // empty file passes and is refused by read_delimited_records.
  if (!file.read(text.data(), static_cast<std::streamsize>(size))) throw unreadable(name, "a read failed");
  if (text.starts_with(kZipSignature)) {
    text = std::string();  // the archive is read from its file
    return read_darwin_core_archive(path, limits);
  }
  return read_delimited_records(text, name, limits);
}

}  // namespace labrivo
