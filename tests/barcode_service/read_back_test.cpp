// Every barcode in every type the service offers, fetched by address and
// checked by tools that nobody here wrote: each barcode's PNG read by two
// decoders, every file parsed by its format's reader (xmllint, pdfinfo,
// Ghostscript, the ZPL renderer, ImageMagick), and one barcode of each kind
// (linear, QR Code, Data Matrix) decoded from every type.
#include <gtest/gtest.h>

#include <filesystem>

#include "http/query.hpp"
#include "service_fixture.hpp"
#include "support/zpl_render.hpp"
#include "support/zxing_reader.hpp"

namespace zebrant::testing {
namespace {

struct Sample {
  const char* barcode;
  const char* data;
  // What decoders read, check digits worked out by hand (Code 39: sum of
  // the character values modulo 43; EAN: weights 1 and 3); nullptr: no
  // decoder here reads the symbology (EAN-14's 102-module form).
  const char* reading;
  std::vector<std::string> zbar_options = {};
  bool data_matrix = false;  // read by dmtxread instead of zbar
};

const Sample kSamples[] = {
    {"code39", "KRT000417", "KRT0004172"},  // K20 R27 T29 0 0 0 4 1 7: 88 mod 43 = 2
    {"pzn", "123456", "PZN-1234562"},
    {"code128", "KRT000417", "KRT000417"},
    {"gs1_128", "0112345678901231", "0112345678901231"},
    {"ean13", "400638133393", "4006381333931"},
    {"ean", "5901234123457", "5901234123457"},
    {"jan", "490123456789", "4901234567894"},
    {"ean8", "5512345", "55123457"},
    {"ean14", "1234567890123", nullptr},
    {"gtin", "0400638133393", nullptr},
    {"upca", "03600029145", "036000291452", {"-Supca.enable"}},
    {"upc", "12345678901", "123456789012", {"-Supca.enable"}},
    {"isbn", "978-3-16-148410-0", "9783161484100"},
    {"isbn13", "9781234567897", "9781234567897"},
    {"gs1", "9781234567897", "9781234567897"},
    {"isbn10", "0-306-40615-2", "9780306406157"},
    {"issn", "0317-8471", "9770317847001"},
    {"itf", "12345678", "12345678", {"-Si25.min-length=2"}},
    {"qr", "KRT000417 Herbarium", "KRT000417 Herbarium"},
    {"datamatrix", "KRT000417", "KRT000417", {}, true},
    {"gs1_datamatrix",
     "(01)09506000134352(17)261231(10)AB-123",
     "01095060001343521726123110AB-123",
     {},
     true},
};

const char* const kTypes[] = {"svg",  "svgz", "zpl", "pdf", "eps",  "bmp", "gif",
                              "jpeg", "msp",  "pcx", "png", "tiff", "xbm"};

std::string address(const Sample& sample, const std::string& type, const std::string& options = "") {
  return "/barcode/" + std::string(sample.barcode) + "." + type +
         "?data=" + http::percent_encoded(sample.data) + options;
}

// The data of every symbol the decoders find: zbar's (dmtxread's for Data
// Matrix) and zxing-cpp's.
std::pair<std::vector<std::string>, std::vector<std::string>> readings(const Sample& sample,
                                                                       const std::string& png) {
  std::vector<std::string> first, second;
  std::string zxing_input = png;
  if (sample.data_matrix) {
    first.push_back(dmtx_decode(png));
    // zxing-cpp looks for a Data Matrix from the image's centre, which the
    // text under it moves off the symbol: it reads the square at the top.
    zxing_input = png.substr(0, png.size() - 4) + "-symbol.png";
    const std::string width = identify(png, "%w");
    const CommandResult cropped =
        run_command({"convert", png, "-crop", width + "x" + width + "+0+0", "+repage", zxing_input});
    if (cropped.exit_code != 0) return {first, {"convert: " + cropped.err}};
  } else {
    first = zbar_decode(png, sample.zbar_options);
  }
  for (const DecodedSymbol& symbol : zxing_symbols(zxing_input)) second.push_back(symbol.data);
  return {first, second};
}

TEST(BarcodeService, EveryBarcodeAsPngReadsBackInTwoDecoders) {
  TempDir folder;
  for (const Sample& sample : kSamples) {
    const HttpAnswer answer = service_get(address(sample, "png"));
    ASSERT_EQ(answer.status, 200) << sample.barcode << ": " << answer.body;
    EXPECT_EQ(answer.header("content-type"), "image/png") << sample.barcode;
    if (sample.reading == nullptr) continue;
    const std::string png = (folder.path() / (std::string(sample.barcode) + ".png")).string();
    write_file(png, answer.body);
    const auto [first, second] = readings(sample, png);
    const std::vector<std::string> expected = {sample.reading};
    EXPECT_EQ(first, expected) << sample.barcode;
    EXPECT_EQ(second, expected) << sample.barcode;
  }
}

// Whether `bytes`, a file of `type`, is read by its format's own reader; the
// reader's complaint otherwise. A PNG of the file goes to `png` where the
// reader can draw it (nothing for XBM and MSP).
std::string parse_problem(const std::string& type, const std::string& bytes,
                          const std::filesystem::path& folder, const std::string& png) {
  const std::string file = (folder / ("file." + type)).string();
  write_file(file, bytes);
  CommandResult result;
  if (type == "svg") {
    std::string error;
    if (!xml_well_formed(bytes, &error)) return error;
    svg_to_png(file, png);
    return "";
  }
  if (type == "svgz") {
    result = run_command({"gzip", "-dc", file});
    if (result.exit_code != 0) return "gzip: " + result.err;
    std::string error;
    return xml_well_formed(result.out, &error) ? "" : error;
  }
  if (type == "pdf") {
    result = run_command({"pdfinfo", file});
    const std::size_t pages = result.out.find("Pages:");
    if (result.exit_code != 0 || pages == std::string::npos ||
        result.out.substr(pages + 6, result.out.find('\n', pages) - pages - 6).find_first_not_of(" ") ==
            std::string::npos ||
        std::stoi(result.out.substr(pages + 6)) != 1) {
      return "pdfinfo: " + result.out + result.err;
    }
    // At 600 dpi ZXingReader 1.4 trips over an assertion of its own on Code 128.
    result =
        run_command({"pdftoppm", "-r", "300", "-png", "-singlefile", file, png.substr(0, png.size() - 4)});
    return result.exit_code == 0 ? "" : "pdftoppm: " + result.err;
  }
  if (type == "eps") {
    result = run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r600",
                          "-sDEVICE=pnggray", "-sOutputFile=" + png, file});
    return result.exit_code == 0 ? "" : "gs: " + result.err;
  }
  if (type == "zpl") {
    const std::vector<std::string> pages = render_zpl(file, 1600, 1200, 203, (folder / "zpl").string());
    if (pages.size() != 1) return "the ZPL renderer drew " + std::to_string(pages.size()) + " labels";
    std::filesystem::copy_file(pages[0], png, std::filesystem::copy_options::overwrite_existing);
    return "";
  }
  if (type == "msp") {
    // ImageMagick does not read MSP: its second version's signature "LinS".
    return bytes.starts_with("LinS") || bytes.starts_with("DanM") ? "" : "no MSP signature";
  }
  const std::string format = identify(file, "%m");
  const std::string expected = type == "jpeg"   ? "JPEG"
                               : type == "tiff" ? "TIFF"
                               : type == "xbm"
                                   ? "XBM"
                                   : [&] {
                                       std::string upper = type;
                                       for (char& c : upper)
                                         c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                                       return upper;
                                     }();
  // ImageMagick names the BMP version it reads.
  if (format != expected && !(type == "bmp" && format == "BMP3"))
    return "identify reads it as '" + format + "'";
  if (type == "xbm") return "";
  result = run_command({"convert", file, png});
  return result.exit_code == 0 ? "" : "convert: " + result.err;
}

