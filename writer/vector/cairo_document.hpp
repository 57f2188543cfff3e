// A PDF or EPS document drawn with cairo, in millimetres from the page's top
// left corner. The bytes are collected in memory and handed over whole, so a
// file is written only once the document is complete.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "writer/image.hpp"
#include "zebrant/build_config.hpp"

#if !ZEBRANT_HAS_VECTOR
#error "This build of the library has no PDF or EPS output."
#endif

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace zebrant {

// cairo could not make or finish a document; the message gives its reason.
class VectorOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class VectorFormat { PDF, EPS };

inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;

class CairoDocument {
 public:
  // The first page, `width` by `height` millimetres. An EPS document has one page.
  CairoDocument(VectorFormat format, double width, double height);
  ~CairoDocument();
  CairoDocument(const CairoDocument&) = delete;
  CairoDocument& operator=(const CairoDocument&) = delete;

  // Ends the current page and starts another of the given size (PDF only).
  void next_page(double width, double height);

  void fill_rectangle(double x, double y, double width, double height, Rgba colour);
  void fill_page(Rgba colour);
  // A line from (x0, y0) to (x1, y1), `width` millimetres thick.
  void line(double x0, double y0, double x1, double y1, double width, Rgba colour);

  // One line of real text in DejaVu Sans Mono, embedded as a subset: `size`
  // is the em size in millimetres, (x, y) the baseline point at the text's
  // left end, its middle or its right end.
  enum class Anchor { start, middle, end };
  void text(std::string_view utf8, double x, double y, double size, Rgba colour,
            Anchor anchor = Anchor::start);
  // The advance width of `utf8` at `size`, in millimetres.
  double text_width(std::string_view utf8, double size);
  // How far the ink of `utf8` reaches below the baseline at `size` (0 for
  // capitals and digits), in millimetres.
  double ink_below_baseline(std::string_view utf8, double size);
  // The font's ascent above and descent below the baseline at `size`, in millimetres.
  double ascent(double size);
  double descent(double size);

  // The context, in millimetres; for drawing beyond the operations above.
  cairo_t* context() { return context_; }

  // Closes the document and returns its bytes. Throws VectorOutputError.
  std::string finish();

 private:
  void use_font(double size);
  void check(const char* what);

  VectorFormat format_;
  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
};

}  // namespace zebrant
