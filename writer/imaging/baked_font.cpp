/*
 * Decides whether the compiled-in glyphs may stand in for those of a font file, and finds single
 * glyphs among them. The em size is compared first, so a request at another size opens no file.
 */
#include "writer/imaging/baked_font.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace zebrant {

namespace {

// Whether `path` is a regular file of `size` bytes that begins with `head`.
// Reading the font's table directory costs a fraction of reading the font.
bool file_has(const std::string& path, std::uint64_t size, std::span<const std::uint8_t> head) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool same = false;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) == size) {
    std::vector<std::uint8_t> read(head.size());
    // A short read or an error (-1) misses the wanted length, so bytes are compared only when all
    // arrived.
    same = ::pread(descriptor, read.data(), read.size(), 0) == static_cast<ssize_t>(read.size()) &&
           std::equal(read.begin(), read.end(), head.begin());
  }
  ::close(descriptor);
  return same;
}

}  // namespace

const BakedFont* baked_font_for(const std::string& path, std::int64_t size_26_6) {
  if (kBakedFont == nullptr || kBakedFont->size_26_6 != size_26_6) return nullptr;
  return file_has(path, kBakedFont->file_size, kBakedFont->table_directory) ? kBakedFont : nullptr;
}

const BakedGlyph* find_glyph(const BakedFont& font, char32_t code_point) {
  // The glyphs must ascend by code point. If they start at 0x20, asking for 0x0A lands on 0x20,
  // and the equality test turns that into null.
  const auto found =
      std::lower_bound(font.glyphs.begin(), font.glyphs.end(), code_point,
                       [](const BakedGlyph& glyph, char32_t c) { return glyph.code_point < c; });
  return found != font.glyphs.end() && found->code_point == code_point ? &*found : nullptr;
}

}  // namespace zebrant
