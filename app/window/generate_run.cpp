// The Generate button's command: the one place where the window calls the engine.
#include <exception>
#include <iostream>

#include <QLabel>

#include "app/sheet_run.hpp"
#include "app/window/labrivo_window.hpp"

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
    if (run.generate()) {
      report_outcome(QString::fromStdString(
          verification_summary(run.verification.labels_verified, run.n, verify_labels())));
    }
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

void Labrivo::report_outcome(const QString& message) {
  message_->setStyleSheet(QString());
  message_->setText(message.left(1).toUpper() + message.mid(1) + QStringLiteral("."));
}

void Labrivo::report_failure(const QString& message) {
  message_->setStyleSheet(QStringLiteral("color: #b00020;"));
  message_->setText(message);
  std::cerr << "labrivo: " << message.toStdString() << std::endl;
}

}  // namespace labrivo
