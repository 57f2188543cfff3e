// Labrivo's window: the form of five fields, the count line, the Generate
// button and the two progress bars. It is the form a generation run reads and
// updates; the run itself lives in the engine.
#pragma once

#include <QWidget>

#include "app/form.hpp"
#include "app/settings.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace labrivo {

class RuledField;

class Labrivo : public QWidget, public Form {
  Q_OBJECT

 public:
  // The fields start with the settings' values, shown as they are; the page
  // count starts at 1.
  explicit Labrivo(const Settings& settings, QWidget* parent = nullptr);

  // Form
  std::string top_text() const override;
  std::string bottom_text() const override;
  std::string letter_code() const override;
  std::string number() const override;
  std::string page_count() const override;
  void set_number(const std::string& number) override;
  void set_run_progress(int percent) override;
  void set_page_progress(int percent) override;
  void process_events() override;
  bool stop_requested() const override { return stop_requested_; }
  bool verify_labels() const override;

  // Ticks or clears the "Verify labels" checkbox.
  void set_verify_labels(bool verify);

 public slots:
  // The Generate button: one whole run with the form locked. A failure ends the
  // run and is shown in the message line and on standard error.
  void generate();

 protected:
  // During a run, closing asks the run to stop after the current label; the
  // window closes once it has.
  void closeEvent(QCloseEvent* event) override;

 private:
  void place_widgets();
  void lock_form(bool locked);
  void report_failure(const QString& message);
  void report_outcome(const QString& message);

  RuledField* topText;
  RuledField* bottomText;
  RuledField* tcode;
  RuledField* code;
  RuledField* numToMake;
  QLabel* count_line_;
  QPushButton* generate_button_;
  QCheckBox* verify_;
  QProgressBar* p;
  QProgressBar* progressbar;
  QLabel* message_;
  bool running_ = false;
  bool stop_requested_ = false;
};

}  // namespace labrivo
