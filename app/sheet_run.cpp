#include "app/sheet_run.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/caption.hpp"
#include "app/caption_fit.hpp"
#include "app/issued_numbers.hpp"
#include "app/kill_point.hpp"
#include "app/label_sheet.hpp"
#include "app/run_checks.hpp"
#include "app/run_identity.hpp"
#include "app/run_lock.hpp"
#include "app/sheet_pdf.hpp"
#include "app/whole_number.hpp"
#include "core/digits.hpp"
#include "symbology/registry.hpp"
#include "writer/file_output.hpp"
#include "writer/image_files.hpp"
#include "writer/image_writer.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// Each label's symbol goes through this scratch file ("tmp.png").
constexpr const char* kSymbolFileStem = "tmp";
// Page counts beyond this read as this; it keeps pages x 52 within range.
constexpr long long kMostPages = std::numeric_limits<long long>::max() / kLabelsPerSheet;
constexpr long long kNumbersInAll = 1'000'000;  // 000000 to 999999

int percent(double done, double whole) { return static_cast<int>(done / whole * 100); }

std::string increment_code_of(long long number) { return labrivo::increment_code("0", number); }

}  // namespace

SheetRun::SheetRun(Form& form, fs::path folder) : form_(form), folder_(std::move(folder)) {}

SheetRun::~SheetRun() = default;

void SheetRun::also_write_pdf(const PrintCalibration& calibration) { pdf_calibration_ = calibration; }

void SheetRun::save_pdf() {
  if (!pdf_ || pdf_->pages() == 0) return;
  const fs::path path =
      folder_ / run_pdf_file_name(values().letter_code, increment_code(0), increment_code(n - 1));
  zebrant::write_file_atomically(path.string(), pdf_->finish());
  saved_pdf_ = path;
}

Settings SheetRun::values() const {
  if (run_values_) return *run_values_;
  return Settings{form_.top_text(), form_.bottom_text(), form_.letter_code(), form_.number()};
}

long long SheetRun::pages() const {
  return read_whole_number(form_.page_count(), "Number of pages", kMostPages);
}

bool SheetRun::generate() {
  if (run_values_) throw RunRefused("A run is already in progress.");
  n = 0;
  form_.set_run_progress(0);
  Settings start = values();
  const RunLayout layout = RunLayout::for_pages(pages(), form_.start_slot());
  refuse_path_in_letter_code(start.letter_code);
  refuse_numbers_past_last(start.number, 0, layout.labels(), kLabelsPerSheet);
  if (form_.verify_labels()) refuse_verification_without_decoder();

  // From here on no other run can issue numbers in this folder: what it says
  // is issued is read now, and is what counts.
  const RunLock lock(folder_);
  LedgerKind kind = LedgerKind::issued;
  const long long typed = read_whole_number(start.number, "Label number", kNumbersInAll);
  if (const auto question = IssuedNumbers(folder_, start.letter_code).conflict(typed, layout.labels())) {
    if (question->next_free == "none") {
      throw RunRefused(question->reason + " No label numbers are left after it, so nothing was made.");
    }
    switch (form_.choose_start(*question)) {
      case StartChoice::cancel:
        return false;
      case StartChoice::reprint:
        if (!question->reprint_possible) {
          throw RunRefused("The labels " + question->typed + " to " + question->typed_last +
                           " were not all issued, so they cannot be made as a reprint; nothing was made.");
        }
        kind = LedgerKind::reprint;
        break;
      case StartChoice::next_free:
        start.number = question->next_free;
        refuse_numbers_past_last(start.number, 0, layout.labels(), kLabelsPerSheet);
        break;
    }
  }
  return make_pages(start, layout, kind);
}

bool SheetRun::reprint(const std::string& first, const std::string& last) {
  if (run_values_) throw RunRefused("A run is already in progress.");
  n = 0;
  form_.set_run_progress(0);
  Settings start = values();
  refuse_path_in_letter_code(start.letter_code);
  if (first.size() != 6 || last.size() != 6 || !zebrant::all_digits(first) || !zebrant::all_digits(last) ||
      last < first) {
    throw RunRefused("A reprint needs two six-digit numbers, the first not above the last, not " + first +
                     "-" + last + "; nothing was made.");
  }
  const long long from = read_whole_number(first, "Label number", kNumbersInAll);
  const long long to = read_whole_number(last, "Label number", kNumbersInAll);
  const RunLayout layout(to - from + 1, form_.start_slot());
  if (form_.verify_labels()) refuse_verification_without_decoder();
  const RunLock lock(folder_);
  if (const auto never = IssuedNumbers(folder_, start.letter_code).first_never_issued(from, to)) {
    throw RunRefused("The label " + label_letter_code(start.letter_code) + increment_code_of(*never) +
                     " was never issued (the ledger " + kLedgerFileName +
                     " does not list it), so it cannot be reprinted; nothing was made.");
  }
  start.number = first;
  return make_pages(start, layout, LedgerKind::reprint);
}

