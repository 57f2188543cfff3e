// What the service answers: caching, refusals in the command line's words,
// batches named as `zebrant batch` names its files, and hostile requests.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/shown_text.hpp"
#include "http/http_error.hpp"
#include "http/query.hpp"
#include "service_fixture.hpp"
#include "support/zxing_reader.hpp"
#include "symbology/registry.hpp"

namespace zebrant::testing {
namespace {

using namespace std::chrono_literals;

// The first answer's tag is the measure for the rest: the same drawing has to match it in whatever
// order or form it is asked for, and a different drawing has to get another one.
TEST(BarcodeService, AnAddressDrawsAFileThatCachesForAYearAndAnswers304ToItsTag) {
  const std::string target = "/barcode/code128.png?data=KRT000417&dpi=600";
  const HttpAnswer first = service_get(target);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.header("content-type"), "image/png");
  EXPECT_EQ(first.header("content-disposition"), "inline; filename=\"code128-KRT000417.png\"");
  // 31536000 seconds are 365 days of 86400 seconds.
  EXPECT_EQ(first.header("cache-control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(first.header("access-control-allow-origin"), "*");
  // The resolution is read back from the image itself, which shows that the option reached the
  // drawing and not just the address.
  EXPECT_EQ(identify_dpi_of(first.body), "600");
  const std::string tag = first.header("etag");
  // A strong tag is a quoted text without the W/ prefix. The size check rules out a pair of quotes
  // with nothing between them.
  ASSERT_TRUE(tag.size() > 2 && tag.front() == '"' && tag.back() == '"' && !tag.starts_with("W/")) << tag;

  // The same address with the options in another order, asked again.
  const HttpAnswer again =
      service_get("/barcode/code128.png?dpi=600&data=KRT000417", "If-None-Match: " + tag + "\r\n");
  // The options stand in another order than in the first request, so this match also shows that
  // the tag does not depend on their order.
  EXPECT_EQ(again.status, 304);
  // A 304 carries no body; the client keeps the copy it has, and the repeated tag and cache time
  // tell it that the copy is still good.
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(again.header("etag"), tag);
  EXPECT_EQ(again.header("cache-control"), "public, max-age=31536000, immutable");
  // Among other tags, or weak, it still matches; another tag does not.
  EXPECT_EQ(service_get(target, "If-None-Match: \"x\", W/" + tag + "\r\n").status, 304);
  EXPECT_EQ(service_get(target, "If-None-Match: \"0123\"\r\n").status, 200);
  // The same file drawn twice is the same bytes, which the strong tag promises.
  EXPECT_EQ(service_get(target).body, first.body);
  // PDF and EPS record when they were drawn: the same drawing, not the same bytes, and a weak tag.
  for (const char* dated : {"/barcode/code128.pdf?data=KRT000417", "/barcode/code128.eps?data=KRT000417"}) {
    const std::string weak = service_get(dated).header("etag");
    EXPECT_TRUE(weak.starts_with("W/\"")) << dated << ": " << weak;
    // If-None-Match compares tags weakly, so a weak tag still earns a 304 although two drawings of
    // the file differ in their bytes.
    EXPECT_EQ(service_get(dated, "If-None-Match: " + weak + "\r\n").status, 304) << dated;
  }
  // Other data or other options: another tag.
  std::set<std::string> tags = {tag};
  for (const char* other :
       {"/barcode/code128.png?data=KRT000418&dpi=600", "/barcode/code128.png?data=KRT000417",
        "/barcode/code128.svg?data=KRT000417", "/barcode/code39.png?data=KRT000417&dpi=600"}) {
    // insert reports false for a tag the set already holds. Each tag is thus compared with the
    // first one and with those of the addresses before it.
    EXPECT_TRUE(tags.insert(service_get(other).header("etag")).second) << other;
  }
}

// Each case states one request twice, as an address and as options of zebrant create. The expected
// message is taken from the command itself, so a reworded message needs no change in the table.
TEST(BarcodeService, RefusalsCarryTheCommandLinesMessages) {
  struct Case {
    std::string address;  // after /barcode/
    std::string code;
    // The .svg cases give no -t and leave the command to its default type; the others name theirs.
    std::vector<std::string> options;  // of zebrant create
  };
  // In the first case the digits 1234567890123, weighted 3 and 1 in turn, add up to 109, so the
  // check digit is 1 and not the 4 given. Flags appear both bare and with =1, and either form has
  // to be read as the command's flag. An address writes an option's name with underscores where
  // the command has hyphens.
  const Case cases[] = {
      // A GS1 element string whose check digit is wrong.
      {"gs1_datamatrix.png?data=(01)12345678901234",
       "(01)12345678901234",
       {"-b", "gs1_datamatrix", "-t", "png"}},
      {"ean13.png?data=12345", "12345", {"-b", "ean13", "-t", "png"}},
      {"ean13.svg?data=12345678901A", "12345678901A", {"-b", "ean13"}},
      {"code39.svg?data=abc%7Ed", "abc~d", {"-b", "code39"}},
      {"code128.png?data=A&dpi=abc", "A", {"-b", "code128", "-t", "png", "--dpi", "abc"}},
      {"code128.png?data=A&dpi=2401", "A", {"-b", "code128", "-t", "png", "--dpi", "2401"}},
      {"code128.svg?data=A&dpi=300", "A", {"-b", "code128", "--dpi", "300"}},
      {"code128.zpl?data=A&dpi=250", "A", {"-b", "code128", "-t", "zpl", "--dpi", "250"}},
      {"code128.png?data=A&module_width=-1", "A", {"-b", "code128", "-t", "png", "--module-width", "-1"}},
      {"code128.png?data=A&module_height=x", "A", {"-b", "code128", "-t", "png", "--module-height", "x"}},
      {"code128.svg?data=A&guard_bars", "A", {"-b", "code128", "--guard-bars"}},
      {"code128.svg?data=A&quiet_zone_marks=1", "A", {"-b", "code128", "--quiet-zone-marks"}},
      {"ean13.svg?data=400638133393&addon=123", "400638133393", {"-b", "ean13", "--addon", "123"}},
      {"itf.svg?data=1234&bearer_bars=box", "1234", {"-b", "itf", "--bearer-bars", "box"}},
      {"qr.svg?data=A&error_correction=X", "A", {"-b", "qr", "--error-correction", "X"}},
      {"qr.svg?data=A&qr_version=41", "A", {"-b", "qr", "--qr-version", "41"}},
      {"qr.svg?data=A&qr_version=abc", "A", {"-b", "qr", "--qr-version", "abc"}},
      {"datamatrix.svg?data=A&matrix_size=3x3", "A", {"-b", "datamatrix", "--matrix-size", "3x3"}},
      {"datamatrix.svg?data=" + std::string(40, '7') + "&matrix_size=10x10",
       std::string(40, '7'),
       {"-b", "datamatrix", "--matrix-size", "10x10"}},
      {"ean14.png?data=1234567890123&verify", "1234567890123", {"-b", "ean14", "-t", "png", "--verify"}},
      {"code128.svg?data=A&text=x&no_text", "A", {"-b", "code128", "--text", "x", "--no-text"}},
      {"code128.svg?data=A&show_data&text=x", "A", {"-b", "code128", "--show-data", "--text", "x"}},
      {"qr.svg?data=A&show_data&no_text=1", "A", {"-b", "qr", "--show-data", "--no-text"}},
  };
  for (const Case& c : cases) {
    const std::string expected = create_refusal(c.code, c.options);
    // An empty text means that the command accepted the code. The case would then have no refusal
    // to compare with, so the test stops here and names it.
    ASSERT_NE(expected, "") << c.address << ": zebrant create accepts it";
    const HttpAnswer answer = service_get("/barcode/" + c.address);
    EXPECT_EQ(answer.status, 400) << c.address;
    EXPECT_EQ(answer.header("content-type"), "text/plain; charset=utf-8") << c.address;
    // The service passes the message through shown_text and ends it with a line end, so the
    // expected text gets the same treatment.
    EXPECT_EQ(answer.body, shown_text(expected) + "\n") << c.address;
  }
  // The headline case, word for word.
  EXPECT_EQ(service_get("/barcode/gs1_datamatrix.png?data=(01)12345678901234").body,
            "GS1 AI (01) ends in the check digit 4, but 1 belongs there.\n");
}

TEST(BarcodeService, TheTextUnderTheSymbolFollowsTheCommandLinesOptions) {
  struct Case {
    std::string address;
    std::string printed;  // the SVG's text; "" for none
  };
  // A plus sign in a query stands for a space, so Sheet+7 prints as "Sheet 7". An empty text= is
  // not the same as leaving the option out: without it the data is printed under a Code 128
  // symbol.
  const Case cases[] = {
      {"code128.svg?data=KRT000417", "KRT000417"},
      {"code128.svg?data=KRT000417&text=Sheet+7", "Sheet 7"},
      {"code128.svg?data=KRT000417&text=", ""},  // an empty text shows none, as --text "" does
      {"code128.svg?data=KRT000417&no_text", ""},
      {"qr.svg?data=KRT000417", ""},  // matrix symbols show no text unless asked
      {"qr.svg?data=KRT000417&show_data", "KRT000417"},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = service_get("/barcode/" + c.address);
    // Stops on a refusal, whose plain message is no SVG to look for text in.
    ASSERT_EQ(answer.status, 200) << c.address << ": " << answer.body;
    EXPECT_EQ(printed_text(answer.body), c.printed) << c.address;
  }
}

TEST(BarcodeService, ControlCharactersInAMessageComeEscaped) {
  // The command line quotes a wrong --bearer-bars as given; escaped, it forges no lines.
  const std::string value = "box\r\nSet-Cookie: a=1\x01";
  const std::string expected = create_refusal("1234", {"-b", "itf", "--bearer-bars", value});
  // A precondition of the test: the command's own message must hold the raw carriage return. If it
  // did not, finding none in the answer would prove nothing.
  ASSERT_NE(expected.find('\r'), std::string::npos) << expected;
  // Percent encoding carries the line ends and the control byte through the request line, which
  // could not hold them as they are.
  const HttpAnswer answer =
      service_get("/barcode/itf.svg?data=1234&bearer_bars=" + http::percent_encoded(value));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, shown_text(expected) + "\n");
  // The comparison above uses shown_text for its expected side, so it would not notice if
  // shown_text stopped escaping. These two checks look for the raw bytes themselves.
  EXPECT_EQ(answer.body.find('\r'), std::string::npos);
  EXPECT_EQ(answer.body.find('\x01'), std::string::npos);
}

TEST(BarcodeService, UnknownBarcodesTypesAndPathsAnswer404NamingThem) {
  struct Case {
    std::string target;
    int status;
    std::string body;
  };
  // A path that leads to no barcode, type or page answers 404; a path that is found but has a
  // missing, repeated or unreadable option answers 400, and so does a bad escape in the path
  // itself. The %2F case gets the same answer as the one with plain slashes, so an encoded slash
  // is no way around the path rules.
  const Case cases[] = {
      {"/barcode/code99.png?data=1", 404,
       "Unknown barcode code99; /symbologies lists the barcodes and types.\n"},
      {"/barcode/code128.jpg?data=1", 404, "Unknown type jpg; /symbologies lists the barcodes and types.\n"},
      {"/barcode/code128?data=1", 404,
       "Give a barcode and a type, such as /barcode/code128.png?data=KRT000417.\n"},
      {"/barcode/%0D%0ASet-Cookie:%20a=1.png?data=1", 404,
       "Unknown barcode \\x0D\\x0ASet-Cookie: a=1; /symbologies lists the barcodes and types.\n"},
      // Path tricks: nothing but barcodes lies below /barcode/.
      {"/barcode/../../etc/passwd", 404,
       "Give a barcode and a type, such as /barcode/code128.png?data=KRT000417.\n"},
      {"/barcode/..%2F..%2Fetc%2Fpasswd.png", 404,
       "Give a barcode and a type, such as /barcode/code128.png?data=KRT000417.\n"},
      {"/barcode/code128.png/..?data=1", 404,
       "Give a barcode and a type, such as /barcode/code128.png?data=KRT000417.\n"},
      {"/barcode//etc/passwd.png", 404,
       "Give a barcode and a type, such as /barcode/code128.png?data=KRT000417.\n"},
      {"/barcode/code128.png%00.svg?data=1", 400, "The request's path holds a bad percent escape.\n"},
      {"/etc/passwd", 404, "Nothing is here.\n"},
      {"/../barcode/code128.png?data=1", 404, "Nothing is here.\n"},
      {"/barcode/code128.png", 400, "Give the code to draw as data=..., such as ?data=KRT000417.\n"},
      {"/barcode/code128.png?data=1&data=2", 400, "Option data is given twice.\n"},
      {"/barcode/code128.png?data=1&colour=red", 400,
       "Unknown option 'colour'; the options are data, module_width, module_height, dpi, text, no_text, "
       "show_data, snap_to_dots, "
       "guard_bars, addon, bearer_bars, quiet_zone_marks, error_correction, qr_version, matrix_size, "
       "verify.\n"},
      {"/barcode/code128.png?data=1&verify=maybe", 400, "Option verify takes true or false, not 'maybe'.\n"},
      {"/barcode/code128.png?data=%G1", 400,
       "The address holds a \"%\" that is not followed by two hex digits.\n"},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = service_get(c.target);
    EXPECT_EQ(answer.status, c.status) << c.target;
    // Bodies are compared whole. An option added to the service, or a changed order, therefore has
    // to be entered in the expected list of options above.
    EXPECT_EQ(answer.body, c.body) << c.target;
  }
}

// The data becomes part of the file name in Content-Disposition, so each sample tries to end that
// name, that header or the headers as a whole.
TEST(BarcodeService, DataThatTriesToBreakOutOfTheFileNameOrAHeaderStaysInside) {
  // In turn: a quote that closes the file name, a line end that starts a new header, a path, a
  // blank line followed by markup, letters outside ASCII, and a text far longer than a name may
  // be.
  const std::string hostile[] = {
      "A\"; filename=\"evil.exe",
      "A\r\nSet-Cookie: session=stolen",
      "../../etc/passwd",
      "A\\\"\r\n\r\n<script>alert(1)</script>",
      "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC 100%",
      std::string(300, 'X'),
  };
  for (const std::string& data : hostile) {
    // A QR code can hold all of these texts, so none is refused for its characters and each one
    // gets as far as the header.
    const HttpAnswer answer = service_get("/barcode/qr.svg?data=" + http::percent_encoded(data));
    ASSERT_EQ(answer.status, 200) << data << ": " << answer.body;
    const std::string disposition = answer.header("content-disposition");
    // The cut below relies on this prefix and this ending, so the test stops if either is missing.
    ASSERT_TRUE(disposition.starts_with("inline; filename=\"qr-") && disposition.ends_with(".svg\""))
        << disposition;
    // The text up to and including the opening quote is 18 characters long. Together with the
    // closing quote that makes 19 characters that are not part of the name.
    const std::string name = disposition.substr(18, disposition.size() - 19);
    // "qr-" takes 3 characters and ".svg" 4, which leaves at most 64 for the data; the 300 letters
    // X have to be cut to fit.
    EXPECT_LE(name.size(), 3 + 64 + 4) << name;
    // isalnum is undefined for negative values, and a char above 127 may be negative, hence the
    // cast to unsigned char.
    for (const char c : name)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') << name;
    EXPECT_EQ(answer.headers.count("set-cookie"), 0u);
    // The headers end where the server ended them: exactly one blank line before the body.
    EXPECT_EQ(answer.raw.find("\r\n\r\n"), answer.raw.find("\r\n\r\n<?xml"));
  }
}

TEST(BarcodeService, HugeParametersAreRefusedWithTheirLimit) {
  // One byte over the limit, so that together with the 4096 bytes accepted below the exact edge is
  // tested.
  const HttpAnswer long_data = service_get("/barcode/qr.svg?data=" + std::string(4097, 'A'));
  EXPECT_EQ(long_data.status, 400);
  EXPECT_EQ(long_data.body, "The data holds 4097 bytes, more than the 4096 allowed.\n");
  // Level L is needed for this length: the largest QR code holds 4296 alphanumeric characters at
  // level L but just 3391 at level M.
  EXPECT_EQ(service_get("/barcode/qr.svg?error_correction=L&data=" + std::string(4096, 'A')).status, 200);
  // Past the request line's limit the server refuses before any handler.
  const HttpAnswer huge = service_get("/barcode/qr.svg?data=" + std::string(100'000, 'A'));
  EXPECT_EQ(huge.status, 431);
  // 2,400 dpi and 1 m tall bars: far more than 50 million pixels, refused before they are drawn.
  const HttpAnswer pixels = service_get("/barcode/code128.png?data=KRT000417&dpi=2400&module_height=1000");
  EXPECT_EQ(pixels.status, 400);
  // At 2400 dpi, 1000 mm are about 94488 rows, so any image wider than 529 pixels is over the
  // limit. Only the end of the message is compared, which leaves the computed size out of the
  // test.
  EXPECT_NE(pixels.body.find("pixels is more than the 50000000 pixels allowed."), std::string::npos)
      << pixels.body;
  // 1e300 is a finite number and reads without error, so it has to be refused for its size. SVG is
  // asked for because a vector drawing has no pixels to count.
  const HttpAnswer wide = service_get("/barcode/code128.svg?data=A&module_width=1e300");
  EXPECT_EQ(wide.status, 400) << wide.body;
}

TEST(BarcodeService, ListsItsBarcodesTypesAndOptionsAsJson) {
  const HttpAnswer answer = service_get("/symbologies");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("content-type"), "application/json");
  TempDir folder;
  const std::string file = (folder.path() / "list.json").string();
  write_file(file, answer.body);
  // Python reads the list as JSON, so spacing and line breaks in the answer do not matter. The
  // script prints five fields separated by spaces: the number of barcodes, the types, the options
  // of qr, those of ean13, and the first option of all.
  const CommandResult parsed = run_command(
      {"python3", "-c",
       "import json,sys; d=json.load(open(sys.argv[1])); b={x['name']: x['options'] for x in d['barcodes']};"
       "print(len(b), ','.join(d['types']), ','.join(b['qr']), ','.join(b['ean13']), d['options'][0])",
       file});
  ASSERT_EQ(parsed.exit_code, 0) << parsed.err;
  // The number of barcodes comes from the registry and follows it by itself. The types and options
  // are written out in the order the service lists them, so a new type has to be added here.
  EXPECT_EQ(parsed.out,
            std::to_string(PROVIDED_BARCODES.size()) +
                " svg,svgz,zpl,pdf,eps,bmp,gif,jpeg,msp,pcx,png,tiff,xbm error_correction,qr_version "
                "guard_bars,addon,quiet_zone_marks data\n");
}

TEST(BarcodeService, ABatchIsAZipOfTheFilesZebrantBatchMakes) {
  const std::string lines = "KRT000417\r\nKRT000418\n\n  \nKRT 000/419\n";
  // No pattern is given, so the names show the service's default one.
  const HttpAnswer answer = http_post(service_port(), "/batch?barcode=code128&type=png&dpi=600", lines);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.header("content-type"), "application/zip");
  TempDir folder;
  const std::string zip = (folder.path() / "batch.zip").string();
  write_file(zip, answer.body);
  // unzip -Z1 prints the names alone, one a line, in the order the archive holds them.
  const CommandResult listed = run_command({"unzip", "-Z1", zip});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // zebrant batch with the same lines and its pattern "{line}-{code}".
  const std::filesystem::path made = folder.path() / "made";
  // The command's files get a folder of their own, since the list of names taken from it must not
  // pick up the archive or the file of lines.
  std::filesystem::create_directory(made);
  write_file((folder.path() / "lines.txt").string(), lines);
  const CommandResult batch =
      run_command({ZEBRANT_CLI_PATH, "batch", (folder.path() / "lines.txt").string(),
                   (made / "{line}-{code}").string(), "-b", "code128", "-t", "png", "--dpi", "600"});
  ASSERT_EQ(batch.exit_code, 0) << batch.err;
  const std::set<std::string> names = file_names_in(made);
  EXPECT_EQ(names, (std::set<std::string>{"1-KRT000417.png", "2-KRT000418.png", "5-KRT_000_419.png"}));
  // The set above is sorted and says nothing about order; this line checks that the archive keeps
  // the order of the input lines.
  EXPECT_EQ(listed.out, "1-KRT000417.png\n2-KRT000418.png\n5-KRT_000_419.png\n");
  for (const std::string& name : names) {
    // unzip -p writes the file's bytes to standard output, so they can be compared with the
    // command's file byte by byte.
    const CommandResult unzipped = run_command({"unzip", "-p", zip, name});
    EXPECT_EQ(unzipped.out, read_file((made / name).string())) << name;
  }
}

TEST(BarcodeService, ABatchThatFailsSaysWhichLinesAndMakesNothing) {
  // The first line is a good EAN-13 code. It makes no file either, because two other lines of the
  // batch fail.
  const HttpAnswer answer = http_post(service_port(), "/batch?barcode=ean13", "400638133393\n12345\nABC\n");
  EXPECT_EQ(answer.status, 400);
  TempDir folder;
  const std::string line2 = create_refusal("12345", {"-b", "ean13"}),
                    line3 = create_refusal("ABC", {"-b", "ean13"});
  // Every failing line is reported with its number, not just the first, and in the words zebrant
  // create uses for the same code.
  EXPECT_EQ(answer.body, "line 2: " + line2 + "\nline 3: " + line3 + "\n2 lines failed; no file was made.\n");
}

TEST(BarcodeService, HostileBatchesAreRefusedWithoutBeingInflatedOrExhaustingMemory) {
  // 10,001 lines: one more than allowed.
  std::string many;
  for (int i = 0; i < 10'001; ++i) many += "1\n";
  const HttpAnswer too_many = http_post(service_port(), "/batch", many);
  EXPECT_EQ(too_many.status, 413);
  EXPECT_EQ(too_many.body, "The batch holds 10001 lines, more than the 10000 allowed.\n");
  // A gzip bomb: 64 MiB of line ends squeezed into a small body, sent as
  // compressed. The service never inflates it.
  TempDir folder;
  const std::string bomb = (folder.path() / "bomb.gz").string();
  // 67108864 bytes are 64 MiB. The zero bytes are turned into line ends, so that the body, once
  // inflated, would be nothing but lines.
  const CommandResult made =
      run_command({"sh", "-c", "head -c 67108864 /dev/zero | tr '\\0' '\\n' | gzip -9 > " + bomb});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string compressed = read_file(bomb);
  // Keeps the body far below the server's limit of 4 MiB. Otherwise the request could be refused
  // for its size, and its encoding would go untested.
  ASSERT_LT(compressed.size(), 200'000u);
  // The request is written out by hand to set Content-Encoding. Content-Length counts the
  // compressed bytes, the ones really sent.
  const HttpAnswer inflated =
      http_exchange(service_port(),
                    "POST /batch HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Encoding: gzip\r\n"
                    "Content-Length: " +
                        std::to_string(compressed.size()) + "\r\n\r\n" + compressed);
  // 415 refuses the encoding as such; a body that was inflated and then found too long would
  // answer 413.
  EXPECT_EQ(inflated.status, 415);
  // A ZIP archive posted as lines: read as the text it is, and refused line by line.
  const std::string archive = (folder.path() / "bomb.zip").string();
  const CommandResult zipped_up =
      run_command({"python3", "-c",
                   "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED); "
                   "z.writestr('zeros', bytes(10485760)); z.close()",
                   archive});
  ASSERT_EQ(zipped_up.exit_code, 0) << zipped_up.err;
  const HttpAnswer zipped =
      http_post(service_port(), "/batch?barcode=ean13", read_file(archive), "application/zip");
  EXPECT_EQ(zipped.status, 400);
  // This is the ending of a batch refused line by line, which shows that the archive was read as
  // lines and not unpacked.
  EXPECT_NE(zipped.body.find("no file was made."), std::string::npos);
  // Files that come to more than the batch allows (1 MiB in the test settings): about 1.4 MB a BMP.
  const HttpAnswer large =
      http_post(service_port(), "/batch?barcode=code128&type=bmp&dpi=1200", "A1\nA2\nA3\n");
  // 1048576 bytes are 1 MiB, so the first of the three files is already over the limit.
  EXPECT_EQ(large.status, 413);
  EXPECT_EQ(large.body, "The batch's files come to more than the 1048576 bytes allowed.\n");
  // A pattern that would leave the archive's folder.
  const HttpAnswer escaping = http_post(service_port(), "/batch?pattern=../{line}", "A\n");
  EXPECT_EQ(escaping.status, 400);
  EXPECT_EQ(escaping.body, "A batch's pattern names files in one folder: it holds no / or \\.\n");
  // A body beyond the server's limit (4 MiB) is not read at all.
  const HttpAnswer huge = http_post(service_port(), "/batch", std::string(5 << 20, 'A'));
  // 5 << 20 is 5242880 bytes, and 4 MiB are 4194304.
  EXPECT_EQ(huge.status, 413);
}

TEST(BarcodeService, ServesWhileTenThousandConnectionsStandIdle) {
  // This process holds one end of every connection: raise its limit of open files.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // A process may raise its soft limit up to the hard one without special rights.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  const int wanted = 10'000;
  // The 200 on top leave room for the files and sockets the test process needs besides the idle
  // connections.
  ASSERT_GE(limit.rlim_cur, static_cast<rlim_t>(wanted + 200)) << "too few open files allowed for this test";
  std::vector<int> idle;
  for (int i = 0; i < wanted; ++i) {
    // Nothing is sent on these sockets; each one stays an open connection without a request until
    // the loop below closes it.
    const int socket = connect_loopback(service_port());
    ASSERT_GE(socket, 0) << i;
    idle.push_back(socket);
  }
  // Asked while the 10000 connections are still open, so the server has to accept and answer one
  // more.
  const HttpAnswer answer = service_get("/barcode/qr.svg?data=still+served");
  EXPECT_EQ(answer.status, 200);
  // A slow client among them: half a request, then silence; the server drops it.
  const int slow = connect_loopback(service_port());
  // The text is exactly 25 bytes long and has no line end, so even the request line stays
  // unfinished. MSG_NOSIGNAL turns a connection closed too early into an error here instead of a
  // signal that would end the test process.
  ASSERT_GT(::send(slow, "GET /barcode/qr.svg?data=", 25, MSG_NOSIGNAL), 0);
  for (const int socket : idle) ::close(socket);
  char byte;
  // Within the server's 10 s to receive a request (a receive timeout bounds the wait).
  timeval wait{15, 0};
  ::setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const auto start = std::chrono::steady_clock::now();
  // A result of 0 means that the server closed the connection in order. The receive timeout would
  // give -1, and an answer sent before closing would give 1.
  EXPECT_EQ(::recv(slow, &byte, 1, 0), 0);
  // The server's 10 s began when the slow client connected, a little before this clock started, so
  // 12 s leave some margin. Staying under the 15 s of the receive timeout shows that it was the
  // server that ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);
  ::close(slow);
  EXPECT_EQ(service_get("/barcode/qr.svg?data=after").status, 200);
}

// The same text is sent in three ways, as an accepted drawing, as a refused one and as a line of a
// batch, because each of them could write it to the log.
TEST(BarcodeService, ItsLogHoldsNoData) {
  const std::string secret = "SECRET-4711-SPECIMEN";
  ASSERT_EQ(service_get("/barcode/code128.svg?data=" + secret).status, 200);
  // An SVG takes no dpi, which makes this request a refusal.
  ASSERT_EQ(service_get("/barcode/code128.svg?data=" + secret + "&dpi=1").status, 400);
  ASSERT_EQ(http_post(service_port(), "/batch", secret + "\n").status, 200);
  // The log is another process's file, so its last lines get a moment to arrive before it is read.
  std::this_thread::sleep_for(200ms);
  const std::string log = read_file(std::string(ZEBRANT_SERVICE_FOLDER) + "/log");
  // Shows that the right log was read and that these requests are in it; an empty file would pass
  // the next check as well. The entry holds the path without its query.
  EXPECT_NE(log.find("GET /barcode/code128.svg 200"), std::string::npos) << log.substr(0, 500);
  EXPECT_EQ(log.find(secret), std::string::npos);
}

}  // namespace
}  // namespace zebrant::testing
