/*
 * Draws pages with cairo and gathers the finished document as bytes in a string. The constructor
 * opens a PDF or EPS surface that streams into bytes_ and scales the context, so the drawing
 * methods pass millimetres straight through. Text methods first select a face that is shared by
 * the whole process. cairo remembers an error and ignores later drawing, so shapes are drawn
 * unchecked and check() turns a remembered error into an exception at a few points. finish() must
 * come last, because it destroys the context that drawing needs.
 */
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_VECTOR

#include "writer/vector/cairo_document.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>

#include "writer/font_file.hpp"
#include "writer/page_limits.hpp"

namespace zebrant {

namespace {

// cairo calls this for each chunk of output; closure is the address of bytes_, which stays put
// because the document cannot be copied.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The printed text's face, loaded once and kept for the life of the program
// (cairo caches faces beyond any one document).
cairo_font_face_t* text_face() {
  // The lock covers both statics below. The face is stored only once it is complete, so a failed
  // call leaves it null and the next call tries again with the library already started.
  static std::mutex mutex;
  static cairo_font_face_t* face = nullptr;
  static FT_Library library = nullptr;
  const std::lock_guard<std::mutex> lock(mutex);
  if (face != nullptr) return face;
  if (library == nullptr && FT_Init_FreeType(&library) != 0) {
    library = nullptr;
    throw VectorOutputError("Cannot start FreeType for the text of a vector document.");
  }
  FT_Face ft_face = nullptr;
  const std::string font = FONT();
  if (FT_New_Face(library, font.c_str(), 0, &ft_face) != 0) {
    throw VectorOutputError("Cannot load the font '" + font + "' for the text of a vector document.");
  }
  cairo_font_face_t* created = cairo_ft_font_face_create_for_ft_face(ft_face, 0);
  static const cairo_user_data_key_t kFaceKey{};
  // The user data ties the FreeType face to the cairo face, whose destruction runs the callback.
  // If that tie fails, the callback never runs, so both are released by hand, the cairo face first
  // because it refers to the other.
  if (cairo_font_face_status(created) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(created, &kFaceKey, ft_face, [](void* f) {
        FT_Done_Face(static_cast<FT_Face>(f));
      }) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(created);
    FT_Done_Face(ft_face);
    throw VectorOutputError("Cannot use the font '" + font + "' with cairo.");
  }
  face = created;
  return face;
}

void set_colour(cairo_t* context, Rgba colour) {
  // Channels of 0 to 255 become 0.0 to 1.0, so 51 gives 0.2.
  cairo_set_source_rgba(context, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0);
}

}  // namespace

CairoDocument::CairoDocument(VectorFormat format, double width, double height) : format_(format) {
  // This comes before any cairo object exists, so a refused page leaves nothing to release.
  refuse_page_beyond(format == VectorFormat::PDF ? kPdfPageLimits : kEpsPageLimits, width, height);
  // Surfaces are sized in points whatever the context's scale: 25.4 mm gives 72.
  const double width_pt = width * kPointsPerMillimetre, height_pt = height * kPointsPerMillimetre;
  if (format == VectorFormat::PDF) {
    surface_ = cairo_pdf_surface_create_for_stream(append_bytes, &bytes_, width_pt, height_pt);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR,
                                   (std::string("Zebrant ") + version).c_str());
  } else {
    surface_ = cairo_ps_surface_create_for_stream(append_bytes, &bytes_, width_pt, height_pt);
    // cairo wants this set before anything is drawn on the page.
    cairo_ps_surface_set_eps(surface_, 1);
  }
  context_ = cairo_create(surface_);
  cairo_scale(context_, kPointsPerMillimetre, kPointsPerMillimetre);
  check("start a document");
}

CairoDocument::~CairoDocument() {
  if (context_ != nullptr) cairo_destroy(context_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// The surface is asked first and the context may be null, since finish() checks once more after
// destroying it.
void CairoDocument::check(const char* what) {
  cairo_status_t status = cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_SUCCESS && context_ != nullptr) status = cairo_status(context_);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw VectorOutputError(std::string("cairo could not ") + what + ": " + cairo_status_to_string(status));
  }
}

