// A generation run: pages of 52 numbered Code 39 labels, each page saved as
// "<letter code><first>-<last> barcodes.png", then the next free number stored.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/caption.hpp"
#include "app/form.hpp"
#include "app/label_layout.hpp"
#include "app/ledger.hpp"
#include "app/numbers_database.hpp"
#include "app/print_calibration.hpp"
#include "app/run_layout.hpp"
#include "app/run_refused.hpp"
#include "app/settings.hpp"
#include "app/sheet_verification.hpp"

namespace labrivo {

class LabelSheet;

// What the form is told when the header lines are too wide for a label.
inline constexpr const char* kCaptionShrunkNotice =
    "The header lines are wider than a label, so they are printed smaller to fit.";

class SheetRun {
 public:
  // The run works in `folder` (the working directory by default): sheets,
  // scratch files and "conf.ini" are written there.
  explicit SheetRun(Form& form, std::filesystem::path folder = ".");
  ~SheetRun();

  // Each complete run also saves its sheets as a true-size PDF,
  // "<letter code><first>-<last> barcodes.pdf" ("... reprint barcodes.pdf" for
  // a reprint), placed on paper as `calibration` says, before the next free
  // number is stored: one PDF for each stretch of consecutive numbers, so that
  // a file's name never claims numbers it does not hold (in database mode
  // other workstations may take numbers between a run's pages).
  void also_write_pdf(const PrintCalibration& calibration);

  // Makes the pages of `layout`; without one, or with sheet-52, the pages are
  // the 52-up sheets as they always were. Its values are checked against the
  // run's letter code when a run starts.
  void use_layout(LabelLayout layout);

  // The sheet files of the latest run, in order, and its PDFs once saved.
  const std::vector<std::filesystem::path>& saved_sheets() const { return saved_sheets_; }
  const std::vector<std::filesystem::path>& saved_pdfs() const { return saved_pdfs_; }
  // A roll's labels of a complete run for the thermal printer, once saved:
  // "<letter code><first>-<last> labels.zpl" ("... reprint labels.zpl"), one
  // file for each stretch of consecutive numbers, as the PDFs.
  const std::vector<std::filesystem::path>& saved_zpls() const { return saved_zpls_; }

  // The whole run (`generate`): every page, then the settings file. The run
  // holds the folder's lock throughout (another run there is refused at once,
  // FolderInUse) and, once it holds it, reads what the folder says is issued:
  // when the ledger, a saved sheet or "conf.ini" puts the next free number past
  // the form's, the form chooses (Form::choose_start) to start there, to make
  // the typed labels as a recorded reprint, or to make nothing (returns false).
  // Every page's ledger line is written and synced before its sheet is saved.
  // Before any number is taken the run checks what fails the same way every
  // time: the folder and the ledger can be written, and no sheet, PDF or ZPL
  // file of the run's numbers is already there (a run never replaces one).
  // In database mode a page's range is reserved before it is drawn: a page
  // that then fails leaves its range reserved, and the error says which
  // numbers those are and how to print them.
  // The first sheet starts at the form's start slot. Throws the
  // first failure (library, file or RunRefused); returns false when the form
  // asked to stop. A run that ends early never saves the page being made; if
  // it recorded pages before, "conf.ini" and the number field get the number
  // after the last recorded page (their numbers are issued, also when a sheet
  // failed to save after its ledger line), else both stay as they were.
  //
  // The run works from the form's values as they were when it started: edits
  // made while it lets window events run do not change its labels, and a
  // second generate() during a run is refused.
  bool generate();

  // Makes the labels `first` to `last` (six digits) of the form's letter code
  // again, from the form's start slot on, each sheet recorded as a reprint.
  // Never moves "conf.ini" or the number field. Refused (RunRefused) unless the
  // ledger lists every one of them as issued. Returns false when stopped.
  bool reprint(const std::string& first, const std::string& last);

  // One page (`generate_work`): caption strip, its labels, its ledger line and
  // the sheet file. Returns false when the form asked to stop before the page
  // was complete.
  bool generate_work();

  // The number of the label `num` places after the start number.
  std::string increment_code(long long num) const;

  // Advances the number field to the next free number and writes "conf.ini".
  void saveconf();

  // Run counter: numbers made by this run so far.
  long long n = 0;
  // Labels made by this run so far: each number's copies count.
  long long labels_made() const;

  // Reads each sheet's labels back before the sheet is saved, when the form asks
  // for it; counts the labels verified.
  SheetVerification verification;

