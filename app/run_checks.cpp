/*
 * Independent checks to call before a run writes anything. Three of them throw RunRefused, while
 * the one for existing files returns its text and leaves the refusal to the caller. Checking the
 * folder briefly creates a file in it and removes it again.
 */
#include "app/run_checks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/count_of.hpp"
#include "app/label_number.hpp"
#include "app/run_refused.hpp"
#include "app/settings.hpp"
#include "app/whole_number.hpp"
#include "core/shown_text.hpp"

namespace labrivo {

void refuse_path_in_letter_code(std::string_view letter_code) {
  // The explicit length 3 keeps the NUL in the set; without it the view would end there and a NUL
  // in the letter code would go unnoticed.
  if (letter_code.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos) return;
  throw RunRefused("The letter code \"" + zebrant::shown_text(letter_code) +
                   "\" holds a path separator, so its sheets would be written outside the working "
                   "folder. Correct the letter code; nothing was made.");
}

void refuse_numbers_past_last(std::string_view number_text, long long offset, long long labels,
                              long long labels_per_page) {
  const long long first = read_whole_number(number_text, "Label number", kNumbersInAll) + offset;
  // Counts `first` itself as still free: starting at 999990 with offset 5, the numbers 999995 to
  // 999999 are left, so 5. The floor of 0 covers an offset that already leads past the end.
  const long long left = first >= kNumbersInAll ? 0 : kNumbersInAll - first;
  if (labels <= left) return;
  // Whole pages are worded as pages: at 24 per page, 48 labels become "2 pages of 24 labels", but
  // 50 stay "50 labels".
  const long long pages = labels / labels_per_page;
  const std::string wanted =
      pages * labels_per_page == labels
          ? count_of(pages, "page", "pages") + " of " + std::to_string(labels_per_page) + " labels"
          : count_of(labels, "label", "labels");
  std::string message;
  if (left == 0) {
    message = "No label numbers are left: the last one is 999999, too few for " + wanted + ".";
  } else {
    message = "Only " + count_of(left, "label number is", "label numbers are") + " left (" +
              increment_code(number_text, offset) + " to 999999), too few for " + wanted;
    // Rounds down: 50 numbers left at 24 per page allow 2 pages. Below one page the hint is
    // dropped.
    const long long pages_that_fit = left / labels_per_page;
    message +=
        pages_that_fit > 0 ? "; at most " + count_of(pages_that_fit, "page", "pages") + " can be made." : ".";
  }
  throw RunRefused(message + " Numbers are never printed twice, so nothing was made.");
}

void refuse_unwritable(const std::filesystem::path& folder) {
  // Only making a file shows that one can be made (permissions, a read-only
  // mount, access lists): a scratch file, removed at once.
  std::string probe = (folder / ".labrivo-write-check-XXXXXX").string();
  // Replaces the X's in probe with the name it really made, which the unlink below depends on.
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because building the message may overwrite errno.
    const int error = errno;
    throw RunRefused("Cannot make a file in the folder '" + folder.string() + "': " + std::strerror(error) +
                     ". A run saves its sheets there" + kNothingMade);
  }
  ::close(fd);
  ::unlink(probe.c_str());
}

std::optional<std::string> existing_file_refusal(const std::filesystem::path& folder,
                                                 const std::string& name) {
  std::error_code error;
  const std::filesystem::path path = folder / name;
  // A link counts, also one that leads nowhere: writing would follow or replace it.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;
  return "The file '" + zebrant::shown_text(path.string()) +
         "' is already in the folder, and a run never replaces a sheet, PDF or ZPL file: its numbers were "
         "issued before. Move it away and try again";
}

}  // namespace labrivo
