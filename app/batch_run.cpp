#include "app/batch_run.hpp"

#include <exception>
#include <string>

#include "app/console_form.hpp"
#include "app/count_of.hpp"
#include "app/settings.hpp"
#include "app/sheet_run.hpp"

namespace labrivo {

int run_batch(int pages, std::ostream& err, const std::atomic<bool>& stop, bool verify) {
  try {
    ConsoleForm form(initial_settings(getDefaults()), pages, err, stop, verify);
    const std::string start_number = form.number();
    SheetRun run(form);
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
        << verification_summary(run.verification.labels_verified, run.n, verify)
        << "; the next free number is " << form.number() << std::endl;
    return 0;
  } catch (const std::exception& error) {
    err << "labrivo: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace labrivo
