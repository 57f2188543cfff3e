#include "writer/imaging/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/utf8.hpp"
#include "writer/imaging/baked_font.hpp"
#include "writer/imaging/file_closer.hpp"
#include "writer/imaging/glyph.hpp"

namespace zebrant {

namespace {

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Why FreeType could not open `path`: the system's reason when the file itself
// cannot be opened, else FreeType's own.
std::string open_failure(const std::string& path, FT_Error error) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::strerror(errno);
  return freetype_error_text(error);
}

constexpr int kMaxPixelSize = 4096;

int round_26_6(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// A glyph rendered at build time, as FreeType's would be kept; `coverage` is
// the baked font's.
Glyph glyph_from(const BakedGlyph& baked, const std::uint8_t* coverage) {
  const std::uint8_t* first = coverage + baked.coverage_offset;
  Glyph glyph;
  glyph.index = baked.index;
  glyph.advance = baked.advance;
  glyph.left = baked.left;
  glyph.top = baked.top;
  glyph.width = baked.width;
  glyph.rows = baked.rows;
  glyph.coverage.assign(first, first + std::size_t{baked.width} * baked.rows);
  return glyph;
}

// What tells one state of a file from another: a file replaced, rewritten or
// with changed permissions differs in one of these.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  off_t size;
  std::int64_t modified_ns, changed_ns;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  const auto nanoseconds = [](const timespec& t) {
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
  };
  return FileIdentity{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                      nanoseconds(status.st_ctim)};
}

}  // namespace

// A font file opened at one size, and the glyphs rendered from it so far.
// Members are destroyed in reverse order: the face goes before its library.
// FreeType is not safe for concurrent use of one face: the mutex serialises it.
struct Font::Face {
  std::string path;
  FT_F26Dot6 size = 0;  // the em size, 26.6 fixed point
  FT_Pos ascender = 0;  // 26.6 fixed point
  bool kerning = false;
  bool empty = false;  // size 0: nothing is measured or drawn
  // Glyphs rendered when the library was built, for this very file and size;
  // FreeType opens the file only for a character they lack.
  const BakedFont* baked = nullptr;
  mutable std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
  mutable std::unique_ptr<FT_FaceRec_, FaceDeleter> face;
  mutable std::mutex mutex;
  mutable std::unordered_map<char32_t, Glyph> glyphs;  // references stay valid as it grows

  // Calls `visit(glyph, left, top)` for every glyph of `text`, with the bitmap's
  // top-left pixel relative to the pen origin (left edge, baseline); returns the
  // pen's final x in whole pixels.
  template <typename Visit>
  int lay_out(std::string_view text, Visit&& visit) const {
    const std::lock_guard lock(mutex);
    FT_Pos pen = 0;  // 26.6 fixed point
    FT_UInt previous = 0;
    for (const char32_t code_point : utf8::decode(text)) {
      const Glyph& glyph = rendered(code_point);
      if (kerning && previous != 0 && glyph.index != 0) {
        FT_Vector delta;
        if (FT_Get_Kerning(face.get(), previous, glyph.index, FT_KERNING_DEFAULT, &delta) == 0)
          pen += delta.x;
      }
      const int origin = round_26_6(pen);
      visit(glyph, origin + glyph.left, glyph.top);
      pen += glyph.advance;
      previous = glyph.index;
    }
    return round_26_6(pen);
  }

  // The font file at the size, opened now; and the same from the faces in use.
  static std::shared_ptr<Face> open(const std::string& path, double pixel_size);
  static std::shared_ptr<const Face> shared(const std::string& path, double pixel_size);

 private:
  // Opens the file through FreeType, without setting a size.
  void open_file() const;

  // Gives the open FreeType face the size.
  void set_size() const {
    if (const FT_Error error = FT_Set_Char_Size(face.get(), 0, size, 72, 72)) {
      throw FontError("Cannot set the font size of '" + path + "': " + freetype_error_text(error));
    }
  }

  // The FreeType face at the size, opened on first use by a baked face.
  FT_Face freetype() const {
    if (!face) {
      open_file();
      set_size();
    }
    return face.get();
  }