 private:
  // The run's values: fixed at the start of generate(), else the form's current ones.
  Settings values() const;
  // The form's page count.
  long long pages() const;
  // Makes the pages of `layout` from the values `start`. Returns true when all
  // are saved; false when stopped, or throws, after storing the number after
  // the saved labels when `kind` is issued.
  bool make_pages(const Settings& start, const RunLayout& layout, LedgerKind kind);
  // Records a finished page's numbers as issued, then saves its image with
  // `write` (given the file's path); once saved, `add_to_pdf` puts the page
  // into the run's PDF (when there is one).
  void save_sheet(const std::function<void(const std::string& path)>& write,
                  const std::function<void()>& add_to_files, const std::string& first,
                  const std::string& last);
  // The one place where a page's numbers become issued, before its sheet is
  // saved: its ledger line, synced. Throws when it cannot be written, and then
  // nothing of the page is saved.
  void record_page(const LedgerEntry& entry);
  // The page's sheet is saved: it joins the run's sheets, PDF and ZPL.
  void confirm_page(const std::filesystem::path& sheet, const std::function<void()>& add_to_files,
                    const std::string& first, const std::string& last);
  // Writes "conf.ini" with the number `labels` places after the start number,
  // then shows that number in the number field.
  void store_number_after(long long labels);
  // In database mode (a numbers database is configured for the folder): the
  // connection, checked before anything is made.
  void open_numbers_database();
  RangeOwner range_owner() const;
  // Marks the sheets a run here saved but never marked, and tells the form
  // when the database has issued numbers past the typed one.
  void take_numbers_from_database(const std::string& letter_code, long long typed);
  // Refuses a run when the folder's ledger lists numbers of `code` as issued
  // that the database does not hold (the folder was never imported).
  void refuse_numbers_issued_only_here(const std::string& code);
  // Takes the page's `labels` numbers (or records its reprint) before it is drawn.
  void reserve_page_range(long long labels);
  // Marks the saved pages' ranges saved in the database.
  void mark_ranges_saved();
  // In folder mode: says once when the folder is on a network file system.
  void warn_of_network_folder();
  // Shrinks a caption too wide for labels of `symbol_width`, telling the form.
  void fit_page_caption(PlacedCaption& caption, int symbol_width);
  // Stores the number after the labels recorded by a run that ended early; if
  // that fails too, throws an error that gives both reasons.
  void store_number_after_recorded_labels(const std::string& why_the_run_ended);

  // Refuses (RunRefused) a run whose folder or ledger cannot be written,
  // before any number is taken.
  void refuse_unwritable_folder() const;
  // Refuses a run of new numbers whose sheets, PDF or ZPL, made from `first`
  // on as `layout` says, would replace a file in the folder. (A reprint's
  // files, named as reprints, replace only an earlier reprint of its labels.)
  void refuse_replacing_files(const std::string& letter_code, long long first, const RunLayout& layout) const;
  // After a page's numbers are taken: its sheet must not replace a file.
  void refuse_replacing_sheet(const std::string& name) const;
  // What a failed run says about the page's range reserved in the database
  // and never printed; empty when there is none.
  std::string unprinted_reservation() const;

  // The run's PDF and ZPL files: each page saved joins the stretch of
  // consecutive numbers it continues, or starts a new one (`add` puts it
  // into the open documents).
  void add_to_run_files(long long first, long long last, const std::function<void()>& add);
  // Closes the open stretch: its documents become files to save.
  void finish_stretch();
  // Saves the PDF and ZPL files of a complete run.
  void save_run_files();
  bool making_pdf() const { return pdf_ || layout_pdf_; }
  bool making_zpl() const;

  // The chosen layout when it is not the 52-up sheet, else nothing.
  const LabelLayout* custom_layout() const;
  // The run's pages and cells for `labels` numbers (or `pages` pages).
  RunLayout run_layout_for(long long labels) const;
  RunLayout run_layout_for_pages(long long pages) const;
  // One page of a custom layout, as generate_work makes a 52-up sheet.
  bool generate_layout_page();

  Form& form_;
  std::filesystem::path folder_;
  std::optional<PrintCalibration> pdf_calibration_;
  std::unique_ptr<class SheetPdf> pdf_;
  std::unique_ptr<class LayoutPdf> layout_pdf_;  // the PDF of a sheet layout's pages
  std::vector<std::filesystem::path> saved_sheets_;
  std::vector<std::filesystem::path> saved_pdfs_;
  std::optional<LabelLayout> layout_choice_;
  std::string run_zpl_;  // a roll's saved pages of the open stretch as ZPL labels
  std::vector<std::filesystem::path> saved_zpls_;
  // The open stretch of consecutive numbers (-1: none), and the files of the
  // stretches closed before it, saved when the run is complete.
  long long stretch_first_ = -1, stretch_last_ = -1;
  struct RunFile {
    std::string name;
    std::string content;
    bool pdf;
  };
  std::vector<RunFile> finished_files_;
  std::optional<Settings> run_values_;
  std::optional<RunLayout> layout_;
  long long page_ = 0;             // page being made, from 0
  long long labels_recorded_ = 0;  // labels of this run recorded as issued
  LedgerKind kind_ = LedgerKind::issued;
  std::unique_ptr<NumbersDatabase> database_;
  std::optional<long long> page_range_;                   // the page being made: its range in the database
  long long page_range_first_ = 0, page_range_last_ = 0;  // and that range's numbers
  std::vector<long long> unmarked_ranges_;                // saved pages whose ranges are not yet marked saved
  // Database mode: how far the page's reserved numbers lie past the run's
  // start number plus `n` (0 in folder mode).
  long long number_offset_ = 0;
};

}  // namespace labrivo
