// The Generate button's command: the one place where the window calls the engine.
#include <exception>
#include <iostream>

#include <QCheckBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app/sheet_run.hpp"
#include "app/window/labrivo_window.hpp"
#include "app/window/sheet_printer.hpp"

namespace labrivo {

void Labrivo::generate() {
  if (running_) return;
  message_->clear();
  stop_requested_ = false;
  running_ = true;
  QWidget* focused = focusWidget();  // locking takes the focus away
  lock_form(true);
  // Nothing may escape a Qt slot: it would end the program. A failed run has
  // moved the number field on only past the sheets it saved.
  try {
    SheetRun run(*this);
    if (save_pdf_->isChecked()) run.also_write_pdf(read_calibration());
    struct KeepSheets {  // also those of a run that ended early
      SheetRun& run;
      std::vector<std::filesystem::path>& sheets;
      ~KeepSheets() {
        if (!run.saved_sheets().empty()) sheets = run.saved_sheets();
      }
    } keep{run, last_sheets_};
    run.generate();
  } catch (const std::exception& error) {
    report_failure(QString::fromUtf8(error.what()));
  } catch (...) {
    report_failure(QStringLiteral("The run ended with an unknown error."));
  }
  lock_form(false);
  running_ = false;
  if (focused) focused->setFocus();
  if (stop_requested_) close();
}

void Labrivo::print() {
  if (running_ || last_sheets_.empty()) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Print the last run's sheets"));
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* target) { print_last_run(*target); });
  dialog.exec();
}

bool Labrivo::print_last_run(QPrinter& printer) {
  try {
    print_sheets(printer, last_sheets_, read_calibration());
    return true;
  } catch (const std::exception& error) {
    report_failure(QString::fromUtf8(error.what()));
    return false;
  }
}

void Labrivo::report_failure(const QString& message) {
  message_->setText(message);
  std::cerr << "labrivo: " << message.toStdString() << std::endl;
}

}  // namespace labrivo