  // The glyph of `code_point`, rendered on first use. Called under the lock.
  const Glyph& rendered(char32_t code_point) const {
    if (const auto found = glyphs.find(code_point); found != glyphs.end()) return found->second;
    if (const BakedGlyph* b = baked ? find_glyph(*baked, code_point) : nullptr) {
      return glyphs.emplace(code_point, glyph_from(*b, baked->coverage)).first->second;
    }
    // Text-sized glyphs are kept; a huge one (a font of thousands of pixels)
    // is used once and dropped, so that the cache stays small.
    constexpr std::size_t kMaxKeptGlyphBytes = 64 * 1024;
    Glyph glyph = render_glyph(freetype(), code_point);
    if (glyph.coverage.size() > kMaxKeptGlyphBytes) {
      passing = std::move(glyph);
      return passing;
    }
    return glyphs.emplace(code_point, std::move(glyph)).first->second;
  }

  mutable Glyph passing;  // the last glyph too large to keep, valid until the next one
};

void Font::Face::open_file() const {
  FT_Library started = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&started)) {
    throw FontError("Cannot start FreeType: " + freetype_error_text(error));
  }
  library.reset(started);
  // FreeType maps the file rather than reading it whole.
  FT_Face opened = nullptr;
  if (const FT_Error error = FT_New_Face(started, path.c_str(), 0, &opened)) {
    throw FontError("Cannot load the font file '" + path + "': " + open_failure(path, error));
  }
  face.reset(opened);
}

std::shared_ptr<Font::Face> Font::Face::open(const std::string& path, double pixel_size) {
  auto opened = std::make_shared<Face>();
  opened->path = path;
  const bool sized = std::isfinite(pixel_size) && pixel_size > 0 && pixel_size <= kMaxPixelSize;
  opened->size = sized ? em_size_26_6(pixel_size) : 0;
  // Hinting settings from the environment would change the glyphs FreeType draws.
  if (sized && std::getenv("FREETYPE_PROPERTIES") == nullptr) {
    if ((opened->baked = baked_font_for(path, opened->size))) {
      opened->ascender = opened->baked->ascender;
      return opened;
    }
  }
  opened->open_file();
  if (!std::isfinite(pixel_size)) throw FontError("The font size is not a finite number.");
  if (pixel_size <= 0) {
    opened->empty = true;
    return opened;
  }
  // Each glyph is rendered into a bitmap of about the em squared: beyond this
  // size one letter alone would take tens of megabytes.
  if (pixel_size > kMaxPixelSize) {
    throw FontError("A font size of " + std::to_string(static_cast<long long>(pixel_size)) +
                    " pixels is too large (at most " + std::to_string(kMaxPixelSize) + ").");
  }
  opened->set_size();
  const FT_Face face = opened->face.get();
  opened->ascender = face->size->metrics.ascender;
  opened->kerning = FT_HAS_KERNING(face);
  return opened;
}

// Every text loads its font afresh, which for a label costs more than the rest
// of the label; so faces are kept for reuse while their file stays as it was. A
// file changed, replaced or removed is opened (and fails) anew.
std::shared_ptr<const Font::Face> Font::Face::shared(const std::string& path, double pixel_size) {
  const std::optional<FileIdentity> identity = identity_of(path);
  const bool cacheable =
      identity && std::isfinite(pixel_size) && pixel_size > 0 && pixel_size <= kMaxPixelSize;
  if (!cacheable) return open(path, pixel_size);
  struct Entry {
    FileIdentity identity;
    std::shared_ptr<const Face> face;
  };
  constexpr std::size_t kMaxFaces = 16;  // sizes and files in use at once; more start the cache afresh
  static std::mutex mutex;
  static std::map<std::pair<std::string, double>, Entry> faces;
  const auto key = std::make_pair(path, pixel_size);
  {
    const std::lock_guard lock(mutex);
    if (const auto found = faces.find(key); found != faces.end() && found->second.identity == *identity) {
      return found->second.face;
    }
  }
  std::shared_ptr<const Face> face = open(path, pixel_size);
  const std::lock_guard lock(mutex);
  if (faces.size() >= kMaxFaces) faces.clear();
  faces.insert_or_assign(key, Entry{*identity, face});
  return face;
}

