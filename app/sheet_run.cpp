/*
 * Makes sheets of numbered barcode labels page by page, as a new issue of numbers or as a reprint.
 * generate() and reprint() do their checks, take the folder lock, settle the start number and hand
 * over to make_pages(), which freezes the form's values and calls generate_work() for one page
 * after another. A page is reserved in the numbers database if one is configured, drawn, recorded
 * in the ledger and then saved. A label's number is the start number plus n plus number_offset_.
 * PDF and ZPL content is gathered on the way and written after the last page.
 */
#include "app/sheet_run.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/caption.hpp"
#include "app/caption_fit.hpp"
#include "app/count_of.hpp"
#include "app/issued_numbers.hpp"
#include "app/kill_point.hpp"
#include "app/label_composer.hpp"
#include "app/label_number.hpp"
#include "app/label_sheet.hpp"
#include "app/layout_page.hpp"
#include "app/layout_pdf.hpp"
#include "app/network_folder.hpp"
#include "app/numbers_database.hpp"
#include "app/numbers_source.hpp"
#include "app/run_checks.hpp"
#include "app/run_identity.hpp"
#include "app/run_lock.hpp"
#include "app/sheet_pdf.hpp"
#include "app/whole_number.hpp"
#include "core/digits.hpp"
#include "core/error_message.hpp"
#include "symbology/registry.hpp"
#include "writer/file_output.hpp"
#include "writer/image_files.hpp"
#include "writer/image_writer.hpp"
#include "writer/zpl_writer.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// Each label's symbol goes through this scratch file ("tmp.png").
constexpr const char* kSymbolFileStem = "tmp";
// Page counts beyond this read as this; it keeps pages x 52 within range.
constexpr long long kMostPages = std::numeric_limits<long long>::max() / kLabelsPerSheet;

// Rounds down, so 1 of 52 shows as 1 and 26 of 52 as 50. The caller has to pass a whole that is
// not zero.
int percent(double done, double whole) { return static_cast<int>(done / whole * 100); }

// Whole numbers a page holds, for messages about the numbers left.
long long numbers_per_page(const RunLayout& layout) { return layout.cells_per_page() / layout.copies(); }

// One label for the thermal printer: its pixels as a graphic, dot for dot.
std::string zpl_label(const zebrant::Image& label) {
  // Each label is a complete ZPL format from ^XA to ^XZ that sets its own width and length in
  // dots, so the labels can simply be strung together in one file.
  return "^XA\n^PW" + std::to_string(label.width()) + "\n^LL" + std::to_string(label.height()) +
         "\n^LH0,0\n" + zebrant::zpl_graphic_field(label, 0, 0) + "^XZ\n";
}

// Formats an absolute number as six digits, for example 53 as "000053". The member
// increment_code() instead counts from the run's start number.
std::string increment_code_of(long long number) { return labrivo::increment_code("0", number); }

}  // namespace

// The form is held by reference and must outlive this object.
SheetRun::SheetRun(Form& form, fs::path folder) : form_(form), folder_(std::move(folder)) {}

SheetRun::~SheetRun() = default;

// The calibration stays set after a run ends, so later runs write a PDF too. make_pages() reads it
// when a run starts.
void SheetRun::also_write_pdf(const PrintCalibration& calibration) { pdf_calibration_ = calibration; }

void SheetRun::use_layout(LabelLayout layout) {
  // A running page holds pointers and cell counts that come from the current layout, so the layout
  // must not change under it.
  if (run_values_) throw RunRefused("A run is already in progress.");
  layout_choice_ = std::move(layout);
}

// Null stands for the default layout and selects the built-in page path in generate_work(). The
// pointer leads into layout_choice_ and is good only until use_layout() replaces that.
const LabelLayout* SheetRun::custom_layout() const {
  return layout_choice_ && layout_choice_->name != kDefaultLayoutName ? &*layout_choice_ : nullptr;
}

// Lays out a given count of numbers, which is what a reprint knows; generate() starts from a count
// of pages and uses run_layout_for_pages().
RunLayout SheetRun::run_layout_for(long long labels) const {
  if (const LabelLayout* custom = custom_layout())
    return RunLayout(labels, form_.start_slot(), custom->cells_per_page(), custom->copies);
  return RunLayout(labels, form_.start_slot());
}

RunLayout SheetRun::run_layout_for_pages(long long pages) const {
  if (const LabelLayout* custom = custom_layout())
    return RunLayout::for_pages(pages, form_.start_slot(), custom->cells_per_page(), custom->copies);
  return RunLayout::for_pages(pages, form_.start_slot());
}

