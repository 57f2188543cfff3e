#include "app/batch_run.hpp"

#include <exception>

#include "app/console_form.hpp"
#include "app/settings.hpp"
#include "app/sheet_run.hpp"

namespace labrivo {

int run_batch(int pages, std::ostream& err, const std::atomic<bool>& stop) {
  try {
    ConsoleForm form(initial_settings(getDefaults()), pages, err, stop);
    if (!SheetRun(form).generate()) {
      err << "labrivo: stopped; the page in progress was not saved and " << kSettingsFileName
          << " was not changed" << std::endl;
      return 1;
    }
    err << "labrivo: " << pages << (pages == 1 ? " page" : " pages") << " made; the next free number is "
        << form.number() << std::endl;
    return 0;
  } catch (const std::exception& error) {
    err << "labrivo: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace labrivo
