/*
 * Judges whether a run's start number lies below what the folder shows as used for one letter
 * code. The constructor takes a snapshot of three sources: ledger ranges, the highest sheet file
 * and the stored next number. conflict() takes the highest of the three as the next free number,
 * while first_never_issued() consults the ledger ranges alone. Changes made to the folder after
 * construction are not seen, so the answers hold only while the folder stays locked.
 */
#include "app/issued_numbers.hpp"

#include <algorithm>
#include <exception>

#include "app/label_number.hpp"
#include "app/settings.hpp"
#include "app/whole_number.hpp"
#include "core/digits.hpp"
#include "core/text_case.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

constexpr long long kNoneLeft = kNumbersInAll;
constexpr std::string_view kSheetSuffix = " barcodes.png";

// Expects a number that is not negative. Capping at the highest six-digit number keeps the padding
// length from wrapping: 52 gives "000052", and 1000000 gives "999999".
std::string six(long long number) {
  const std::string digits = std::to_string(std::min(number, kNoneLeft - 1));
  return std::string(6 - digits.size(), '0') + digits;
}

// Exactly six digits are required, so the value stays below 1000000 and cannot overflow.
std::optional<long long> six_digit_number(std::string_view text) {
  if (text.size() != 6 || !zebrant::all_digits(text)) return std::nullopt;
  long long value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::string label_letter_code(const std::string& letter_code) { return zebrant::ascii_upper(letter_code); }

std::optional<NumberRange> sheet_file_numbers(const std::string& file_name, const std::string& letter_code) {
  const std::size_t code = letter_code.size();
  // The exact length makes every fixed position below valid. With the code "AB", the name
  // "AB000001-000052 barcodes.png" has its first number at 2, the hyphen at 8, the last number at
  // 9 and the suffix at 15.
  if (file_name.size() != code + 13 + kSheetSuffix.size()) return std::nullopt;
  if (label_letter_code(file_name.substr(0, code)) != label_letter_code(letter_code)) return std::nullopt;
  if (file_name[code + 6] != '-' || file_name.substr(code + 13) != kSheetSuffix) return std::nullopt;
  const auto first = six_digit_number(std::string_view(file_name).substr(code, 6));
  const auto last = six_digit_number(std::string_view(file_name).substr(code + 7, 6));
  if (!first || !last || *last < *first) return std::nullopt;
  return NumberRange{*first, *last};
}

IssuedNumbers::IssuedNumbers(const fs::path& folder, const std::string& letter_code)
    : letter_code_(label_letter_code(letter_code)) {
  for (const LedgerEntry& entry : read_ledger(folder)) {
    if (entry.kind != LedgerKind::issued || label_letter_code(entry.letter_code) != letter_code_) continue;
    // Relies on the ledger's numbers being six digits each, as six_digit_number returns nothing
    // for any other text.
    issued_.push_back({*six_digit_number(entry.first), *six_digit_number(entry.last)});
  }
  // Runs record a page before saving its sheet; a sheet without its line (put
  // here by hand, or left by an older version that saved first) holds issued
  // numbers too.
  for (const auto& item : fs::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    const auto numbers = sheet_file_numbers(name, letter_code);
    // Directory order is unspecified, so the sheet with the highest last number is kept, whichever
    // comes first. Its name is stored with it for the message in conflict().
    if (numbers && item.is_regular_file() && (!last_sheet_ || numbers->last > last_sheet_->last)) {
      last_sheet_ = numbers;
      last_sheet_name_ = name;
    }
  }
  // A settings file that cannot be read, or whose number does not read, says
  // nothing about what was issued; the ledger still does.
  try {
    const Settings stored = initial_settings(getDefaults(folder));
    // The settings file holds one letter code; under a different one its number says nothing about
    // this code, and stored_next_ stays empty.
    if (label_letter_code(stored.letter_code) == letter_code_)
      stored_next_ = read_whole_number(stored.number, "Label number", kNoneLeft);
  } catch (const std::exception&) {
  }
}

// A source with nothing to say counts as 0 and so never wins. With the ledger issued up to 104, a
// run of 52 labels typed at 53 finds 105 as next free and raises the question; typed at 105 it
// raises none.
std::optional<StartConflict> IssuedNumbers::conflict(long long typed, long long labels) const {
  long long ledger_next = 0;
  for (const NumberRange& range : issued_) ledger_next = std::max(ledger_next, range.last + 1);
  const long long sheet_next = last_sheet_ ? last_sheet_->last + 1 : 0;
  const long long stored_next = stored_next_.value_or(0);
  const long long next = std::max({ledger_next, sheet_next, stored_next});
  if (next <= typed) return std::nullopt;

  StartConflict question;
  question.letter_code = letter_code_;
  question.typed = six(typed);
  // At least one label is assumed, so that the last number shown is never below the first.
  question.typed_last = six(typed + std::max(labels, 1LL) - 1);
  question.next_free = next >= kNoneLeft ? "none" : six(next);
  // On a tie the ledger is named before the sheet, and the sheet before the settings file.
  // stored_number_only is therefore set only when the stored number is ahead of both others.
  if (ledger_next == next) {
    question.reason = "The ledger " + std::string(kLedgerFileName) + " lists the labels up to " +
                      letter_code_ + six(ledger_next - 1) + " as issued.";
  } else if (sheet_next == next) {
    question.reason = "The sheet \"" + last_sheet_name_ + "\" was saved, so its labels up to " +
                      letter_code_ + six(sheet_next - 1) + " are issued.";
  } else {
    question.stored_number_only = true;
    question.reason = std::string(kSettingsFileName) + " now stores " + six(stored_next) +
                      " as the next free number: another run has made labels since the form read it.";
  }
  // A reprint is offered only if the ledger lists every number of the run; numbers known from a
  // sheet file alone do not count.
  question.reprint_possible =
      !question.stored_number_only && labels > 0 && !first_never_issued(typed, typed + labels - 1);
  return question;
}

std::optional<long long> IssuedNumbers::first_never_issued(long long first, long long last) const {
  // Walk up from `first`, jumping to the end of any issued range that covers it.
  long long number = first;
  bool moved = true;
  // The ranges keep ledger order, so one pass may miss a range that continues an earlier jump;
  // passes repeat until none moves. With 53-104 listed before 1-52, a search from 1 to 110 reaches
  // 53, then 105, and returns 105; a search to 104 returns nothing.
  while (number <= last && moved) {
    moved = false;
    for (const NumberRange& range : issued_) {
      if (range.first <= number && number <= range.last) {
        number = range.last + 1;
        moved = true;
      }
    }
  }
  if (number <= last) return number;
  return std::nullopt;
}

}  // namespace labrivo