void CairoDocument::next_page(double width, double height) {
  if (format_ != VectorFormat::PDF) throw VectorOutputError("An EPS document has only one page.");
  refuse_page_beyond(kPdfPageLimits, width, height);
  // The old page must be emitted before the resize, which would otherwise apply to it as well.
  cairo_show_page(context_);
  cairo_pdf_surface_set_size(surface_, width * kPointsPerMillimetre, height * kPointsPerMillimetre);
  check("start a page");
}

void CairoDocument::fill_rectangle(double x, double y, double width, double height, Rgba colour) {
  set_colour(context_, colour);
  cairo_rectangle(context_, x, y, width, height);
  cairo_fill(context_);
}

void CairoDocument::fill_page(Rgba colour) {
  set_colour(context_, colour);
  cairo_paint(context_);
}

void CairoDocument::line(double x0, double y0, double x1, double y1, double width, Rgba colour) {
  set_colour(context_, colour);
  cairo_set_line_width(context_, width);
  // Butt caps end the stroke exactly at the two points, adding no length.
  cairo_set_line_cap(context_, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(context_, x0, y0);
  cairo_line_to(context_, x1, y1);
  cairo_stroke(context_);
}

void CairoDocument::use_font(double size) {
  cairo_set_font_face(context_, text_face());
  cairo_set_font_size(context_, size);
}

double CairoDocument::text_width(std::string_view utf8, double size) {
  use_font(size);
  // cairo needs a terminated string, which a string_view does not promise.
  const std::string text(utf8);
  cairo_text_extents_t extents;
  cairo_text_extents(context_, text.c_str(), &extents);
  return extents.x_advance;
}

double CairoDocument::ink_below_baseline(std::string_view utf8, double size) {
  use_font(size);
  const std::string text(utf8);
  cairo_text_extents_t extents;
  cairo_text_extents(context_, text.c_str(), &extents);
  // y_bearing is negative for ink that starts above the baseline: -3 with height 4 leaves 1 below
  // it. Ink that ends above the baseline, as a quotation mark does, would come out negative and
  // counts as 0.
  return std::max(0.0, extents.y_bearing + extents.height);
}

double CairoDocument::ascent(double size) {
  use_font(size);
  cairo_font_extents_t extents;
  cairo_font_extents(context_, &extents);
  return extents.ascent;
}

double CairoDocument::descent(double size) {
  use_font(size);
  cairo_font_extents_t extents;
  cairo_font_extents(context_, &extents);
  return extents.descent;
}

void CairoDocument::text(std::string_view utf8, double x, double y, double size, Rgba colour, Anchor anchor) {
  // Written as a negation so that a NaN size is turned away too.
  if (utf8.empty() || !(size > 0)) return;
  // Measuring also selects the font and size that cairo_show_text uses below.
  const double width = text_width(utf8, size);
  // With x = 50 and a width of 20, the text starts at 50, 40 or 30 for start, middle and end.
  const double left = anchor == Anchor::start ? x : anchor == Anchor::middle ? x - width / 2 : x - width;
  set_colour(context_, colour);
  cairo_move_to(context_, left, y);
  const std::string text(utf8);
  cairo_show_text(context_, text.c_str());
  // Showing text leaves a current point behind it; clearing the path keeps that out of the next
  // shape.
  cairo_new_path(context_);
  check("draw a text");
}

std::string CairoDocument::finish() {
  check("draw the document");
  cairo_destroy(context_);
  context_ = nullptr;
  // Finishing the surface writes the remaining output through append_bytes, so bytes_ is complete
  // only after this call, and the second check catches errors from that last writing.
  cairo_surface_finish(surface_);
  check("finish the document");
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  return std::move(bytes_);
}

}  // namespace zebrant

#endif  // ZEBRANT_HAS_VECTOR
