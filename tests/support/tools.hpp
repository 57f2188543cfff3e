// Test helpers: temporary folders, files, and running independent tools
// (zbarimg, xmllint, ImageMagick) as subprocesses.
#pragma once

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"

namespace zebrant::testing {

// A test's own folder in the system's temporary folder.
class TempDir : public ScratchFolder {
 public:
  TempDir() : ScratchFolder("zebrant-test") {}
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

// The names of the entries in `folder`, sorted.
std::set<std::string> file_names_in(const std::filesystem::path& folder);

// Data of every symbol zbarimg finds in `image_path`, one entry a symbol.
// `extra` holds further zbarimg options (for example "-Si25.min-length=2").
std::vector<std::string> zbar_decode(const std::string& image_path,
                                     const std::vector<std::string>& extra = {});

// The symbols zbarimg finds in each of `image_paths`, in one zbarimg run: entry
// k holds the data of every symbol found in image k (empty when none).
std::vector<std::vector<std::string>> zbar_decode_each(const std::vector<std::string>& image_paths,
                                                       const std::vector<std::string>& extra = {});

// What dmtxread (libdmtx's reader, independent of this project) reads in
// the first Data Matrix of `image_path`; "dmtxread: " and its complaint when
// it finds none.
std::string dmtx_decode(const std::string& image_path);

// Cuts the image, from column `first_column` and row `first_row` on, into tiles
// of `tile_width` by `tile_height` pixels with ImageMagick (the last row and
// column may be smaller), each scaled by `scale_percent`, and returns their file
// names in `out_folder`, row by row from the top left.
std::vector<std::string> image_tiles(const std::string& image_path, int first_column, int first_row,
                                     int tile_width, int tile_height, const std::string& out_folder,
                                     int scale_percent = 100);

// A symbol that zbarimg found: its symbology as zbar names it ("EAN-13",
// "CODE-128", "I2/5", ...) and its data.
struct DecodedSymbol {
  std::string type;
  std::string data;
  friend bool operator==(const DecodedSymbol&, const DecodedSymbol&) = default;
  // How test failures show it.
  friend void PrintTo(const DecodedSymbol& symbol, std::ostream* out) {
    *out << symbol.type << ":" << symbol.data;
  }
};

// Every symbol zbarimg finds in `image_path`, with its symbology.
std::vector<DecodedSymbol> zbar_symbols(const std::string& image_path,
                                        const std::vector<std::string>& extra = {});

// Renders an SVG document to PNG with rsvg-convert (300 dpi, white background)
// and returns every symbol zbarimg finds in it. Throws when rsvg-convert fails.
std::vector<DecodedSymbol> zbar_symbols_in_svg(const std::string& svg_document,
                                               const std::vector<std::string>& extra = {});

// Renders an SVG file to PNG with rsvg-convert on a white background at `dpi`.
// Throws std::runtime_error with rsvg-convert's complaint when it fails.
void svg_to_png(const std::string& svg_path, const std::string& png_path, int dpi = 300);

// Whether xmllint finds `document` well-formed; `error` receives its complaint.
bool xml_well_formed(const std::string& document, std::string* error = nullptr);

// The content of an SVG document's one "text" element, or "" when it has none.
std::string printed_text(const std::string& svg);

// What ImageMagick's identify reports for `image_path` under the format string
// (default: format name, width and height, e.g. "PNG 397 280"); empty when it
// cannot open the file.
std::string identify(const std::string& image_path, const std::string& format = "%m %w %h");

// The horizontal resolution of `image_path` in dots per inch as identify
// reports it, e.g. "300"; "72" for formats that keep none.
std::string identify_dpi(const std::string& image_path);

}  // namespace zebrant::testing