bool SheetRun::make_pages(const Settings& start, const RunLayout& layout, LedgerKind kind) {
  run_values_ = start;
  layout_ = layout;
  kind_ = kind;
  page_ = 0;
  labels_recorded_ = 0;
  saved_sheets_.clear();
  saved_pdf_.reset();
  pdf_ = pdf_calibration_ ? std::make_unique<SheetPdf>(*pdf_calibration_) : nullptr;
  struct EndOfRun {
    SheetRun& run;
    ~EndOfRun() {
      run.run_values_.reset();
      run.layout_.reset();
      run.kind_ = LedgerKind::issued;
    }
  } end_of_run{*this};

  // Once a page's numbers are recorded they are issued, saved or not, so a run
  // that ends early still stores the number after the last recorded page: the
  // next run must not make those labels again. A reprint issues nothing.
  const bool issues = kind == LedgerKind::issued;
  try {
    while (page_ < layout.pages() && generate_work()) ++page_;
    if (page_ == layout.pages()) save_pdf();
  } catch (const std::exception& failure) {
    if (issues && labels_recorded_ > 0) store_number_after_recorded_labels(failure.what());
    throw;
  }
  if (page_ < layout.pages()) {
    if (issues && labels_recorded_ > 0) store_number_after_recorded_labels("The run was stopped.");
    return false;
  }
  if (issues) saveconf();
  form_.set_run_progress(100);
  return true;
}

void SheetRun::store_number_after_recorded_labels(const std::string& why_the_run_ended) {
  try {
    store_number_after(labels_recorded_);
  } catch (const std::exception& error) {
    throw std::runtime_error(why_the_run_ended + " The next free number " + increment_code(labels_recorded_) +
                             " (after the labels recorded in " + kLedgerFileName +
                             ") could not be stored either: " + error.what());
  }
}

bool SheetRun::generate_work() {
  const Settings page = values();
  // Outside a run: one whole page.
  const RunLayout layout = layout_.value_or(RunLayout::for_pages(1, 1));
  const long long page_index = layout_ ? page_ : 0;
  const int first_cell = layout.first_cell(page_index);
  const int end_cell = layout.end_cell(page_index);
  refuse_path_in_letter_code(page.letter_code);
  refuse_numbers_past_last(page.number, n, end_cell - first_cell, kLabelsPerSheet);

  std::optional<PlacedCaption> caption = build_caption(page.top_text, page.bottom_text, folder_);
  LabelSheet sheet;
  const zebrant::BarcodeClass& code39 = zebrant::get_barcode_class("code39");
  const std::string first_number = increment_code(n);
  SheetLabels labels{page.top_text, page.bottom_text, std::vector<std::string>(first_cell)};
  // Only the cells that get a label are read back; skipped cells stay empty.
  const bool verify = form_.verify_labels();
  std::vector<PlacedLabel> placed;
  for (int q = first_cell; q < end_cell; ++q) {
    labels.codes.push_back(page.letter_code + increment_code(n));
    auto symbol =
        code39(labels.codes.back(), std::make_shared<zebrant::ImageWriter>(), {{"add_checksum", false}});
    if (verify) placed.push_back({q, label_reading(*symbol, labels.codes.back())});
    // The symbol goes through its scratch file and is read back from it.
    const std::string file = symbol->save((folder_ / kSymbolFileStem).string());
    const zebrant::Image image = zebrant::read_png(file);
    if (q == first_cell && caption) fit_page_caption(*caption, image.width());
    sheet.place_label(q, image, caption);

    // Both bars show the share finished before this label.
    form_.set_run_progress(percent(n, std::max(layout.labels(), 1LL)));
    form_.set_page_progress(percent(q, kLabelsPerSheet));
    form_.process_events();
    ++n;
    if (q == kLabelsPerSheet / 2) reach_kill_point("mid-page");
    if (form_.stop_requested()) return false;
  }
  form_.set_page_progress(100);
  form_.process_events();
  if (form_.stop_requested()) return false;

  // Every label placed for verification must read back before the sheet leaves
  // the program (none are, when verification is off): a sheet that fails is
  // neither saved nor written to the ledger.
  verification.check(sheet.pixels(), placed);
  save_sheet(sheet, labels, first_number, increment_code(n - 1));
  return true;
}

void SheetRun::fit_page_caption(PlacedCaption& caption, int symbol_width) {
  bool shrunk = false;
  caption = fit_caption(caption, symbol_width, &shrunk);
  if (shrunk) form_.notice(kCaptionShrunkNotice);
}

void SheetRun::save_sheet(const LabelSheet& sheet, const SheetLabels& labels, const std::string& first,
                          const std::string& last) {
  const Settings page = values();
  const std::string name = sheet_file_name(page.letter_code, first, last, kind_ == LedgerKind::reprint);
  // A number is issued before any paper with it can exist: the page is
  // recorded first, and a page that cannot be recorded is not saved. A sheet
  // that fails to save after that leaves its numbers recorded: they can be
  // reprinted and are never made again, even once saved sheets are moved away.
  record_page(LedgerEntry{utc_timestamp(), user_name(), host_name(), label_letter_code(page.letter_code),
                          first, last, name, kind_});
  zebrant::save_image(sheet.image(), (folder_ / name).string(), "PNG", kSheetDpi);
  reach_kill_point("after-sheet");
  confirm_page(folder_ / name, labels);
}

void SheetRun::record_page(const LedgerEntry& entry) {
  append_to_ledger(folder_, entry);  // synced before it returns
  if (entry.kind == LedgerKind::issued) labels_recorded_ = n;
  reach_kill_point("after-ledger");
}

void SheetRun::confirm_page(const fs::path& sheet, const SheetLabels& labels) {
  saved_sheets_.push_back(sheet);
  if (pdf_) pdf_->add_sheet(labels);
}

std::string SheetRun::increment_code(long long num) const {
  return labrivo::increment_code(values().number, num);
}

void SheetRun::saveconf() { store_number_after(n); }

void SheetRun::store_number_after(long long labels) {
  Settings saved = values();
  saved.number = increment_code(labels);
  // The number field changes only once the file holds the new number.
  write_settings(saved, folder_);
  form_.set_number(saved.number);
}

}  // namespace labrivo
