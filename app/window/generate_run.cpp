// The Generate and Reprint buttons' commands: the one place where the window
// calls the engine, and the questions a run asks on the way.
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <exception>
#include <iostream>

#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app/issued_numbers.hpp"
#include "app/label_number.hpp"
#include "app/numbers_database.hpp"
#include "app/numbers_source.hpp"
#include "app/sheet_run.hpp"
#include "app/window/labrivo_window.hpp"
#include "app/window/layout_choice.hpp"
#include "app/window/ruled_field.hpp"
#include "app/window/sheet_printer.hpp"
#include "core/error_message.hpp"

namespace labrivo {

void Labrivo::generate() {
  run_locked([](SheetRun& run) { return run.generate(); });
}

// The dialog comes before run_locked, so cancelling it or typing a malformed range leaves the
// form, the start cell and the last run's sheets as they were. The letter code in the prompt is
// read from the form and is not part of what the user types.
void Labrivo::reprint() {
  if (running_) return;
  const QString code = tcode->text();
  bool given = false;
  const QString range = QInputDialog::getText(
      this, QStringLiteral("Reprint"),
      QStringLiteral("Labels of %1 to make again, FIRST-LAST (six digits each):").arg(code),
      QLineEdit::Normal, QString(), &given);
  if (!given) return;
  // Without the option for Unicode properties, \d matches ASCII digits alone, so the captures are
  // plain six-character strings. "000053 - 000104" gives 000053 and 000104; which of the two is
  // larger is not compared here.
  static const QRegularExpression kRange(QStringLiteral("^\\s*(\\d{6})\\s*-\\s*(\\d{6})\\s*$"));
  const QRegularExpressionMatch match = kRange.match(range);
  if (!match.hasMatch()) {
    report_failure(QStringLiteral("The labels to reprint must be two six-digit numbers FIRST-LAST, such as "
                                  "000053-000104, not \"%1\"; nothing was made.")
                       .arg(range));
    return;
  }
  const std::string first = match.captured(1).toStdString();
  const std::string last = match.captured(2).toStdString();
  run_locked([&](SheetRun& run) { return run.reprint(first, last); });
}

// Generate and Reprint both come through here and differ in the call they hand over as `work`. The
// guard on running_ is needed because process_events delivers window events in the middle of a
// run. When `work` returns false, neither the outcome line nor the start cell is touched; when it
// throws, the exception ends up in the message line.
void Labrivo::run_locked(const std::function<bool(SheetRun&)>& work) {
  if (running_) return;
  message_->clear();
  stop_requested_ = false;
  running_ = true;
  QWidget* focused = focusWidget();  // locking takes the focus away
  lock_form(true);
  bool failed = false;
  // Nothing may escape a Qt slot: it would end the program. A failed run has
  // moved the number field on only past the sheets it saved.
  try {
    SheetRun run(*this);
    // A copy taken once, so the run and the record of its sheets use the same layout.
    const LabelLayout layout = layout_->chosen();
    run.use_layout(layout);
    if (save_pdf_->isChecked()) run.also_write_pdf(read_calibration());
    // Declared after run and layout, so it is destroyed before them and can still read both. Its
    // destructor runs on the normal way out as well as during an exception, and ahead of
    // lock_form(false), which looks at last_sheets_ to decide on the Print button.
    struct KeepSheets {  // also those of a run that ended early
      SheetRun& run;
      const LabelLayout& layout;
      std::vector<std::filesystem::path>& sheets;
      std::optional<LabelLayout>& sheets_layout;
      ~KeepSheets() {
        // A run that saved nothing leaves the sheets of an earlier run available for printing.
        if (run.saved_sheets().empty()) return;
        sheets = run.saved_sheets();
        sheets_layout = layout;
      }
    } keep{run, layout, last_sheets_, last_layout_};
    // A partly used sheet is the first sheet of one run only.
    if (work(run)) {
      start_slot_->setValue(1);
      report_outcome(QString::fromStdString(
          verification_summary(run.verification.labels_verified, run.labels_made(), verify_labels())));
    }
  } catch (const std::exception& error) {
    failed = true;
    report_failure(QString::fromStdString(zebrant::message_of(error)));
  } catch (...) {
    failed = true;
    report_failure(QStringLiteral("The run ended with an unknown error."));
  }
  lock_form(false);
  // Has to be cleared before close() below: closeEvent turns a close down while running_ is set,
  // and would put up its "Stopping" message again.
  running_ = false;
  // Other workstations may have issued numbers meanwhile.
  if (!failed) take_numbers_source();
  if (focused) focused->setFocus();
  if (stop_requested_) close();
}

// The answer is found by comparing the clicked button with the two that lead to labels; whatever
// else ends the dialog counts as cancelling. `again` stays null when no reprint is possible, so it
// is tested before the comparison.
StartChoice Labrivo::choose_start(const StartConflict& question) {
  const QString code = QString::fromStdString(question.letter_code);
  const QString typed = code + QString::fromStdString(question.typed);
  const QString next = code + QString::fromStdString(question.next_free);
  // The arg call applies to the literal alone, not to the reason in front of it, so a percent sign
  // in the reason is shown as it stands. Passing both values in one call also keeps the second
  // from being filled into the first.
  QMessageBox box(
      QMessageBox::Warning, QStringLiteral("Labrivo"),
      QString::fromStdString(question.reason) +
          QStringLiteral("\n\nThis run would start at %1, but the next free number is %2.").arg(typed, next),
      QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("startQuestion"));
  QPushButton* start_next = box.addButton(QStringLiteral("Start at %1").arg(next), QMessageBox::AcceptRole);
  start_next->setObjectName(QStringLiteral("startAtNextFree"));
  QPushButton* again = nullptr;
  if (question.reprint_possible) {
    again = box.addButton(
        QStringLiteral("Reprint %1 to %2").arg(typed, code + QString::fromStdString(question.typed_last)),
        QMessageBox::ActionRole);
    again->setObjectName(QStringLiteral("reprintTyped"));
  }
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  cancel->setObjectName(QStringLiteral("cancel"));
  box.setDefaultButton(start_next);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == start_next) return StartChoice::next_free;
  if (again && box.clickedButton() == again) return StartChoice::reprint;
  message_->setText(QStringLiteral("Cancelled; nothing was made."));
  return StartChoice::cancel;
}

