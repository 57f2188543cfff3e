// Checks that refuse a run before anything is made or written.
#pragma once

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

}  // namespace labrivo