// The checks of a custom layout that need the run's values, before anything is made.
static void check_custom_layout(const LabelLayout* custom, const Settings& start, bool pdf) {
  if (!custom) return;
  if (pdf && custom->stock == Stock::roll) {
    throw RunRefused("A roll has no true-size PDF; the layout " + custom->name +
                     " prints from its ZPL file and its PNG previews. Nothing was made.");
  }
  check_layout_for_run(*custom, label_letter_code(start.letter_code));
}

bool SheetRun::making_zpl() const {
  const LabelLayout* custom = custom_layout();
  return custom && custom->stock == Stock::roll;
}

// Gathers a saved page into the run's PDF or ZPL. Such a file is named by its first and last
// number, so it may only hold an unbroken stretch. If pages 1-52 and 53-104 are followed by
// 157-208, because another workstation took the numbers between, the file for 1-104 is closed and
// a new one begins at 157.
void SheetRun::add_to_run_files(long long first, long long last, const std::function<void()>& add) {
  if (!making_pdf() && !making_zpl()) return;
  // This must come before add(), or the page after the gap would land in the file of the stretch
  // before it. A first number of -1 means that no stretch is open.
  if (stretch_first_ >= 0 && first != stretch_last_ + 1) finish_stretch();
  if (stretch_first_ < 0) stretch_first_ = first;
  stretch_last_ = last;
  add();
}

// Turns what has been gathered into finished files held in memory; save_run_files() writes them.
// Without an open stretch it does nothing, so calling it again does no harm.
void SheetRun::finish_stretch() {
  if (stretch_first_ < 0) return;
  const std::string& code = values().letter_code;
  const std::string first = increment_code_of(stretch_first_);
  const std::string last = increment_code_of(stretch_last_);
  const bool reprint = kind_ == LedgerKind::reprint;
  if (pdf_ && pdf_->pages() > 0) {
    finished_files_.push_back({run_pdf_file_name(code, first, last, reprint), pdf_->finish(), true});
    // A finished document takes no more sheets, so the next stretch needs a new one. If no page
    // follows, it has zero pages and is skipped by the check above.
    pdf_ = std::make_unique<SheetPdf>(*pdf_calibration_);
  }
  if (layout_pdf_ && layout_pdf_->pages() > 0) {
    finished_files_.push_back({run_pdf_file_name(code, first, last, reprint), layout_pdf_->finish(), true});
    layout_pdf_ = std::make_unique<LayoutPdf>(*custom_layout(), *pdf_calibration_);
  }
  if (!run_zpl_.empty()) {
    finished_files_.push_back({run_zpl_file_name(code, first, last, reprint), std::move(run_zpl_), false});
    // A moved-from string has an unspecified value; clearing it makes sure the next stretch starts
    // empty.
    run_zpl_.clear();
  }
  stretch_first_ = stretch_last_ = -1;
}

void SheetRun::save_run_files() {
  // The last stretch is still open at this point, as no later page came to close it.
  finish_stretch();
  // The sheets are saved and recorded; a file that is in the way is named
  // before any of these is written.
  if (kind_ == LedgerKind::issued) {
    for (const RunFile& file : finished_files_)
      if (const auto refusal = existing_file_refusal(folder_, file.name)) throw RunRefused(*refusal);
  }
  for (RunFile& file : finished_files_) {
    const fs::path path = folder_ / file.name;
    zebrant::write_file_atomically(path.string(), file.content);
    (file.pdf ? saved_pdfs_ : saved_zpls_).push_back(path);
  }
  finished_files_.clear();
}

void SheetRun::refuse_unwritable_folder() const {
  refuse_unwritable(folder_);
  refuse_unwritable_ledger(folder_);
}

// Works out the file names a new run would use from `first` on and refuses if one of them is
// taken. It follows the layout page by page, because a page that starts at a later slot holds
// fewer numbers and shifts the names of those after it. The PDF and ZPL names span the whole run,
// as if its numbers had no gap.
void SheetRun::refuse_replacing_files(const std::string& letter_code, long long first,
                                      const RunLayout& layout) const {
  long long number = first;
  for (long long page = 0; page < layout.pages() && number < kNumbersInAll; ++page) {
    // Cells divided by copies gives numbers: 24 cells with 3 copies each hold 8 numbers.
    const long long numbers = (layout.end_cell(page) - layout.first_cell(page)) / layout.copies();
    const std::string name =
        sheet_file_name(letter_code, increment_code_of(number), increment_code_of(number + numbers - 1));
    if (const auto refusal = existing_file_refusal(folder_, name)) throw RunRefused(*refusal + kNothingMade);
    number += numbers;
  }
  // No page was walked, so there is no last number and no file name to look for.
  if (number == first) return;
  const std::string from = increment_code_of(first), to = increment_code_of(number - 1);
  if (pdf_calibration_) {
    if (const auto refusal = existing_file_refusal(folder_, run_pdf_file_name(letter_code, from, to, false)))
      throw RunRefused(*refusal + kNothingMade);
  }
  if (making_zpl()) {
    if (const auto refusal = existing_file_refusal(folder_, run_zpl_file_name(letter_code, from, to, false)))
      throw RunRefused(*refusal + kNothingMade);
  }
}

