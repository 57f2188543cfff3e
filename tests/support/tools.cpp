/*
 * Runs external programs and turns their output into values that tests can compare. run_command
 * starts a program without a shell, feeds its standard input and collects both outputs with the
 * exit code; the decoding, conversion and inspection helpers build on it. SVG input is first
 * rasterised by svg_to_png and then goes the same way as any other image. Some helpers throw when
 * their tool fails, while others return an empty string or the error text, so a caller must know
 * which kind it uses.
 */
#include "support/tools.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zebrant::testing {

namespace fs = std::filesystem;

// The old folder is recorded in the initialiser, before the body changes it. The working directory
// belongs to the whole process, so other threads see the change too.
ScopedWorkingDirectory::ScopedWorkingDirectory(const fs::path& folder) : previous_(fs::current_path()) {
  fs::current_path(folder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  // The overload with an error code does not throw on a file system error, which matters in a
  // destructor.
  fs::current_path(previous_, ignored);
}

// The arguments reach execvp as they are, so spaces and quotes need no escaping. A program that
// cannot be started shows up as exit code 127, not as an exception.
CommandResult run_command(const std::vector<std::string>& arguments, const std::string& input) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe(in_pipe) || ::pipe(out_pipe) || ::pipe(err_pipe)) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // After dup2 the child needs none of the original descriptors. Were it to keep the write end
    // of its own input pipe, it would never see the end of its input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Feed the input and drain both outputs together so that no pipe fills up.
  std::size_t written = 0;
  // Without input the child gets end of file at once, so a program that reads standard input does
  // not wait.
  if (input.empty()) ::close(in_pipe[1]);
  CommandResult result;
  // poll ignores entries with a negative descriptor. Setting fd to -1 therefore retires a pipe
  // without moving the others: 0 is output, 1 is errors, 2 is input.
  pollfd fds[3] = {
      {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {input.empty() ? -1 : in_pipe[1], POLLOUT, 0}};
  int open_outputs = 2;
  char buffer[65536];
  while (open_outputs > 0) {
    if (::poll(fds, 3, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP can come without POLLIN once the child has closed its end; the read then returns 0
      // and the pipe is retired.
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          ::close(fds[i].fd);
          fds[i].fd = -1;
          --open_outputs;
        } else {
          (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
        }
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(fds[2].fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Closing after the last byte is what tells the child that its input has ended.
      if (n <= 0 || written == input.size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  // Reached with the pipe still open when the child closed both outputs before taking all its
  // input.
  if (fds[2].fd >= 0) ::close(fds[2].fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal is mapped as shells do it: signal 9 gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Takes direct entries only, subfolders included, by bare name. The set makes the result
// independent of the order in which the directory lists them.
std::set<std::string> file_names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // For an empty file this insertion sets the fail bit of content, but str() still returns an
  // empty string.
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  // This one check also covers a file that could not be opened, because the stream stays in its
  // failed state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

// The non-empty lines zbarimg prints for `image_path`: the bare data of each
// symbol with `raw`, else "TYPE:data".
std::vector<std::string> zbarimg_lines(const std::string& image_path, const std::vector<std::string>& extra,
                                       bool raw) {
  std::vector<std::string> arguments = {"zbarimg", "--nodbus"};
  if (raw) arguments.push_back("--raw");
  arguments.push_back("-q");
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back(image_path);
  const CommandResult result = run_command(arguments);
  std::vector<std::string> found;
  std::istringstream lines(result.out);
  // The exit code is not consulted: an image without symbols simply gives an empty list.
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) found.push_back(line);
  }
  return found;
}

// The bytes of base64 text; characters outside the alphabet (line breaks) are skipped.
std::string base64_decode(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  // Each character adds six bits, and a byte leaves as soon as eight are waiting. "QUI=" has the
  // values 16, 20 and 8: the second character completes 0x41, the third 0x42, and the padding is
  // skipped, so the result is "AB". Leftover bits at the end are dropped.
  for (const char c : text) {
    const std::size_t value = alphabet.find(c);
    if (c == '\0' || value == std::string::npos) continue;
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return bytes;
}

}  // namespace

std::vector<std::string> zbar_decode(const std::string& image_path, const std::vector<std::string>& extra) {
  return zbarimg_lines(image_path, extra, true);
}

std::string dmtx_decode(const std::string& image_path) {
  const CommandResult result = run_command({"dmtxread", "-N1", image_path});
  // The failure text takes the place of the data, so a comparison that fails shows the reason.
  return result.exit_code == 0 ? result.out : "dmtxread: " + result.err;
}

// Decodes all images in a single zbarimg run. Entry k of the result belongs to image_paths[k], and
// an image whose source element holds no data gets an empty entry.
std::vector<std::vector<std::string>> zbar_decode_each(const std::vector<std::string>& image_paths,
                                                       const std::vector<std::string>& extra) {
  std::vector<std::string> arguments = {"zbarimg", "--nodbus", "--xml", "-q"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.insert(arguments.end(), image_paths.begin(), image_paths.end());
  const std::string xml = run_command(arguments).out;
  // zbarimg reports one <source href='...'> element per file, in the order given.
  std::vector<std::vector<std::string>> found;
  // base64_tag begins with data_tag, so one search finds both kinds of element and the longer tag
  // then tells them apart.
  const std::string data_tag = "<data", base64_tag = "<data format='base64'";
  const std::string cdata_open = "<![CDATA[", data_close = "]]></data>";
  for (std::size_t source = xml.find("<source "); source != std::string::npos;) {
    const std::size_t next = xml.find("<source ", source + 1);
    const std::string block =
        xml.substr(source, next == std::string::npos ? std::string::npos : next - source);
    // The size test comes first because it guards the index into image_paths. Matching the path
    // keeps symbols from being credited to the wrong image.
    if (found.size() >= image_paths.size() ||
        block.find("href='" + image_paths[found.size()] + "'") == std::string::npos) {
      throw std::runtime_error("zbarimg reported files in an unexpected order:\n" + xml);
    }
    std::vector<std::string>& symbols = found.emplace_back();
    for (std::size_t at = block.find(data_tag); at != std::string::npos; at = block.find(data_tag, at + 1)) {
      const std::size_t begin = block.find(cdata_open, at) + cdata_open.size();
      const std::string data = block.substr(begin, block.find(data_close, begin) - begin);
      // Data with control characters comes base64-encoded.
      const bool base64 = block.compare(at, base64_tag.size(), base64_tag) == 0;
      symbols.push_back(base64 ? base64_decode(data) : data);
    }
    source = next;
  }
  if (found.size() != image_paths.size()) throw std::runtime_error("zbarimg skipped files:\n" + xml);
  return found;
}

// Cuts the image into a grid: -chop removes first_column columns from the left and first_row rows
// from the top, and -crop without an offset then splits the rest into tiles. Files named "tile-"
// that are already in out_folder would be returned as well, so give each call a fresh folder.
std::vector<std::string> image_tiles(const std::string& image_path, int first_column, int first_row,
                                     int tile_width, int tile_height, const std::string& out_folder,
                                     int scale_percent) {
  fs::create_directories(out_folder);
  const std::string pattern = (fs::path(out_folder) / "tile-%04d.png").string();
  const CommandResult result =
      run_command({"convert", image_path, "-gravity", "NorthWest", "-chop",
                   std::to_string(first_column) + "x" + std::to_string(first_row), "+gravity", "-crop",
                   std::to_string(tile_width) + "x" + std::to_string(tile_height), "+repage", "-scale",
                   std::to_string(scale_percent) + "%", pattern});
  if (result.exit_code != 0) throw std::runtime_error("convert failed: " + result.err);
  std::vector<std::string> tiles;
  for (const auto& entry : fs::directory_iterator(out_folder)) {
    if (entry.path().filename().string().rfind("tile-", 0) == 0) tiles.push_back(entry.path().string());
  }
  std::sort(tiles.begin(), tiles.end());  // zero-padded numbers sort in tile order
  return tiles;
}

std::vector<DecodedSymbol> zbar_symbols(const std::string& image_path,
                                        const std::vector<std::string>& extra) {
  std::vector<DecodedSymbol> symbols;
  for (const std::string& line : zbarimg_lines(image_path, extra, false)) {
    // Only the first colon separates type from data, so "CODE-128:a:b" gives the type "CODE-128"
    // and the data "a:b". Lines without a colon are dropped.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) symbols.push_back({line.substr(0, colon), line.substr(colon + 1)});
  }
  return symbols;
}

void svg_to_png(const std::string& svg_path, const std::string& png_path, int dpi) {
  const std::string resolution = std::to_string(dpi);
  // -d and -p set the horizontal and vertical resolution alike, which keeps modules in proportion.
  // The white background fills what the SVG leaves transparent.
  const CommandResult result = run_command(
      {"rsvg-convert", "-d", resolution, "-p", resolution, "-b", "white", "-o", png_path, svg_path});
  if (result.exit_code != 0)
    throw std::runtime_error("rsvg-convert failed on " + svg_path + ": " + result.err);
}

std::vector<DecodedSymbol> zbar_symbols_in_svg(const std::string& svg_document,
                                               const std::vector<std::string>& extra) {
  const TempDir folder;
  const std::string svg = folder.file("symbol.svg");
  const std::string png = folder.file("symbol.png");
  write_file(svg, svg_document);
  svg_to_png(svg, png);
  return zbar_symbols(png, extra);
}

// The document goes in through standard input, which "-" selects. A non-null error is overwritten
// on success too, so it never keeps an older message.
bool xml_well_formed(const std::string& document, std::string* error) {
  const CommandResult result = run_command({"xmllint", "--noout", "--nonet", "-"}, document);
  if (error) *error = result.err;
  return result.exit_code == 0;
}

// Returns the content of the first text element that has attributes, since the search needs the
// space after the tag name. Entities stay escaped as in the document, and without such an element
// the result is empty.
std::string printed_text(const std::string& svg) {
  const auto start = svg.find("<text ");
  if (start == std::string::npos) return "";
  const auto open_end = svg.find('>', start) + 1;
  return svg.substr(open_end, svg.find("</text>", open_end) - open_end);
}

std::string identify(const std::string& image_path, const std::string& format) {
  // "[0]" reads the first frame only, so multi-frame formats report one line.
  const CommandResult result = run_command({"identify", "-format", format, image_path + "[0]"});
  return result.exit_code == 0 ? result.out : std::string();
}

// "%x" is the horizontal resolution only. As in identify, a failed run gives an empty string.
std::string identify_dpi(const std::string& image_path) {
  const CommandResult result =
      run_command({"identify", "-units", "PixelsPerInch", "-format", "%x", image_path + "[0]"});
  return result.exit_code == 0 ? result.out : std::string();
}

}  // namespace zebrant::testing