TEST(BarcodeService, EveryBarcodeInEveryTypeIsReadByItsFormatsReader) {
  TempDir folder;
  for (const Sample& sample : kSamples) {
    for (const std::string type : kTypes) {
      const HttpAnswer answer = service_get(address(sample, type));
      ASSERT_EQ(answer.status, 200) << sample.barcode << " " << type << ": " << answer.body;
      const std::string png = (folder.path() / "drawn.png").string();
      std::filesystem::remove(png);
      EXPECT_EQ(parse_problem(type, answer.body, folder.path(), png), "") << sample.barcode << " " << type;
    }
  }
}

TEST(BarcodeService, ALinearAQrCodeAndADataMatrixReadBackFromEveryTypeThatDraws) {
  TempDir folder;
  for (const char* barcode : {"code128", "qr", "datamatrix"}) {
    const Sample& sample = *std::find_if(std::begin(kSamples), std::end(kSamples),
                                         [&](const Sample& s) { return std::string(s.barcode) == barcode; });
    for (const std::string type : kTypes) {
      if (type == "svgz" || type == "msp" || type == "xbm") continue;  // drawn by no reader here
      // JPEG blurs the edges of small modules: drawn larger there. dmtxread
      // finds no Data Matrix of 3-dot modules (203 dpi) in the ZPL renderer's
      // picture: 1 mm modules there.
      const std::string options = type == "jpeg"                        ? "&dpi=600"
                                  : type == "zpl" && sample.data_matrix ? "&module_width=1"
                                                                        : "";
      const HttpAnswer answer = service_get(address(sample, type, options));
      ASSERT_EQ(answer.status, 200) << barcode << " " << type;
      const std::string png = (folder.path() / "drawn.png").string();
      std::filesystem::remove(png);
      ASSERT_EQ(parse_problem(type, answer.body, folder.path(), png), "") << barcode << " " << type;
      const std::vector<std::string> expected = {sample.reading};
      const auto [first, second] = readings(sample, png);
      EXPECT_EQ(first, expected) << barcode << " " << type;
      if (!sample.data_matrix) EXPECT_EQ(second, expected) << barcode << " " << type;
    }
  }
}

}  // namespace
}  // namespace zebrant::testing
