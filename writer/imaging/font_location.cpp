#include "writer/imaging/font_location.hpp"

#include <system_error>

#include "writer/font_file.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant {

namespace fs = std::filesystem;

std::vector<fs::path> font_folder_candidates() {
  std::vector<fs::path> folders;
  std::error_code error;
  // Linux names the running program here; elsewhere the lookup simply skips it.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error && program.is_absolute()) {
    folders.push_back((program.parent_path() / build_config::font_dir_from_program_dir).lexically_normal());
  }
  folders.emplace_back(fs::path(build_config::build_font_dir).lexically_normal());
  folders.emplace_back(fs::path(build_config::install_font_dir).lexically_normal());
  folders.emplace_back(fs::path(build_config::system_font_dir).lexically_normal());
  return folders;
}

fs::path first_folder_holding(const std::vector<fs::path>& candidates, std::string_view file_name) {
  for (const fs::path& folder : candidates) {
    std::error_code error;
    if (fs::is_regular_file(folder / file_name, error)) return folder;
  }
  return candidates.empty() ? fs::path() : candidates.back();
}

const std::string& PATH() {
  static const std::string path = first_folder_holding(font_folder_candidates(), kFontFileName).string();
  return path;
}

std::string FONT() {
  // Fixed with PATH; every raster writer starts with it, so it is joined once.
  static const std::string font = (fs::path(PATH()) / kFontFileName).string();
  return font;
}

}  // namespace zebrant