// Repeats the check for one page under its final numbers, which may differ from those expected at
// the start when a database hands them out. A reprint may replace its earlier sheet.
void SheetRun::refuse_replacing_sheet(const std::string& name) const {
  if (kind_ == LedgerKind::reprint) return;
  if (const auto refusal = existing_file_refusal(folder_, name)) throw RunRefused(*refusal + ".");
}

// Describes a page whose numbers were reserved but whose sheet was not confirmed; confirm_page()
// clears page_range_, so the text is empty after that. It is also empty for reprints, which use up
// no numbers. The text begins with a blank so that it can be appended to another sentence. It
// needs database_, so it has to be called before the run's state is reset.
std::string SheetRun::unprinted_reservation() const {
  if (!page_range_ || kind_ != LedgerKind::issued) return {};
  const std::string code = label_letter_code(values().letter_code);
  const std::string first = increment_code_of(page_range_first_), last = increment_code_of(page_range_last_);
  std::string reprint =
      "labrivo --reprint " + first + "-" + last + " --code " + (code.empty() ? "\"\"" : code);
  if (const LabelLayout* custom = custom_layout()) reprint += " --layout " + custom->name;
  return " The numbers " + code + first + " to " + code + last + " are now reserved in the numbers " +
         database_->description() + " and are never issued again; print them with " + reprint +
         " (or the window's Reprint button).";
}

// n goes up once for each number, not for each label: 7 numbers with 3 copies each are 21 labels.
long long SheetRun::labels_made() const {
  const LabelLayout* custom = custom_layout();
  return n * (custom ? custom->copies : 1);
}

// During a run this returns the copy taken at its start, so edits in the form cannot change the
// labels or the stored number halfway through.
Settings SheetRun::values() const {
  if (run_values_) return *run_values_;
  return Settings{form_.top_text(), form_.bottom_text(), form_.letter_code(), form_.number()};
}

long long SheetRun::pages() const {
  return read_whole_number(form_.page_count(), "Number of pages", kMostPages);
}

// Checks that need no lock come first. The lock then lives until this method returns and so covers
// make_pages() as well. With a database the numbers come from there; without one, the folder's
// ledger decides whether the typed start is free, and the form is asked when it is not. Returns
// false when the user cancels or stops the run.
bool SheetRun::generate() {
  if (run_values_) throw RunRefused("A run is already in progress.");
  n = 0;
  form_.set_run_progress(0);
  Settings start = values();
  const RunLayout layout = run_layout_for_pages(pages());
  refuse_path_in_letter_code(start.letter_code);
  check_custom_layout(custom_layout(), start, pdf_calibration_.has_value());
  refuse_numbers_past_last(start.number, 0, layout.labels(), numbers_per_page(layout));
  if (form_.verify_labels()) refuse_verification_without_decoder();
  open_numbers_database();

  // From here on no other run can issue numbers in this folder: what it says
  // is issued is read now, and is what counts.
  const RunLock lock(folder_);
  refuse_unwritable_folder();
  LedgerKind kind = LedgerKind::issued;
  const long long typed = read_whole_number(start.number, "Label number", kNumbersInAll);
  if (database_) {
    take_numbers_from_database(start.letter_code, typed);
    // The numbers the run will most likely take: unless other workstations
    // print meanwhile, they follow on from the database's next free number.
    const long long expected = std::max(typed, database_->next_free(label_letter_code(start.letter_code)));
    // An early look, so that a likely clash is refused before any number is reserved. Each page is
    // checked again once its real numbers are known.
    refuse_replacing_files(start.letter_code, expected, layout);
    // The start number stays as typed even if the database is further on; reserve_page_range()
    // bridges the difference with number_offset_.
    return make_pages(start, layout, kind);
  }
  warn_of_network_folder();
  if (const auto question = IssuedNumbers(folder_, start.letter_code).conflict(typed, layout.labels())) {
    // The text "none" takes the place of a number when nothing is left to issue.
    if (question->next_free == "none") {
      throw RunRefused(question->reason + " No label numbers are left after it, so nothing was made.");
    }
    switch (form_.choose_start(*question)) {
      case StartChoice::cancel:
        return false;
      case StartChoice::reprint:
        // A reprint must not bring numbers into the world that were never issued, so the choice is
        // refused unless the whole range was.
        if (!question->reprint_possible) {
          throw RunRefused("The labels " + question->typed + " to " + question->typed_last +
                           " were not all issued, so they cannot be made as a reprint; nothing was made.");
        }
        kind = LedgerKind::reprint;
        break;
      case StartChoice::next_free:
        start.number = question->next_free;
        // The earlier check was made for the typed number. The new start lies elsewhere, and the
        // same count of labels may now run past the last number.
        refuse_numbers_past_last(start.number, 0, layout.labels(), numbers_per_page(layout));
        break;
    }
  }
  if (kind == LedgerKind::issued)
    refuse_replacing_files(start.letter_code, read_whole_number(start.number, "Label number", kNumbersInAll),
                           layout);
  return make_pages(start, layout, kind);
}

