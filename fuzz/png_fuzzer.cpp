// Makes an image from the input, encodes it as PNG and decodes it again with
// libpng: the pixels must come back unchanged. The palette files and their
// deflate stream are our own code, so this is where a wrong bit would show.
// The first bytes choose the size and how many colours the image draws from;
// the rest are pixels, with runs and rows repeated as barcodes have them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/scratch_folder.hpp"
#include "writer/image.hpp"
#include "writer/imaging/codecs.hpp"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "png_fuzzer: %s\n", what.c_str());
  std::abort();
}

const std::string& scratch_file() {
  static const zebrant::testing::ScratchFolder scratch("png-fuzz", zebrant::testing::memory_folder());
  static const std::string path = (scratch.path() / "image.png").string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] % 96, height = 1 + data[1] % 64;
  const int colours = 1 + (data[2] | (data[3] & 1) << 8);  // 1 to 512: both sides of 256
  const std::uint8_t* pixels = data + 4;
  const std::size_t count = size - 4;
  zebrant::Image image(width, height, zebrant::PixelFormat::RGB, zebrant::Rgba{255, 255, 255});
  std::size_t next = 0;
  const auto take = [&] { return count == 0 ? std::uint8_t{0} : pixels[next++ % count]; };
  for (int y = 0; y < height; ++y) {
    const std::uint8_t command = take();
    if (y > 0 && command % 3 == 0) {  // repeat the row above
      for (int x = 0; x < width; ++x) image.set_pixel(x, y, image.pixel(x, y - 1));
      continue;
    }
    for (int x = 0; x < width;) {
      const int run = 1 + take() % 16;
      const int index = (take() << 8 | take()) % colours;
      const zebrant::Rgba colour{static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(index >> 3),
                                 static_cast<std::uint8_t>(index * 11)};
      for (int i = 0; i < run && x < width; ++i, ++x) image.set_pixel(x, y, colour);
    }
  }
  zebrant::save_image(image, scratch_file(), "PNG");
  if (zebrant::read_png(scratch_file()) != image) fail("the PNG file does not hold the image's pixels");
  return 0;
}
