// JPEG through libjpeg-turbo, with the resolution in the JFIF density fields.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <cstdlib>

#include <jpeglib.h>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

namespace {

// High quality and no chroma subsampling: bar edges and coloured text stay sharp.
constexpr int kQuality = 95;

// libjpeg reports errors through error_exit, which must not return; it jumps
// back to the setjmp in compress. Only plain data lives on that path.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

void on_message(j_common_ptr) {}

// The compressor and the memory buffer that jpeg_mem_dest allocates with malloc.
struct JpegCompression {
  jpeg_compress_struct cinfo{};
  JpegErrorManager errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~JpegCompression() {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

// No object with a destructor may live in this function: libjpeg leaves it by longjmp.
bool compress(JpegCompression& job, const Image& image, double dpi) {
  jpeg_compress_struct& cinfo = job.cinfo;
  if (setjmp(job.errors.jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &job.buffer, &job.size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  // RGBA goes in as RGBX: JPEG has no alpha.
  cinfo.input_components = image.channels();
  cinfo.in_color_space = image.format() == PixelFormat::RGBA ? JCS_EXT_RGBX : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  if (std::isfinite(dpi) && dpi > 0) {
    const auto density = static_cast<UINT16>(std::clamp(std::lround(dpi), 1L, 65535L));
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1;  // dots per inch
    cinfo.X_density = density;
    cinfo.Y_density = density;
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::string encoders::jpeg(const Image& image, double dpi) {
  require_size(image, "JPEG", JPEG_MAX_DIMENSION);
  JpegCompression job;
  job.cinfo.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = on_error;
  job.errors.base.output_message = on_message;
  if (!compress(job, image, dpi)) {
    throw ImageEncodeError(std::string("Cannot encode the image as JPEG: ") + job.errors.message);
  }
  return std::string(reinterpret_cast<const char*>(job.buffer), job.size);
}

}  // namespace zebrant
