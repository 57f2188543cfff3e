#include "writer/imaging/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "symbology/utf8.hpp"

namespace zebrant {

namespace {

// FreeType's own error texts, from its error list.
struct FreeTypeErrorText {
  int code;
  const char* text;
};
// fterrors.h expands FT_ERRORDEF once per error when included this way.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H

std::string describe(FT_Error error) {
  for (const auto& entry : kFreeTypeErrors) {
    if (entry.text != nullptr && entry.code == error) return entry.text;
  }
  return "FreeType error " + std::to_string(error);
}

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Why FreeType could not open `path`: the system's reason when the file itself
// cannot be opened, else FreeType's own.
std::string open_failure(const std::string& path, FT_Error error) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::strerror(errno);
  return describe(error);
}

constexpr int kMaxPixelSize = 4096;

int round_26_6(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

}  // namespace

// Members are destroyed in reverse order: the face goes before its library.
struct Font::Face {
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library;
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face;
  bool empty = false;  // size 0: nothing is measured or drawn

  // Calls `visit(slot, left, top)` for every glyph of `text`, rendered, with the
  // bitmap's top-left pixel relative to the pen origin (left edge, baseline);
  // returns the pen's final x in whole pixels.
  template <typename Visit>
  int lay_out(std::string_view text, Visit&& visit) const {
    FT_Face f = face.get();
    const bool kerning = FT_HAS_KERNING(f);
    FT_Pos pen = 0;  // 26.6 fixed point
    FT_UInt previous = 0;
    for (const char32_t code_point : utf8::decode(text)) {
      const FT_UInt glyph = FT_Get_Char_Index(f, code_point);
      if (kerning && previous != 0 && glyph != 0) {
        FT_Vector delta;
        if (FT_Get_Kerning(f, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0) pen += delta.x;
      }
      if (const FT_Error error = FT_Load_Glyph(f, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
        throw FontError("Cannot draw the character U+" + std::to_string(static_cast<unsigned>(code_point)) +
                        ": " + describe(error));
      }
      const FT_GlyphSlot slot = f->glyph;
      const int origin = round_26_6(pen);
      visit(slot, origin + slot->bitmap_left, -slot->bitmap_top);
      pen += slot->advance.x;
      previous = glyph;
    }
    return round_26_6(pen);
  }
};

Font::Font(const std::string& path, double pixel_size) : face_(std::make_unique<Face>()) {
  FT_Library library = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&library)) {
    throw FontError("Cannot start FreeType: " + describe(error));
  }
  face_->library.reset(library);
  FT_Face face = nullptr;
  // FreeType maps the file rather than reading it whole: loading stays cheap
  // although it happens at every text drawn.
  if (const FT_Error error = FT_New_Face(library, path.c_str(), 0, &face)) {
    throw FontError("Cannot load the font file '" + path + "': " + open_failure(path, error));
  }
  face_->face.reset(face);
  if (!std::isfinite(pixel_size)) throw FontError("The font size is not a finite number.");
  if (pixel_size <= 0) {
    face_->empty = true;
    return;
  }
  // Each glyph is rendered into a bitmap of about the em squared: beyond this
  // size one letter alone would take tens of megabytes.
  if (pixel_size > kMaxPixelSize) {
    throw FontError("A font size of " + std::to_string(static_cast<long long>(pixel_size)) +
                    " pixels is too large (at most " + std::to_string(kMaxPixelSize) + ").");
  }
  const auto size = static_cast<FT_F26Dot6>(std::lround(pixel_size * 64));
  if (const FT_Error error = FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(size, 1), 72, 72)) {
    throw FontError("Cannot set the font size of '" + path + "': " + describe(error));
  }
}

Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

int Font::ascent() const { return face_->empty ? 0 : round_26_6(face_->face->size->metrics.ascender); }

TextExtent Font::measure(std::string_view text) const {
  if (face_->empty || text.empty()) return {};
  int right = 0;
  int lowest = 0;  // lowest inked row below the baseline (negative: above it)
  bool inked = false;
  const int advance = face_->lay_out(text, [&](FT_GlyphSlot slot, int left, int top) {
    const int rows = static_cast<int>(slot->bitmap.rows), columns = static_cast<int>(slot->bitmap.width);
    if (rows == 0 || columns == 0) return;
    right = std::max(right, left + columns);
    lowest = inked ? std::max(lowest, top + rows) : top + rows;
    inked = true;
  });
  return {std::max(right, advance), std::max(0, ascent() + lowest)};
}

void Font::draw(Image& image, double x, double y, std::string_view text, Rgba colour) const {
  if (face_->empty || text.empty()) return;
  if (!std::isfinite(x) || !std::isfinite(y)) throw FontError("The text position is not a finite number.");
  // Truncation toward zero, clamped so that far-off positions stay representable.
  const auto clamp = [](double v) { return static_cast<long long>(std::clamp(std::trunc(v), -1e15, 1e15)); };
  const long long origin_x = clamp(x);
  const long long baseline = clamp(y) + ascent();
  const int channels = image.channels();
  const std::uint8_t ink[4] = {colour.r, colour.g, colour.b, colour.a};
  face_->lay_out(text, [&](FT_GlyphSlot slot, int left, int top) {
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;  // colour glyphs: not in our fonts
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      const long long image_y = baseline + top + row;
      if (image_y < 0 || image_y >= image.height()) continue;
      const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::uint8_t* target = image.row(static_cast<int>(image_y));
      for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
        const long long image_x = origin_x + left + column;
        if (image_x < 0 || image_x >= image.width()) continue;
        const unsigned coverage =
            mono ? ((source[column >> 3] >> (7 - (column & 7))) & 1) * 255u : source[column];
        if (coverage == 0) continue;
        std::uint8_t* pixel = target + static_cast<std::size_t>(image_x) * channels;
        for (int c = 0; c < channels; ++c) {
          pixel[c] = static_cast<std::uint8_t>((ink[c] * coverage + pixel[c] * (255u - coverage) + 127u) / 255u);
        }
      }
    }
  });
}

}  // namespace zebrant