// Makes the labels first to last again without issuing anything. Every number in the range must
// have been issued, according to the database if there is one and to the folder's ledger
// otherwise.
bool SheetRun::reprint(const std::string& first, const std::string& last) {
  if (run_values_) throw RunRefused("A run is already in progress.");
  n = 0;
  form_.set_run_progress(0);
  Settings start = values();
  refuse_path_in_letter_code(start.letter_code);
  if (!is_reprint_range(first, last)) {
    throw RunRefused("A reprint needs two six-digit numbers, the first not above the last, not " + first +
                     "-" + last + "; nothing was made.");
  }
  const long long from = read_whole_number(first, "Label number", kNumbersInAll);
  const long long to = read_whole_number(last, "Label number", kNumbersInAll);
  // Both ends count: 000010 to 000012 are 3 labels.
  const RunLayout layout = run_layout_for(to - from + 1);
  check_custom_layout(custom_layout(), start, pdf_calibration_.has_value());
  if (form_.verify_labels()) refuse_verification_without_decoder();
  open_numbers_database();
  const RunLock lock(folder_);
  refuse_unwritable_folder();
  if (database_) {
    // Done before the range is looked up, so that sheets this folder saved earlier but could not
    // report are known to the database by then.
    database_->mark_found_sheets_saved(range_owner());
    if (const auto never = database_->first_never_issued(label_letter_code(start.letter_code), from, to)) {
      throw RunRefused("The label " + label_letter_code(start.letter_code) + increment_code_of(*never) +
                       " was never issued (the numbers " + database_->description() +
                       " does not list it), so it cannot be reprinted; nothing was made.");
    }
  } else if (const auto never = IssuedNumbers(folder_, start.letter_code).first_never_issued(from, to)) {
    throw RunRefused("The label " + label_letter_code(start.letter_code) + increment_code_of(*never) +
                     " was never issued (the ledger " + kLedgerFileName +
                     " does not list it), so it cannot be reprinted; nothing was made.");
  }
  // Labels are counted from the start number, so the range's first number takes the place of the
  // one in the form.
  start.number = first;
  return make_pages(start, layout, LedgerKind::reprint);
}