void Labrivo::print() {
  if (running_ || last_sheets_.empty()) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Print the last run's sheets"));
  // The dialog asks for its pages through this signal and may do so repeatedly, so print_last_run
  // draws from the saved files on each request. Its result is dropped here because a failure is
  // already in the message line.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* target) { print_last_run(*target); });
  dialog.exec();
}

bool Labrivo::print_last_run(QPrinter& printer) {
  try {
    print_sheets(printer, last_sheets_, last_layout_.value_or(*built_in_layout(kDefaultLayoutName)),
                 read_calibration());
    return true;
  } catch (const std::exception& error) {
    report_failure(QString::fromStdString(zebrant::message_of(error)));
    return false;
  }
}

// The source line is set in steps, from the least to the most certain, so that a failure at any
// point leaves the text that fits how far things got. Errors end in the message line and do not
// reach the caller.
void Labrivo::take_numbers_source(const std::filesystem::path& folder) {
  numbers_source_->setText(QStringLiteral("Numbers from this folder"));
  try {
    std::optional<DatabaseSettings> settings;
    try {
      settings = configured_database(folder);
    } catch (const std::exception&) {
      // The folder is meant to share its numbers: it has none of its own either.
      numbers_source_->setText(QStringLiteral("No numbers: ") + QString::fromUtf8(kNumbersConfigFileName) +
                               QStringLiteral(" cannot be used"));
      throw;
    }
    if (!settings) return;
    // Set before the database object is made, so that the line names the database even if that
    // throws.
    numbers_source_->setText(QStringLiteral("Numbers from ") +
                             QString::fromStdString(database_description(settings->conninfo)));
    NumbersDatabase database(*settings, DatabaseAccess::read);
    numbers_source_->setText(QStringLiteral("Numbers from ") +
                             QString::fromStdString(database.description()));
    const long long next = database.next_free(label_letter_code(letter_code()));
    bool reads = false;
    const long long typed = code->text().toLongLong(&reads);
    // The field moves forward only: with 000053 typed and 105 next, it becomes 000105, while
    // 000200 stays. Text that is not a number is replaced. A next number of kNumbersInAll or more
    // is not written.
    if (next < kNumbersInAll && (!reads || next > typed))
      code->setText(QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0')));
  } catch (const std::exception& error) {
    report_failure(QString::fromUtf8(error.what()));
  }
}

void Labrivo::report_outcome(const QString& message) {
  // A notice of the run (a caption printed smaller) stays in front of it.
  const QString notice = message_->text();
  // "labels not read back (verification is off)" becomes "Labels not read back (verification is
  // off)."; a text starting with a digit just gains the full stop.
  const QString outcome = message.left(1).toUpper() + message.mid(1) + QStringLiteral(".");
  message_->setStyleSheet(QString());
  message_->setText(notice.isEmpty() ? outcome : notice + QStringLiteral(" ") + outcome);
}

void Labrivo::report_failure(const QString& message) {
  message_->setStyleSheet(QStringLiteral("color: #b00020;"));
  message_->setText(message);
  std::cerr << "labrivo: " << message.toStdString() << std::endl;
}

}  // namespace labrivo
