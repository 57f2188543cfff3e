/*
 * Carries out the modes that need no window, from reading the settings to the exit status.
 * run_batch is the way in and passes a reprint command on to reprint. Both build a ConsoleForm
 * from the stored settings, give a SheetRun its layout and optional PDF output, and start the run
 * only after that. Exceptions thrown on either path end in run_batch's handler, which prints one
 * line and returns 1.
 */
#include "app/batch_run.hpp"

#include <exception>
#include <string>

#include "app/console_form.hpp"
#include "app/count_of.hpp"
#include "app/label_layout.hpp"
#include "app/print_calibration.hpp"
#include "app/run_layout.hpp"
#include "app/settings.hpp"
#include "app/sheet_run.hpp"
#include "core/error_message.hpp"

namespace labrivo {

namespace {

// The layout chosen on the command line, else the folder's.
LabelLayout chosen_layout(const Command& command) {
  return command.layout ? choose_layout(*command.layout, ".") : folder_layout(".");
}

// The run's PDF and ZPL files, one line each.
void report_saved_files(const SheetRun& run, std::ostream& err) {
  for (const auto* files : {&run.saved_pdfs(), &run.saved_zpls()})
    for (const auto& file : *files) err << "labrivo: saved " << file.filename().string() << std::endl;
}

int reprint(const Command& command, std::ostream& err, const std::atomic<bool>& stop) {
  const LabelLayout layout = chosen_layout(command);
  // Both ends count: 000101 to 000105 gives 105 - 101 + 1 = 5 labels. The parser has already
  // checked the range; text that is not a number would make stoll throw into run_batch's handler.
  const long long labels = std::stoll(command.last) - std::stoll(command.first) + 1;
  // The page count is not given on the command line. It follows from the label count, the first
  // cell used, the cells per page and the copies, and the form needs it at construction.
  const auto pages =
      static_cast<int>(RunLayout(labels, command.start_slot, layout.cells_per_page(), layout.copies).pages());
  ConsoleForm form(read_stored_settings(), pages, err, stop, command.start_slot, command.verify);
  if (command.letter_code) form.set_letter_code(*command.letter_code);
  SheetRun run(form);
  run.use_layout(layout);
  if (command.pdf) run.also_write_pdf(read_calibration());
  if (!run.reprint(command.first, command.last)) {
    err << "labrivo: stopped; the page in progress was not saved" << std::endl;
    return 1;
  }
  err << "labrivo: " << count_of(labels, "label", "labels") << " reprinted on "
      << count_of(pages, "page", "pages") << "; " << kSettingsFileName << " was not changed" << std::endl;
  report_saved_files(run, err);
  return 0;
}

}  // namespace

int run_batch(const Command& command, std::ostream& err, const std::atomic<bool>& stop) {
  try {
    if (command.mode == Command::Mode::reprint) return reprint(command, err, stop);
    const int pages = command.pages;
    ConsoleForm form(read_stored_settings(), pages, err, stop, command.start_slot, command.verify);
    // Taken before generate(), which can move the form's number on. The stop message compares the
    // two to choose its wording.
    const std::string start_number = form.number();
    SheetRun run(form);
    run.use_layout(chosen_layout(command));
    // Reading the calibration before generate() lets an unusable file end the run before a page is
    // made.
    if (command.pdf) run.also_write_pdf(read_calibration());
    if (!run.generate()) {
      err << "labrivo: stopped; the page in progress was not saved";
      if (form.number() == start_number) {
        err << " and " << kSettingsFileName << " was not changed" << std::endl;
      } else {
        err << "; the pages before it were, and the next free number is " << form.number() << std::endl;
      }
      return 1;
    }
    err << "labrivo: " << count_of(pages, "page", "pages") << " made; "
        << verification_summary(run.verification.labels_verified, run.labels_made(), command.verify)
        << "; the next free number is " << form.number() << std::endl;
    report_saved_files(run, err);
    return 0;
  } catch (const std::exception& error) {
    err << "labrivo: " << zebrant::message_of(error) << std::endl;
    return 1;
  }
}

}  // namespace labrivo