// Runs the pages and settles the outcome. It returns true when all are saved and false when the
// run was stopped; errors are thrown on with a note on reserved numbers. However an issuing run
// ends, the next free number is stored as soon as one page has been recorded. The caller must hold
// the folder lock.
bool SheetRun::make_pages(const Settings& start, const RunLayout& layout, LedgerKind kind) {
  // Setting this marks the run as in progress: values() now returns this copy, and further calls
  // to generate(), reprint() or use_layout() are refused.
  run_values_ = start;
  layout_ = layout;
  kind_ = kind;
  page_ = 0;
  labels_recorded_ = 0;
  saved_sheets_.clear();
  saved_pdfs_.clear();
  saved_zpls_.clear();
  run_zpl_.clear();
  finished_files_.clear();
  stretch_first_ = stretch_last_ = -1;
  const LabelLayout* custom = custom_layout();
  // At most one of the two PDF documents exists: this one for the default layout, layout_pdf_ for
  // a custom one.
  pdf_ = pdf_calibration_ && !custom ? std::make_unique<SheetPdf>(*pdf_calibration_) : nullptr;
  layout_pdf_ =
      pdf_calibration_ && custom ? std::make_unique<LayoutPdf>(*custom, *pdf_calibration_) : nullptr;
  number_offset_ = 0;
  unmarked_ranges_.clear();
  // Resets the run's state on every way out, exceptions included. It is declared outside the try
  // block on purpose: the handlers below still need values(), database_ and page_range_, and its
  // destructor runs only after them.
  struct EndOfRun {
    SheetRun& run;
    ~EndOfRun() {
      run.run_values_.reset();
      run.layout_.reset();
      run.kind_ = LedgerKind::issued;
      run.database_.reset();
      run.page_range_.reset();
      run.number_offset_ = 0;
    }
  } end_of_run{*this};

  // Once a page's numbers are recorded they are issued, saved or not, so a run
  // that ends early still stores the number after the last recorded page: the
  // next run must not make those labels again. A reprint issues nothing.
  const bool issues = kind == LedgerKind::issued;
  try {
    while (page_ < layout.pages() && generate_work()) ++page_;
    // A page is counted only when generate_work() returns true, so page_ falls short of the total
    // exactly when the run was stopped.
    if (page_ == layout.pages()) {
      // The files go to disk before the ranges are marked saved; the other way round, a failed PDF
      // would leave the database calling its pages saved.
      save_run_files();
      mark_ranges_saved();
    }
  } catch (const DatabaseLost& lost) {
    // The pages saved before stay issued; the database still holds their ranges.
    const std::string why =
        std::string(lost.what()) + " The run stopped after " +
        count_of(static_cast<long long>(saved_sheets_.size()), "saved page", "saved pages") +
        "; their numbers stay issued and the next run continues after them." + unprinted_reservation();
    if (issues && labels_recorded_ > 0) store_number_after_recorded_labels(why);
    // Thrown as the same type again, so that a caller can still tell a lost database from other
    // failures.
    throw DatabaseLost(why);
  } catch (const std::exception& failure) {
    // A page whose range was reserved and never printed: its numbers are
    // used up, and the message says which and how to print them.
    const std::string unprinted = unprinted_reservation();
    std::string why = zebrant::message_of(failure);
    if (!unprinted.empty() && !why.empty() && why.back() != '.') why += '.';
    why += unprinted;
    if (issues && labels_recorded_ > 0) store_number_after_recorded_labels(why);
    // Without an addition the original exception goes on with its type intact. Only a longer
    // message needs a new one, and that is a plain runtime_error.
    if (unprinted.empty()) throw;
    throw std::runtime_error(why);
  }
  if (page_ < layout.pages()) {
    const std::string unprinted = unprinted_reservation();
    if (!unprinted.empty()) form_.notice("The run was stopped." + unprinted);
    // Counts the recorded labels and not n, which already includes labels of the page that was
    // given up.
    if (issues && labels_recorded_ > 0) store_number_after_recorded_labels("The run was stopped.");
    return false;
  }
  // A reprint leaves the settings file alone, since the next free number has not moved.
  if (issues) saveconf();
  form_.set_run_progress(100);
  return true;
}

// If storing fails as well, both reasons go into one message together with the number that should
// have been stored, so that the first failure is not lost behind the second.
void SheetRun::store_number_after_recorded_labels(const std::string& why_the_run_ended) {
  try {
    store_number_after(labels_recorded_);
  } catch (const std::exception& error) {
    throw std::runtime_error(why_the_run_ended + " The next free number " +
                             labrivo::increment_code(values().number, labels_recorded_) +
                             " (after the labels recorded in " + kLedgerFileName +
                             ") could not be stored either: " + error.what());
  }
}

