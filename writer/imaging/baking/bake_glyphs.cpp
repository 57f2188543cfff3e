// Renders the printable ASCII glyphs of a font at one size, as the raster
// writer would, into a C++ source defining `kBakedFont`; run by the build.
//
//   bake_glyphs FONT PIXEL_SIZE OUTPUT
//
// A font with kerning, or one whose glyphs are not grey coverage, gives a
// source without glyphs: such fonts are always drawn through FreeType.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "writer/imaging/font.hpp"
#include "writer/imaging/glyph.hpp"

namespace {

using zebrant::Glyph;

struct Baked {
  std::uint64_t file_size = 0;
  std::string table_directory;
  long size_26_6 = 0;
  long ascender = 0;
  std::vector<std::pair<char32_t, Glyph>> glyphs;
};

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<Baked> bake(const std::string& font_path, double pixel_size) {
  // The hinting the library uses is FreeType's default; settings from the
  // environment would bake other glyphs.
  ::unsetenv("FREETYPE_PROPERTIES");
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
  const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> library_owner(library, FT_Done_FreeType);
  FT_Face face = nullptr;
  if (const FT_Error error = FT_New_Face(library, font_path.c_str(), 0, &face)) {
    throw std::runtime_error("cannot open " + font_path + ": " + zebrant::freetype_error_text(error));
  }
  const std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> face_owner(face, FT_Done_Face);
  if (FT_HAS_KERNING(face)) return std::nullopt;
  Baked baked;
  baked.size_26_6 = zebrant::em_size_26_6(pixel_size);
  if (FT_Set_Char_Size(face, 0, baked.size_26_6, 72, 72) != 0) return std::nullopt;
  baked.ascender = face->size->metrics.ascender;
  for (char32_t c = 0x20; c <= 0x7e; ++c) {
    Glyph glyph = zebrant::render_glyph(face, c);
    if (!glyph.drawable) return std::nullopt;
    baked.glyphs.emplace_back(c, std::move(glyph));
  }
  // A single TrueType or OpenType font: its header, then 16 bytes for each
  // table, holding the table's checksum. (A collection is not baked.)
  const std::string bytes = read_whole(font_path);
  if (bytes.size() < 12 || bytes.starts_with("ttcf")) return std::nullopt;
  const std::size_t tables =
      (static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]);
  const std::size_t directory = 12 + 16 * tables;
  if (bytes.size() < directory) return std::nullopt;
  baked.file_size = bytes.size();
  baked.table_directory = bytes.substr(0, directory);
  return baked;
}

// `bytes` as a constexpr array named `name`, 24 values a line.
void write_byte_array(std::ostream& out, const char* name, std::string_view bytes) {
  out << "constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 24 == 0 ? "\n    " : " ") << static_cast<unsigned>(static_cast<unsigned char>(bytes[i]))
        << ',';
  }
  out << "\n};\n\n";
}

std::string source_for(const std::optional<Baked>& baked, const std::string& font_path) {
  std::ostringstream out;
  out << "// Made by bake_glyphs from " << font_path << "; do not edit.\n"
      << "#include \"writer/imaging/baked_font.hpp\"\n\nnamespace zebrant {\n";
  if (!baked) {
    out << "\nconst BakedFont* const kBakedFont = nullptr;\n\n}  // namespace zebrant\n";
    return out.str();
  }
  // Every glyph's coverage one after the other, each found by its offset.
  std::string coverage;
  std::vector<std::size_t> offsets;
  for (const auto& [c, glyph] : baked->glyphs) {
    offsets.push_back(coverage.size());
    coverage.append(glyph.coverage.begin(), glyph.coverage.end());
  }
  out << "\nnamespace {\n\n";
  write_byte_array(out, "kCoverage", coverage);
  write_byte_array(out, "kTableDirectory", baked->table_directory);
  out << "constexpr BakedGlyph kGlyphs[] = {\n";
  for (std::size_t i = 0; i < baked->glyphs.size(); ++i) {
    const auto& [c, g] = baked->glyphs[i];
    out << "    {" << static_cast<unsigned>(c) << ", " << g.index << ", " << g.advance << ", " << g.left
        << ", " << g.top << ", " << g.width << ", " << g.rows << ", " << offsets[i] << "},\n";
  }
  out << "};\n\nconstexpr BakedFont kFont = {" << baked->file_size << "u, kTableDirectory, "
      << baked->size_26_6 << ", " << baked->ascender << ", kGlyphs, kCoverage};\n\n}  // namespace\n\n"
      << "const BakedFont* const kBakedFont = &kFont;\n\n}  // namespace zebrant\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: bake_glyphs FONT PIXEL_SIZE OUTPUT\n";
    return 2;
  }
  try {
    const std::string source = source_for(bake(argv[1], std::stod(argv[2])), argv[1]);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& error) {
    std::cerr << "bake_glyphs: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
