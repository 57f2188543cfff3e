// A generation run: pages of 52 numbered Code 39 labels, each page saved as
// "<letter code><first>-<last> barcodes.png", then the next free number stored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/form.hpp"
#include "app/ledger.hpp"
#include "app/run_layout.hpp"
#include "app/run_refused.hpp"
#include "app/settings.hpp"

namespace labrivo {

class LabelSheet;

class SheetRun {
 public:
  // The run works in `folder` (the working directory by default): sheets,
  // scratch files and "conf.ini" are written there.
  explicit SheetRun(Form& form, std::filesystem::path folder = ".");

  // The whole run (`generate`): every page, then the settings file. The run
  // holds the folder's lock throughout (another run there is refused at once,
  // FolderInUse) and, once it holds it, reads what the folder says is issued:
  // when the ledger, a saved sheet or "conf.ini" puts the next free number past
  // the form's, the form chooses (Form::choose_start) to start there, to make
  // the typed labels as a recorded reprint, or to make nothing (returns false).
  // Every saved sheet gets its ledger line before anything else is written.
  // The first sheet starts at the form's start slot. Throws the
  // first failure (library, file or RunRefused); returns false when the form
  // asked to stop. A run that ends early never saves the page being made; if
  // it saved pages before, "conf.ini" and the number field get the number after
  // the last saved page (their numbers are issued), else both stay as they were.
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

  // One page (`generate_work`): caption strip, its labels, the sheet file and
  // its ledger line. Returns false when the form asked to stop before the page
  // was complete.
  bool generate_work();

  // The number of the label `num` places after the start number.
  std::string increment_code(long long num) const;

  // Advances the number field to the next free number and writes "conf.ini".
  void saveconf();

  // Run counter: labels made by this run so far.
  long long n = 0;

 private:
  // The run's values: fixed at the start of generate(), else the form's current ones.
  Settings values() const;
  // The form's page count.
  long long pages() const;
  // Makes the pages of `layout` from the values `start`. Returns true when all
  // are saved; false when stopped, or throws, after storing the number after
  // the saved labels when `kind` is issued.
  bool make_pages(const Settings& start, const RunLayout& layout, LedgerKind kind);
  // Saves a finished sheet, then records it in the ledger: from then on its
  // labels are issued.
  void save_sheet(const LabelSheet& sheet, const std::string& first, const std::string& last);
  // Writes "conf.ini" with the number `labels` places after the start number,
  // then shows that number in the number field.
  void store_number_after(long long labels);
  // Stores the number after the labels saved by a run that ended early; if
  // that fails too, throws an error that gives both reasons.
  void store_number_after_saved_labels(const std::string& why_the_run_ended);

  Form& form_;
  std::filesystem::path folder_;
  std::optional<Settings> run_values_;
  std::optional<RunLayout> layout_;
  long long page_ = 0;  // page being made, from 0
  long long labels_saved_ = 0;
  LedgerKind kind_ = LedgerKind::issued;
};

}  // namespace labrivo