// Makes one page in the default layout, or passes on to generate_layout_page() for a custom one.
// It returns false when the user stops, before the page has been recorded or saved; the caller
// then ends the run.
bool SheetRun::generate_work() {
  if (custom_layout()) return generate_layout_page();
  const Settings page = values();
  // Outside a run: one whole page.
  const RunLayout layout = layout_.value_or(RunLayout::for_pages(1, 1));
  const long long page_index = layout_ ? page_ : 0;
  const int first_cell = layout.first_cell(page_index);
  const int end_cell = layout.end_cell(page_index);
  refuse_path_in_letter_code(page.letter_code);
  // This has to come before the number and file name checks below, because it can change
  // number_offset_ and with it each number on the page.
  if (database_ && layout_) reserve_page_range(end_cell - first_cell);
  refuse_numbers_past_last(page.number, n + number_offset_, end_cell - first_cell, kLabelsPerSheet);
  refuse_replacing_sheet(
      sheet_file_name(page.letter_code, increment_code(n), increment_code(n + end_cell - first_cell - 1)));

  std::optional<PlacedCaption> caption = build_caption(page.top_text, page.bottom_text, folder_);
  LabelSheet sheet;
  const zebrant::BarcodeClass& code39 = zebrant::get_barcode_class("code39");
  const std::string first_number = increment_code(n);
  // Starts with one empty code for each skipped cell, so that the index of a code is also its cell
  // on the sheet.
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
    // Fitted once, at the first symbol. The codes of a page all have the same length, so their
    // Code 39 symbols have the same width and one caption serves all cells.
    if (q == first_cell && caption) fit_page_caption(*caption, image.width());
    sheet.place_label(q, image, caption);

    // Both bars show the share finished before this label.
    form_.set_run_progress(percent(n, std::max(layout.labels(), 1LL)));
    form_.set_page_progress(percent(q, kLabelsPerSheet));
    form_.process_events();
    // Counted before the stop check, so after a stop n includes labels that were never saved. The
    // stored number relies on labels_recorded_ instead.
    ++n;
    if (q == kLabelsPerSheet / 2) reach_kill_point("mid-page");
    if (form_.stop_requested()) return false;
  }
  form_.set_page_progress(100);
  form_.process_events();
  // The last chance to stop this page: from save_sheet() on its numbers count as used.
  if (form_.stop_requested()) return false;

  // Every label placed for verification must read back before the sheet leaves
  // the program (none are, when verification is off): a sheet that fails is
  // neither saved nor written to the ledger.
  verification.check(sheet.pixels(), placed);
  save_sheet([&sheet](const std::string& path) { sheet.save(path); },
             [&] {
               // Runs only after the sheet has been saved, so the PDF holds no page whose PNG
               // failed.
               if (pdf_) pdf_->add_sheet(labels);
             },
             first_number, increment_code(n - 1));
  return true;
}

// Does for a custom layout what generate_work() does for the default one. Here a number fills
// `copies` neighbouring cells, so cells and numbers are counted separately, and a roll also yields
// ZPL.
bool SheetRun::generate_layout_page() {
  const LabelLayout& custom = *custom_layout();
  const Settings page = values();
  const RunLayout layout = layout_.value_or(run_layout_for_pages(1));
  const long long page_index = layout_ ? page_ : 0;
  const int first_cell = layout.first_cell(page_index);
  const int end_cell = layout.end_cell(page_index);
  const int copies = layout.copies();
  const int numbers = (end_cell - first_cell) / copies;
  refuse_path_in_letter_code(page.letter_code);
  if (database_ && layout_) reserve_page_range(numbers);
  refuse_numbers_past_last(page.number, n + number_offset_, numbers, numbers_per_page(layout));
  refuse_replacing_sheet(
      sheet_file_name(page.letter_code, increment_code(n), increment_code(n + numbers - 1)));

  LayoutPage sheet(custom);
  const std::string letter_code = label_letter_code(page.letter_code);
  const std::string first_number = increment_code(n);
  const bool verify = form_.verify_labels();
  std::vector<PlacedLabel> placed;
  std::string page_zpl;
  // The page's labels for its PDF page, one plan a number.
  std::vector<LabelPlan> plans;
  // Pairs a cell with the index of its plan. Pointers would not do here, as `plans` still grows
  // and may move its elements.
  std::vector<std::pair<int, std::size_t>> plan_cells;
  for (int q = first_cell; q < end_cell; q += copies) {
    const std::string number = increment_code(n);
    const std::string data = label_data(custom, letter_code, number);
    LabelPlan plan = plan_label(custom, data, {page.top_text, page.bottom_text, letter_code + number});
    const zebrant::Image label = draw_label(custom, plan);
    const zebrant::ExpectedReading expected = label_data_reading(custom, data);
    for (int copy = q; copy < q + copies; ++copy) {
      sheet.place(copy, label);
      if (layout_pdf_) plan_cells.emplace_back(copy, plans.size());
      // Each copy is read back in its own cell, so a fault in one copy cannot hide behind a good
      // neighbour.
      if (verify)
        placed.push_back(
            {copy, expected, read_back_region(custom, plan, sheet.cell_rect(copy)), custom.columns});
      if (custom.stock == Stock::roll) page_zpl += zpl_label(label);
    }
    // Moved only now, because drawing the label and finding the regions to read back both need the
    // plan.
    if (layout_pdf_) plans.push_back(std::move(plan));
    form_.set_run_progress(percent(n, std::max(layout.labels(), 1LL)));
    form_.set_page_progress(percent(q, layout.cells_per_page()));
    form_.process_events();
    ++n;
    // True for the one step whose copies cover the middle cell. With 24 cells and 3 copies that is
    // q = 12, as 12 <= 12 and 15 > 12; a plain comparison for equality could step over the middle.
    if (q <= layout.cells_per_page() / 2 && q + copies > layout.cells_per_page() / 2)
      reach_kill_point("mid-page");
    if (form_.stop_requested()) return false;
  }
  form_.set_page_progress(100);
  form_.process_events();
  if (form_.stop_requested()) return false;

  verification.check(sheet.pixels(), placed);
  const auto add_to_files = [&] {
    // The page's ZPL is kept apart until its sheet is saved, so a page that fails adds nothing to
    // the run's file.
    run_zpl_ += page_zpl;
    if (!layout_pdf_) return;
    std::vector<PlacedPlan> labels;
    // Pointers are fine at this point: `plans` is complete and outlives the call.
    for (const auto& [cell, plan] : plan_cells) labels.push_back({cell, &plans[plan]});
    layout_pdf_->add_page(labels);
  };
  save_sheet([&](const std::string& path) { zebrant::save_image(sheet.image(), path, "PNG", custom.dpi); },
             add_to_files, first_number, increment_code(n - 1));
  return true;
}

