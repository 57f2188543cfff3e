#include "app/sheet_run.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/caption.hpp"
#include "app/count_of.hpp"
#include "app/label_sheet.hpp"
#include "app/run_checks.hpp"
#include "app/whole_number.hpp"
#include "symbology/registry.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// Each label's symbol goes through this scratch file ("tmp.png").
constexpr const char* kSymbolFileStem = "tmp";
// Page counts beyond this read as this; it keeps pages x 52 within range.
constexpr long long kMostPages = std::numeric_limits<long long>::max() / kLabelsPerSheet;

int percent(double done, double whole) { return static_cast<int>(done / whole * 100); }

}  // namespace

SheetRun::SheetRun(Form& form, fs::path folder) : form_(form), folder_(std::move(folder)) {}

Settings SheetRun::values() const {
  if (run_values_) return *run_values_;
  return Settings{form_.top_text(), form_.bottom_text(), form_.letter_code(), form_.number()};
}

long long SheetRun::pages() const {
  if (run_values_) return run_pages_;
  return read_whole_number(form_.page_count(), "Number of pages", kMostPages);
}

bool SheetRun::generate() {
  if (run_values_) throw RunRefused("A run is already in progress.");
  n = 0;
  form_.set_run_progress(0);
  const long long page_total = pages();
  const Settings start = values();
  refuse_path_in_letter_code(start.letter_code);
  refuse_numbers_past_last(start.number, 0, page_total * kLabelsPerSheet, kLabelsPerSheet);
  if (form_.verify_labels()) refuse_verification_without_decoder();

  run_values_ = start;
  run_pages_ = page_total;
  struct EndOfRun {
    std::optional<Settings>& values;
    ~EndOfRun() { values.reset(); }
  } end_of_run{run_values_};

  // Once a sheet file is saved its numbers are issued, so a run that ends
  // early still stores the number after the last saved sheet: the next run
  // must not make those labels again.
  long long pages_saved = 0;
  try {
    while (pages_saved < page_total && generate_work()) ++pages_saved;
  } catch (const std::exception& failure) {
    if (pages_saved > 0) store_number_after_saved_pages(pages_saved, failure.what());
    throw;
  }
  if (pages_saved < page_total) {
    if (pages_saved > 0) store_number_after_saved_pages(pages_saved, "The run was stopped.");
    return false;
  }
  saveconf();
  form_.set_run_progress(100);
  return true;
}

void SheetRun::store_number_after_saved_pages(long long pages_saved, const std::string& why_the_run_ended) {
  const long long labels_saved = pages_saved * kLabelsPerSheet;
  try {
    store_number_after(labels_saved);
  } catch (const std::exception& error) {
    throw std::runtime_error(why_the_run_ended + " The next free number " + increment_code(labels_saved) +
                             " (after the " + count_of(pages_saved, "saved page", "saved pages") +
                             ") could not be stored either: " + error.what());
  }
}

bool SheetRun::generate_work() {
  const Settings page = values();
  const long long page_total = pages();
  refuse_path_in_letter_code(page.letter_code);
  refuse_numbers_past_last(page.number, n, kLabelsPerSheet, kLabelsPerSheet);

  const std::optional<PlacedCaption> caption = build_caption(page.top_text, page.bottom_text, folder_);
  LabelSheet sheet;
  const zebrant::BarcodeClass& code39 = zebrant::get_barcode_class("code39");
  const std::string first_number = increment_code(n);
  const bool verify = form_.verify_labels();
  std::vector<PlacedLabel> placed;
  for (int q = 0; q < kLabelsPerSheet; ++q) {
    const std::string label_code = page.letter_code + increment_code(n);
    auto symbol = code39(label_code, std::make_shared<zebrant::ImageWriter>(), {{"add_checksum", false}});
    if (verify) placed.push_back({q, label_reading(*symbol, label_code)});
    // The symbol goes through its scratch file and is read back from it.
    const std::string file = symbol->save((folder_ / kSymbolFileStem).string());
    sheet.place_label(q, zebrant::read_png(file), caption);

    // Both bars show the share finished before this label.
    form_.set_run_progress(percent(n, std::max(page_total, 1LL) * kLabelsPerSheet));
    form_.set_page_progress(percent(q, kLabelsPerSheet));
    form_.process_events();
    ++n;
    if (form_.stop_requested()) return false;
  }
  form_.set_page_progress(100);
  form_.process_events();
  if (form_.stop_requested()) return false;

  // Every label placed for verification must read back before the sheet leaves
  // the program (none are, when verification is off).
  verification.check(sheet.pixels(), placed);
  const std::string name = sheet_file_name(page.letter_code, first_number, increment_code(n - 1));
  zebrant::save_image(sheet.image(), (folder_ / name).string(), "PNG", kSheetDpi);
  return true;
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
