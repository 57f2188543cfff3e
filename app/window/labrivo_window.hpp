// Labrivo's window: the form of five fields, the count line, the Generate
// button and the two progress bars. It is the form a generation run reads and
// updates; the run itself lives in the engine.
#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

#include "app/form.hpp"
#include "app/label_layout.hpp"
#include "app/settings.hpp"

#include <functional>

class QCheckBox;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace labrivo {

class LayoutChoice;
class RuledField;
class SheetRun;

class Labrivo : public QWidget, public Form {
  Q_OBJECT

 public:
  // The fields start with the settings' values, shown as they are; the page
  // count starts at 1. A letter code that is not one (letter_code_fault) is
  // marked, its fault shown in the message line, and Generate and Reprint stay
  // off until the field holds one; a run then saves it to conf.ini.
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
  // The "First cell" box under the progress bars.
  int start_slot() const override;
  // Asks in a dialog: start at the next free number (the default), make the
  // typed labels as a recorded reprint (when they were all issued), or cancel.
  StartChoice choose_start(const StartConflict& question) override;
  // Shown in the message line.
  void notice(const std::string& message) override;

  bool verify_labels() const override;

  // Ticks or clears the "Verify labels" checkbox.
  void set_verify_labels(bool verify);

  // Shows where the label numbers of `folder` come from ("this folder", or
  // "database herbarium on db.example.org") and, from a database, puts its
  // next free number in the number field when that is higher. A database
  // that cannot be used is named in the message line.
  void take_numbers_source(const std::filesystem::path& folder = ".");

 public slots:
  // The Generate button: one whole run with the form locked. A failure ends the
  // run and is shown in the message line and on standard error.
  void generate();
  // The "Reprint…" button: asks for the labels, FIRST-LAST, and makes them again
  // with the form's header lines and letter code, recorded as a reprint.
  void reprint();
  // The Print… button: the print dialog with a preview of the last run's sheets.
  void print();

 public:
  // Prints the last run's sheets on `printer` at true size, with the
  // calibration in "labrivo-print.ini"; false (and the reason in the message
  // line) when that fails.
  bool print_last_run(QPrinter& printer);

 protected:
  // During a run, closing asks the run to stop after the current label; the
  // window closes once it has.
  void closeEvent(QCloseEvent* event) override;

 private:
  void place_widgets();
  void lock_form(bool locked);
  // Marks the letter code field, and turns Generate and Reprint off, while it
  // holds no letter code; `fault` says why (else a sentence of the rule).
  void check_letter_code(const std::optional<std::string>& fault = std::nullopt);
  bool letter_code_valid() const;
  void report_failure(const QString& message);
  // Runs `work` with the form locked; a failure is shown, never thrown. After a
  // complete run the start cell goes back to 1.
  void run_locked(const std::function<bool(SheetRun&)>& work);
  // The run's closing line (how many labels were verified), in the message line.
  void report_outcome(const QString& message);
  // The preview follows the fields a moment after the last change.
  void schedule_preview();
  // Draws the first page of the chosen layout from the fields as they are now.
  void update_preview();

 public:
  // The layout list under the form.
  LayoutChoice* layout_choice() const { return layout_; }

 private:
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
  QSpinBox* start_slot_;
  QPushButton* reprint_button_;
  QLabel* message_;
  QLabel* numbers_source_;
  QCheckBox* save_pdf_;
  QPushButton* print_button_;
  LayoutChoice* layout_;
  QLabel* preview_;
  QTimer* preview_timer_;
  int numbers_per_page_ = 52;  // of the chosen layout
  std::vector<std::filesystem::path> last_sheets_;
  std::optional<LabelLayout> last_layout_;  // the layout of last_sheets_
  QString letter_code_fault_;               // shown in the message line while the code is marked
  bool running_ = false;
  bool stop_requested_ = false;
};

}  // namespace labrivo