// Without a configured database database_ stays empty, and the rest of the run goes by the
// folder's own ledger.
void SheetRun::open_numbers_database() {
  if (const auto settings = configured_database(folder_)) {
    database_ = std::make_unique<NumbersDatabase>(*settings);
    // Ctrl+C cancels a statement the server is slow to answer.
    database_->stop_when([this] { return form_.stop_requested(); });
  }
}

RangeOwner SheetRun::range_owner() const {
  // The path is made absolute and its links are resolved, so the same folder gives the same owner
  // however it was reached.
  return {user_name(), host_name(), fs::weakly_canonical(fs::absolute(folder_)).string()};
}

// Prepares a run on shared numbers but reserves nothing; that happens page by page in
// reserve_page_range(). If 000010 was typed and the next free number is 000201, the notice names
// the labels up to 000200 as issued.
void SheetRun::take_numbers_from_database(const std::string& letter_code, long long typed) {
  // Sheets that a run here saved but could not mark saved (it ended between
  // the two) are found by their names.
  database_->mark_found_sheets_saved(range_owner());
  const std::string code = label_letter_code(letter_code);
  refuse_numbers_issued_only_here(code);
  const long long next = database_->next_free(code);
  if (typed < next) {
    form_.notice("The numbers " + database_->description() + " has issued " + code + " labels up to " + code +
                 increment_code_of(next - 1) + ", so this run takes the next free numbers after them.");
  }
}

void SheetRun::refuse_numbers_issued_only_here(const std::string& code) {
  // Numbers the folder issued on its own before it shared them: the database
  // knows nothing of them and could give them out again.
  std::vector<NumberRange> issued_here;
  for (const LedgerEntry& entry : read_ledger(folder_)) {
    // Codes are compared in the form the labels carry, and reprint entries are passed over because
    // they issued nothing.
    if (entry.kind == LedgerKind::issued && label_letter_code(entry.letter_code) == code)
      issued_here.push_back({std::stoll(entry.first), std::stoll(entry.last)});
  }
  if (const auto unknown = database_->first_not_held(code, issued_here)) {
    throw RunRefused("This folder's ledger " + std::string(kLedgerFileName) + " lists " + code +
                     increment_code_of(unknown->first) + "-" + increment_code_of(unknown->last) +
                     " as issued, but the numbers " + database_->description() +
                     " does not hold them, so it could issue them again. Move the folder's numbers into it "
                     "first with labrivo --import-ledger; nothing was made.");
  }
}

