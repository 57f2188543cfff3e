#include "app/console_form.hpp"

#include <QString>

#include "app/field_rules.hpp"
#include "app/label_sheet.hpp"

namespace labrivo {

ConsoleForm::ConsoleForm(const Settings& settings, int pages, std::ostream& progress,
                         const std::atomic<bool>& stop, bool verify)
    : settings_(settings), pages_(pages), progress_(progress), stop_(stop), verify_(verify) {}

void ConsoleForm::set_number(const std::string& number) {
  settings_.number = val1(QString::fromStdString(number)).toStdString();
}

void ConsoleForm::set_page_progress(int percent) {
  if (percent < 100) return;
  ++pages_done_;
  progress_ << "labrivo: page " << pages_done_ << " of " << pages_ << ": " << kLabelsPerSheet << " labels"
            << std::endl;
}

}  // namespace labrivo
