// Test helpers: temporary folders, files, and running independent tools
// (zbarimg, xmllint, ImageMagick) as subprocesses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zebrant::testing {

// A fresh folder that is removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs the current working directory change for the life of the object.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& folder);
  ~ScopedWorkingDirectory();

 private:
  std::filesystem::path previous_;
};

struct CommandResult {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `arguments` (no shell) with optional standard input; waits for it.
CommandResult run_command(const std::vector<std::string>& arguments, const std::string& input = "");

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// Data of every symbol zbarimg finds in `image_path`, one entry a symbol.
// `extra` holds further zbarimg options (for example "-Si25.min-length=2").
std::vector<std::string> zbar_decode(const std::string& image_path, const std::vector<std::string>& extra = {});

// Renders an SVG file to PNG with rsvg-convert on a white background at `dpi`.
// Throws std::runtime_error with rsvg-convert's complaint when it fails.
void svg_to_png(const std::string& svg_path, const std::string& png_path, int dpi = 300);

// Whether xmllint finds `document` well-formed; `error` receives its complaint.
bool xml_well_formed(const std::string& document, std::string* error = nullptr);

// What ImageMagick's identify reports for `image_path` under the format string
// (default: format name, width and height, e.g. "PNG 397 280"); empty when it
// cannot open the file.
std::string identify(const std::string& image_path, const std::string& format = "%m %w %h");

}  // namespace zebrant::testing