// Reserves the numbers of the coming page. A reprint asks for exactly its own numbers. A new issue
// may get later ones than it asked for, and number_offset_ then moves the rest of the run along.
void SheetRun::reserve_page_range(long long labels) {
  const Settings page = values();
  const std::string code = label_letter_code(page.letter_code);
  const long long start = read_whole_number(page.number, "Label number", kNumbersInAll);
  // Includes the offset from earlier pages, so the request continues after the numbers this run
  // got last.
  const long long next_label = start + n + number_offset_;
  if (kind_ == LedgerKind::reprint) {
    const std::string name = sheet_file_name(page.letter_code, increment_code_of(next_label),
                                             increment_code_of(next_label + labels - 1), true);
    page_range_ = database_->reserve_reprint(code, next_label, next_label + labels - 1, range_owner(), name);
    page_range_first_ = next_label;
  } else {
    // The sheet's name with the numbers left out: what comes before the first
    // and after the last.
    const std::string unnumbered = sheet_file_name(page.letter_code, "", "", false);
    // Splits the name where the two numbers would stand. This relies on sheet_file_name() putting
    // a dash between them and none after it.
    const std::size_t dash = unnumbered.rfind('-');
    const auto reserved = database_->reserve(code, labels, next_label, range_owner(),
                                             {unnumbered.substr(0, dash), unnumbered.substr(dash + 1)});
    page_range_ = reserved.id;
    page_range_first_ = reserved.first;
    // The page's labels carry the reserved numbers; another workstation may
    // have taken those between this run's pages.
    number_offset_ = reserved.first - (start + n);
  }
  page_range_last_ = page_range_first_ + labels - 1;
  reach_kill_point("after-reservation");
}

void SheetRun::mark_ranges_saved() {
  if (!database_) return;
  // Usually one range a page; when a PDF is made, the ranges of all pages wait here until it is
  // written.
  for (const long long id : unmarked_ranges_) database_->mark_saved(id);
  unmarked_ranges_.clear();
}

void SheetRun::warn_of_network_folder() {
  if (const auto file_system = network_file_system(folder_))
    form_.notice(network_folder_warning(*file_system));
}

void SheetRun::fit_page_caption(PlacedCaption& caption, int symbol_width) {
  bool shrunk = false;
  caption = fit_caption(caption, symbol_width, &shrunk);
  // Called once a page, so the notice comes once for each page with a shrunk caption and not for
  // each label.
  if (shrunk) form_.notice(kCaptionShrunkNotice);
}

// Records, writes and confirms one page, in that order. The writing and the adding to run files
// come in as functions so that both page kinds share this order.
void SheetRun::save_sheet(const std::function<void(const std::string& path)>& write,
                          const std::function<void()>& add_to_files, const std::string& first,
                          const std::string& last) {
  const Settings page = values();
  const std::string name = sheet_file_name(page.letter_code, first, last, kind_ == LedgerKind::reprint);
  // A number is issued before any paper with it can exist: the page is
  // recorded first, and a page that cannot be recorded is not saved. A sheet
  // that fails to save after that leaves its numbers recorded: they can be
  // reprinted and are never made again, even once saved sheets are moved away.
  record_page(LedgerEntry{utc_timestamp(), user_name(), host_name(), label_letter_code(page.letter_code),
                          first, last, name, kind_, custom_layout() ? custom_layout()->name : std::string()});
  write((folder_ / name).string());
  reach_kill_point("after-sheet");
  confirm_page(folder_ / name, add_to_files, first, last);
}

void SheetRun::record_page(const LedgerEntry& entry) {
  append_to_ledger(folder_, entry);  // synced before it returns
  // n already stands past the page's last label, so start plus this count is the next free number:
  // start 1 with 52 labels gives 53. For a reprint it stays 0, and nothing is stored.
  if (entry.kind == LedgerKind::issued) labels_recorded_ = n + number_offset_;
  reach_kill_point("after-ledger");
}

void SheetRun::confirm_page(const fs::path& sheet, const std::function<void()>& add_to_files,
                            const std::string& first, const std::string& last) {
  saved_sheets_.push_back(sheet);
  add_to_run_files(std::stoll(first), std::stoll(last), add_to_files);
  if (page_range_) {
    unmarked_ranges_.push_back(*page_range_);
    // From here on the page no longer counts as reserved but unprinted, so a later failure does
    // not tell the user to reprint it.
    page_range_.reset();
    // With a PDF asked for, the pages' ranges are saved once the PDF is.
    if (!making_pdf()) mark_ranges_saved();
  }
}

// The number of the label `num` places into the run, with the shift from the database included.
// Calls made before the page is reserved would give the old numbers.
std::string SheetRun::increment_code(long long num) const {
  return labrivo::increment_code(values().number, num + number_offset_);
}

void SheetRun::saveconf() { store_number_after(n + number_offset_); }

// Writes the run's header lines and letter code back along with the start number moved on by
// `labels`. It needs the run's values, so it must be called before make_pages() resets them.
void SheetRun::store_number_after(long long labels) {
  Settings saved = values();
  saved.number = labrivo::increment_code(saved.number, labels);
  // The number field changes only once the file holds the new number.
  write_settings(saved, folder_);
  form_.set_number(saved.number);
}

}  // namespace labrivo
