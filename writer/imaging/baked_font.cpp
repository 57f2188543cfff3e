#include "writer/imaging/baked_font.hpp"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zebrant {

namespace {

// CRC-32 of the whole file at `path`, if it is a regular file of `size` bytes.
bool file_has(const std::string& path, std::uint64_t size, std::uint32_t crc32) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool same = false;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) == size && size > 0) {
    // Mapped with its pages in place: reading it costs no copy and no faults.
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (bytes != MAP_FAILED) {
      same = libdeflate_crc32(0, bytes, size) == crc32;
      ::munmap(bytes, size);
    }
  }
  ::close(descriptor);
  return same;
}

}  // namespace

const BakedFont* baked_font_for(const std::string& path, std::int64_t size_26_6) {
  if (kBakedFont == nullptr || kBakedFont->size_26_6 != size_26_6) return nullptr;
  return file_has(path, kBakedFont->file_size, kBakedFont->file_crc32) ? kBakedFont : nullptr;
}

const BakedGlyph* find_glyph(const BakedFont& font, char32_t code_point) {
  const auto found =
      std::lower_bound(font.glyphs.begin(), font.glyphs.end(), code_point,
                       [](const BakedGlyph& glyph, char32_t c) { return glyph.code_point < c; });
  return found != font.glyphs.end() && found->code_point == code_point ? &*found : nullptr;
}

}  // namespace zebrant
