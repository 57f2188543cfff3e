// Checks that refuse a run before anything is made or written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace labrivo {

// Refuses (RunRefused) a letter code that holds a path separator: the sheet's
// file name begins with it, so "/" would place the sheet outside the working folder.
void refuse_path_in_letter_code(std::string_view letter_code);

// Refuses (RunRefused) `labels` labels that start `offset` places after the
// start number `number_text` when they would need numbers past 999999: capped
// numbers would repeat. The message says how many numbers are left.
// `labels_per_page` only shapes the message (how many pages still fit).
void refuse_numbers_past_last(std::string_view number_text, long long offset, long long labels,
                              long long labels_per_page);

// What a refusal ends with when nothing of the run was made.
inline constexpr const char* kNothingMade = "; nothing was made.";

// Refuses (RunRefused) a run in `folder` when no file can be made there (a
// read-only folder or file system): its sheets could never be saved.
void refuse_unwritable(const std::filesystem::path& folder);

// The refusal of a run that would replace the file `name` in `folder`, which
// is there (a file, a folder or a link, even one that leads nowhere); nothing
// when there is none. A run never replaces a sheet, PDF or ZPL file: one of
// that name holds numbers issued before. The text ends without a full stop.
std::optional<std::string> existing_file_refusal(const std::filesystem::path& folder,
                                                 const std::string& name);

}  // namespace labrivo
