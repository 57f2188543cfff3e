/*
 * Builds the form, keeps its preview, count line and button states in step with the fields, and
 * answers the engine's calls on the Form interface. Field changes take two paths: the letter code
 * is checked at once, while the preview is redrawn through a timer. The flag running_ ties the
 * parts together: while it is set, check_letter_code leaves the buttons alone and closeEvent turns
 * a close into a request to stop. The run itself is started elsewhere in the class, which calls
 * lock_form before and after it.
 */
#include "app/window/labrivo_window.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

#include "app/field_rules.hpp"
#include "app/label_sheet.hpp"
#include "app/page_preview.hpp"
#include "app/settings.hpp"
#include "app/window/layout_choice.hpp"
#include "app/window/ruled_field.hpp"
#include "core/shown_text.hpp"

namespace labrivo {
namespace {

QString from_utf8(const std::string& text) { return QString::fromStdString(text); }

QProgressBar* new_progress_bar(const char* name, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setOrientation(Qt::Horizontal);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setMinimumWidth(100);
  return bar;
}

constexpr int kPreviewWidth = 520, kPreviewHeight = 400;

QLabel* new_caption(const char* text, QWidget* parent) {
  auto* caption = new QLabel(QString::fromLatin1(text), parent);
  caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return caption;
}

}  // namespace

// Widgets are made first, then connected, then placed, because place_widgets needs them all to
// exist. Each gets the window as its parent, so Qt deletes it along with the window.
Labrivo::Labrivo(const Settings& settings, QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Labrivo"));

  topText = new RuledField(val2, from_utf8(settings.top_text), this);
  bottomText = new RuledField(val3, from_utf8(settings.bottom_text), this);
  tcode = new RuledField(val0, from_utf8(settings.letter_code), this);
  code = new RuledField(val1, from_utf8(settings.number), this);
  numToMake = new RuledField(val4, QStringLiteral("1"), this);
  topText->setObjectName(QStringLiteral("topText"));
  bottomText->setObjectName(QStringLiteral("bottomText"));
  tcode->setObjectName(QStringLiteral("tcode"));
  code->setObjectName(QStringLiteral("code"));
  numToMake->setObjectName(QStringLiteral("numToMake"));

  count_line_ = new QLabel(from_utf8(initial_count_line()), this);
  count_line_->setObjectName(QStringLiteral("countLine"));
  count_line_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // numbers_per_page_ is read when the signal arrives, not when the connection is made, so the
  // count follows a layout chosen later.
  connect(numToMake, &RuledField::written, this, [this](const QString& pages) {
    count_line_->setText(from_utf8(count_line(pages.toStdString(), numbers_per_page_)));
    // Show the new count at once; user input waits for the key handler to end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });

  generate_button_ = new QPushButton(QStringLiteral("Generate"), this);
  generate_button_->setObjectName(QStringLiteral("generate"));
  connect(generate_button_, &QPushButton::clicked, this, &Labrivo::generate);

  // On by default: a sheet is saved only when every label on it reads back.
  verify_ = new QCheckBox(QStringLiteral("Verify labels"), this);
  verify_->setObjectName(QStringLiteral("verify"));
  verify_->setChecked(true);
  verify_->setToolTip(
      QStringLiteral("Read every label back with a barcode decoder before its page is saved."));

  p = new_progress_bar("p", this);
  progressbar = new_progress_bar("progressbar", this);

  // A sheet whose first cells were used: the run's first label goes into this cell.
  start_slot_ = new QSpinBox(this);
  start_slot_->setObjectName(QStringLiteral("startSlot"));
  start_slot_->setRange(1, kLabelsPerSheet);
  start_slot_->setValue(1);
  start_slot_->setToolTip(
      QStringLiteral("The cell of the first sheet where the first label goes, counted row "
                     "by row from the top left; the cells before it stay empty."));
  reprint_button_ = new QPushButton(QStringLiteral("Reprint…"), this);
  reprint_button_->setObjectName(QStringLiteral("reprint"));
  connect(reprint_button_, &QPushButton::clicked, this, &Labrivo::reprint);

  // Failures of a run, in a line of their own under the bars.
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setWordWrap(true);
  message_->setStyleSheet(QStringLiteral("color: #b00020;"));
  // The window is fixed to the size of its content, so a long message would widen it; with the
  // width hint ignored, the text wraps within the width the other widgets give. The numbers source
  // line gets the same policy, but does not wrap.
  message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // Where the numbers come from: the folder, or the shared numbers database.
  numbers_source_ = new QLabel(this);
  numbers_source_->setObjectName(QStringLiteral("numbersSource"));
  numbers_source_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // Printing at true size: the run's PDF, and printing the last run's sheets.
  save_pdf_ = new QCheckBox(QStringLiteral("Also save a true-size PDF"), this);
  save_pdf_->setObjectName(QStringLiteral("savePdf"));
  print_button_ = new QPushButton(QStringLiteral("Print…"), this);
  print_button_->setObjectName(QStringLiteral("print"));
  print_button_->setEnabled(false);  // until a run has saved sheets
  connect(print_button_, &QPushButton::clicked, this, &Labrivo::print);

  // Which stock to print on, and the first page as it will come out.
  layout_ = new LayoutChoice(this);
  layout_->setToolTip(QStringLiteral("The label stock: sheets, label sheets or a thermal roll."));
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("preview"));
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
  preview_->setStyleSheet(QStringLiteral("background: #e8e8e8;"));
  preview_timer_ = new QTimer(this);
  // Starting a running timer sets it back to its full interval. Four changes 50 ms apart therefore
  // lead to one redraw, 200 ms after the last of them.
  preview_timer_->setSingleShot(true);
  preview_timer_->setInterval(200);
  connect(preview_timer_, &QTimer::timeout, this, &Labrivo::update_preview);
  // The page count is left out, since the preview shows just the first page.
  for (RuledField* field : {topText, bottomText, tcode, code})
    connect(field, &RuledField::written, this, &Labrivo::schedule_preview);
  connect(start_slot_, &QSpinBox::valueChanged, this, &Labrivo::schedule_preview);
  connect(layout_, &LayoutChoice::layout_changed, this, &Labrivo::schedule_preview);

  // A lambda, because the signal's text must not be taken for the `fault` argument; the check
  // reads the field itself.
  connect(tcode, &RuledField::written, this, [this] { check_letter_code(); });

  place_widgets();
  // The settings' fault is handed on for its wording. check_letter_code judges the field's own
  // text and uses the fault only if that text is no letter code.
  if (const auto fault = letter_code_fault(settings))
    check_letter_code(*fault + " Correct it in the field; Generate then saves it to conf.ini.");
  else
    check_letter_code();
  // Drawn directly, so the window does not open with an empty preview while the timer waits.
  update_preview();
}

bool Labrivo::letter_code_valid() const { return is_letter_code(letter_code()); }

// Brings the message line, the field's marking and the two run buttons into line with the field's
// present text. letter_code_fault_ remembers the sentence shown, so the next check can tell its
// own message from one that a run has put there since. An empty sentence means that the field is
// not marked.
void Labrivo::check_letter_code(const std::optional<std::string>& fault) {
  const bool valid = letter_code_valid();
  // Only the fault this check showed is taken back: a run's message stays.
  if (!letter_code_fault_.isEmpty() && message_->text() == letter_code_fault_) message_->clear();
  letter_code_fault_.clear();
  if (!valid) {
    letter_code_fault_ = from_utf8(fault.value_or("The letter code must be " + letter_code_rule() +
                                                  ", not \"" + zebrant::shown_text(letter_code()) + "\"."));
    message_->setText(letter_code_fault_);
  }
  tcode->setProperty("problem", !valid);
  tcode->setToolTip(letter_code_fault_);
  tcode->setStyleSheet(
      valid ? QString() : QStringLiteral("QLineEdit { background: #fde7ea; border: 1px solid #b00020; }"));
  // During a run the buttons stay as lock_form set them; when it unlocks the form, it tests the
  // letter code again, so a change made meanwhile is not lost.
  if (!running_) {
    generate_button_->setEnabled(valid);
    reprint_button_->setEnabled(valid);
  }
}

void Labrivo::schedule_preview() { preview_timer_->start(); }

// Goes from the chosen layout through the start cell's limit and the count line to the page image,
// which is scaled to fit the label with its proportions kept. An exception on the way puts its
// text in place of the picture, and the next successful drawing replaces that text.
void Labrivo::update_preview() {
  try {
    const LabelLayout layout = layout_->chosen();
    // Must come before start_slot() is read below, because lowering the maximum also lowers a
    // value above it: cell 30 becomes 24 on a page of 24 cells. That change schedules one more
    // preview, which finds nothing left to lower.
    start_slot_->setMaximum(layout.cells_per_page());
    // The count line counts the chosen layout's numbers once it is not the 52-up sheet's.
    if (const int per_page = layout.cells_per_page() / layout.copies; per_page != numbers_per_page_) {
      numbers_per_page_ = per_page;
      count_line_->setText(from_utf8(count_line(page_count(), per_page)));
    }
    const Settings values{top_text(), bottom_text(), letter_code(), number()};
    const zebrant::Image page = preview_page(layout, values, start_slot());
    // QImage refers to the page's pixels without copying them, so `page` has to outlive `image`.
    // The row length is passed because Qt otherwise expects rows padded to a multiple of 4 bytes:
    // 101 RGB pixels take 303 bytes here, not 304. An image without 4 channels is read as RGB, so
    // it must have 3.
    const QImage image(page.data().data(), page.width(), page.height(), page.width() * page.channels(),
                       page.channels() == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    preview_->setPixmap(QPixmap::fromImage(
        image.scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    preview_->setToolTip(QStringLiteral("The first page of the layout %1, as it will be printed.")
                             .arg(QString::fromStdString(layout.name)));
  } catch (const std::exception& error) {
    preview_->setPixmap(QPixmap());
    preview_->setText(QStringLiteral("No preview: ") + QString::fromUtf8(error.what()));
    preview_->setWordWrap(true);
  }
}

// The grid has six columns, 0 to 5, set by the two header fields that span 1 to 5. Cells are given
// by row and column, so the order of the calls does not decide the places.
void Labrivo::place_widgets() {
  auto* grid = new QGridLayout(this);
  // The window takes the size of its content and the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  grid->addWidget(new_caption("Top Line 1:", this), 0, 0, Qt::AlignLeft);
  grid->addWidget(topText, 0, 1, 1, 5);
  grid->addWidget(new_caption("Top Line 2:", this), 1, 0, Qt::AlignLeft);
  grid->addWidget(bottomText, 1, 1, 1, 5);
  grid->addWidget(new_caption("Herbarium Code: ", this), 2, 0, Qt::AlignLeft);
  grid->addWidget(tcode, 2, 1, Qt::AlignLeft);
  grid->addWidget(code, 2, 2, Qt::AlignLeft);
  grid->addWidget(count_line_, 3, 3, 1, 2, Qt::AlignRight);
  grid->addWidget(new QLabel(QStringLiteral("Number of Pages: "), this), 2, 3, Qt::AlignLeft);
  grid->addWidget(numToMake, 2, 4, Qt::AlignLeft);
  grid->addWidget(generate_button_, 3, 2, Qt::AlignCenter);
  grid->addWidget(verify_, 3, 0, 1, 2, Qt::AlignLeft);
  // A column span of -1 reaches to the last column; the second bar stops one column short of it.
  grid->addWidget(p, 4, 0, 1, -1);
  grid->addWidget(progressbar, 5, 0, 1, 5);
  // Below the form and its bars, so that the five fields keep their places.
  grid->addWidget(new_caption("First cell:", this), 6, 0, Qt::AlignLeft);
  grid->addWidget(start_slot_, 6, 1, Qt::AlignLeft);
  grid->addWidget(reprint_button_, 6, 2, Qt::AlignCenter);
  grid->addWidget(save_pdf_, 7, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(print_button_, 7, 2, Qt::AlignCenter);
  grid->addWidget(numbers_source_, 8, 0, 1, -1);
  grid->addWidget(message_, 9, 0, 1, -1);
  grid->addWidget(new_caption("Layout:", this), 10, 0, Qt::AlignLeft);
  grid->addWidget(layout_, 10, 1, 1, 2, Qt::AlignLeft);
  grid->addWidget(preview_, 11, 0, 1, -1, Qt::AlignCenter);
}

std::string Labrivo::top_text() const { return topText->text().toStdString(); }
std::string Labrivo::bottom_text() const { return bottomText->text().toStdString(); }
std::string Labrivo::letter_code() const { return tcode->text().toStdString(); }
std::string Labrivo::number() const { return code->text().toStdString(); }
std::string Labrivo::page_count() const { return numToMake->text().toStdString(); }

bool Labrivo::verify_labels() const { return verify_->isChecked(); }
void Labrivo::set_verify_labels(bool verify) { verify_->setChecked(verify); }
int Labrivo::start_slot() const { return start_slot_->value(); }

void Labrivo::set_number(const std::string& number) { code->setText(from_utf8(number)); }
void Labrivo::set_run_progress(int percent) { p->setValue(percent); }
void Labrivo::set_page_progress(int percent) { progressbar->setValue(percent); }
// User input is let through here, unlike in the count line's handler. This is how a click on the
// window's close button reaches closeEvent during a run, and why run_locked and print test
// running_ first.
void Labrivo::process_events() { QCoreApplication::processEvents(); }

void Labrivo::notice(const std::string& message) { message_->setText(from_utf8(message)); }

// Unlocking is more than the reverse of locking: the first loop switches all inputs on, and the
// second then takes the two run buttons back if the letter code is not valid, so the loops must
// keep this order. Print depends on whether there are sheets to print, so last_sheets_ must be up
// to date before the call.
void Labrivo::lock_form(bool locked) {
  for (QWidget* input :
       std::initializer_list<QWidget*>{topText, bottomText, tcode, code, numToMake, generate_button_,
                                       start_slot_, reprint_button_, save_pdf_, verify_, layout_})
    input->setEnabled(!locked);
  for (QWidget* run_button : std::initializer_list<QWidget*>{generate_button_, reprint_button_})
    run_button->setEnabled(!locked && letter_code_valid());
  print_button_->setEnabled(!locked && !last_sheets_.empty());
}

// Ignoring the event keeps the window, and the objects the run works on, alive. The run learns of
// the wish through stop_requested(), and run_locked calls close() again after clearing running_,
// which then takes the first branch.
void Labrivo::closeEvent(QCloseEvent* event) {
  if (!running_) {
    event->accept();
    return;
  }
  stop_requested_ = true;
  message_->setText(QStringLiteral("Stopping after the current label; the page in progress is not saved."));
  event->ignore();
}

}  // namespace labrivo
