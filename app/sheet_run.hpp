// A generation run: pages of 52 numbered Code 39 labels, each page saved as
// "<letter code><first>-<last> barcodes.png", then the next free number stored.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/form.hpp"
#include "app/settings.hpp"
#include "app/sheet_verification.hpp"

namespace labrivo {

// A run refused before anything was made (numbers would run past 999999, a
// letter code that would write outside the working folder, ...).
class RunRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SheetRun {
 public:
  // The run works in `folder` (the working directory by default): sheets,
  // scratch files and "conf.ini" are written there.
  explicit SheetRun(Form& form, std::filesystem::path folder = ".");

  // The whole run (`generate`): every page, then the settings file. Throws the
  // first failure (library, file or RunRefused); returns false when the form
  // asked to stop. A run that ends early never saves the page being made; if
  // it saved pages before, "conf.ini" and the number field get the number after
  // the last saved page (their numbers are issued), else both stay as they were.
  //
  // The run works from the form's values as they were when it started: edits
  // made while it lets window events run do not change its labels, and a
  // second generate() during a run is refused.
  bool generate();

  // One page (`generate_work`): caption strip, 52 labels, the sheet file.
  // Returns false when the form asked to stop before the page was complete.
  bool generate_work();

  // The number of the label `num` places after the start number.
  std::string increment_code(long long num) const;

  // Advances the number field to the next free number and writes "conf.ini".
  void saveconf();

  // Run counter: labels made by this run so far.
  long long n = 0;

  // Reads each sheet's labels back before the sheet is saved, when the form asks
  // for it; counts the labels verified.
  SheetVerification verification;

 private:
  // The run's values: fixed at the start of generate(), else the form's current ones.
  Settings values() const;
  // Pages of the running run, else the form's page count.
  long long pages() const;
  // Writes "conf.ini" with the number `labels` places after the start number,
  // then shows that number in the number field.
  void store_number_after(long long labels);
  // Stores the number after `pages_saved` pages of a run that ended early; if
  // that fails too, throws an error that gives both reasons.
  void store_number_after_saved_pages(long long pages_saved, const std::string& why_the_run_ended);

  Form& form_;
  std::filesystem::path folder_;
  std::optional<Settings> run_values_;
  long long run_pages_ = 0;
};

}  // namespace labrivo