Font::Font(const std::string& path, double pixel_size) : face_(Face::shared(path, pixel_size)) {}

Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

int Font::ascent() const { return face_->empty ? 0 : round_26_6(face_->ascender); }

TextExtent Font::measure(std::string_view text) const {
  if (face_->empty || text.empty()) return {};
  int right = 0;
  int lowest = 0;  // lowest inked row below the baseline (negative: above it)
  bool inked = false;
  const int advance = face_->lay_out(text, [&](const Glyph& glyph, int left, int top) {
    if (glyph.rows == 0 || glyph.width == 0) return;
    right = std::max(right, left + glyph.width);
    lowest = inked ? std::max(lowest, top + glyph.rows) : top + glyph.rows;
    inked = true;
  });
  return {std::max(right, advance), std::max(0, ascent() + lowest)};
}

namespace {

// Blends `ink` over `count` pixels by their coverage. The channel count is a
// constant here: a loop over a run-time count, or a copy of that many bytes,
// would cost a call or a branch for every pixel.
template <int Channels>
void blend_span(std::uint8_t* pixel, const std::uint8_t* coverage, int count, const std::uint8_t* ink) {
  for (int i = 0; i < count; ++i, pixel += Channels) {
    const unsigned c = coverage[i];
    if (c == 0) continue;
    if (c == 255) {  // the inside of a stroke: the ink itself
      for (int k = 0; k < Channels; ++k) pixel[k] = ink[k];
      continue;
    }
    for (int k = 0; k < Channels; ++k) {
      pixel[k] = static_cast<std::uint8_t>((ink[k] * c + pixel[k] * (255u - c) + 127u) / 255u);
    }
  }
}

}  // namespace

std::optional<Image::Span> Font::draw(Image& image, double x, double y, std::string_view text,
                                      Rgba colour) const {
  std::optional<Image::Span> changed;
  if (face_->empty || text.empty()) return changed;
  if (!std::isfinite(x) || !std::isfinite(y)) throw FontError("The text position is not a finite number.");
  // Truncation toward zero, clamped so that far-off positions stay representable.
  const auto clamp = [](double v) { return static_cast<long long>(std::clamp(std::trunc(v), -1e15, 1e15)); };
  const long long origin_x = clamp(x);
  const long long baseline = clamp(y) + ascent();
  const int channels = image.channels();
  if (image.format() == PixelFormat::Grey &&
      !(colour.r == colour.g && colour.g == colour.b && colour.a == 255))
    throw std::invalid_argument("Text on a grey image must be drawn in an opaque grey.");
  const std::uint8_t ink[4] = {colour.r, colour.g, colour.b, colour.a};
  face_->lay_out(text, [&](const Glyph& glyph, int left, int top) {
    if (!glyph.drawable) return;  // colour glyphs: not in our fonts
    // The glyph's columns that fall inside the image, worked out once.
    const long long glyph_x = origin_x + left;
    const int first_column = static_cast<int>(std::clamp<long long>(-glyph_x, 0, glyph.width));
    const int end_column = static_cast<int>(std::clamp<long long>(image.width() - glyph_x, 0, glyph.width));
    if (first_column >= end_column) return;
    for (int row = 0; row < glyph.rows; ++row) {
      const long long image_y = baseline + top + row;
      if (image_y < 0 || image_y >= image.height()) continue;
      const int y_in_image = static_cast<int>(image_y);
      changed = changed
                    ? Image::Span{std::min(changed->first, y_in_image), std::max(changed->last, y_in_image)}
                    : Image::Span{y_in_image, y_in_image};
      const std::uint8_t* source = glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width;
      std::uint8_t* pixel =
          image.row(static_cast<int>(image_y)) + static_cast<std::size_t>(glyph_x + first_column) * channels;
      if (channels == 1) {
        blend_span<1>(pixel, source + first_column, end_column - first_column, ink);
      } else if (channels == 3) {
        blend_span<3>(pixel, source + first_column, end_column - first_column, ink);
      } else {
        blend_span<4>(pixel, source + first_column, end_column - first_column, ink);
      }
    }
  });
  return changed;
}

}  // namespace zebrant
