// Darwin Core Archives written by the test with libzip: the usual shape (a
// tab-separated occurrence.txt without quotes, terms naming the columns), a
// quoted CSV core, and hostile archives refused with their messages.
#include "app/records/darwin_core_archive.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/records/records_file.hpp"
#include "support/expect_error.hpp"
#include "support/scratch_folder.hpp"

namespace labrivo {
namespace {

using zebrant::testing::expect_error;
using zebrant::testing::ScratchFolder;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Builds an archive from name and content pairs, in the order given. The ASSERT macros return from
// this function alone, so after a failure the calling test still goes on.
void write_zip(const std::string& path, const Entries& entries) {
  int error = 0;
  // ZIP_TRUNCATE discards an archive already at the path, which matters where a test writes a.zip
  // again for each of its cases.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << error;
  for (const auto& [name, content] : entries) {
    // The last argument 0 leaves the buffer with the caller, and libzip reads it when zip_close
    // writes the archive. Name and content are references into entries, not copies, so the bytes
    // are still there at that point.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// The meta.xml of a core file, with the <core> attributes and fields given.
std::string meta_xml(const std::string& core_attributes, const std::string& location,
                     const std::string& fields) {
  // The arguments go in as they are, without XML escaping. Callers write the attributes with their
  // quotes, which also lets a test put in a value that the reader must refuse.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<archive xmlns=\"http://rs.tdwg.org/dwc/text/\" metadata=\"eml.xml\">\n"
         "  <core " +
         core_attributes +
         " rowType=\"http://rs.tdwg.org/dwc/terms/Occurrence\">\n"
         "    <files>\n      <location>" +
         location + "</location>\n    </files>\n" + fields + "  </core>\n</archive>\n";
}

// The doubled backslashes put a backslash and a letter in the XML, the way meta.xml names these
// characters; the reader has to turn them into a tab and a line feed. The empty fieldsEnclosedBy
// switches quoting off.
const std::string kTabSeparated =
    "encoding=\"UTF-8\" fieldsTerminatedBy=\"\\t\" linesTerminatedBy=\"\\n\" fieldsEnclosedBy=\"\" "
    "ignoreHeaderLines=\"1\"";

// Indexes count from 0. The last field has a default and no index, so it matches no column of the
// file and its value is the same for all rows.
const std::string kOccurrenceFields =
    "    <id index=\"0\"/>\n"
    "    <field index=\"1\" term=\"http://rs.tdwg.org/dwc/terms/catalogNumber\"/>\n"
    "    <field index=\"2\" term=\"http://rs.tdwg.org/dwc/terms/scientificName\"/>\n"
    "    <field index=\"3\" term=\"http://rs.tdwg.org/dwc/terms/recordedBy\"/>\n"
    "    <field index=\"4\" term=\"http://rs.tdwg.org/dwc/terms/locality\"/>\n"
    "    <field term=\"http://rs.tdwg.org/dwc/terms/basisOfRecord\" default=\"PreservedSpecimen\"/>\n";

TEST(DarwinCoreArchive, ReadsTheCoreFileOfTheUsualShapeWithColumnsNamedByTerm) {
  const ScratchFolder folder("dwca");
  const std::string path = folder.file("dwca-herbarium.zip");
  // The header line's own names differ: the terms name the columns; the id keeps its header name.
  const std::string occurrences =
      "occurrenceID\tcatalog no\ttaxon\tcollector\twhere\n"
      "urn:1\tBR0001\tQuercus robur L.\tMüller, K.\t5\" from the road\n"
      "urn:2\t\tΑχιλλέα\tКузнецов С.\t牧野富太郎の庭\n"
      "urn:3\tBR0003\t\"quoted\"\t\t\n";
  write_zip(path, {{"meta.xml", meta_xml(kTabSeparated, "occurrence.txt", kOccurrenceFields)},
                   {"eml.xml", "<eml/>"},
                   {"occurrence.txt", occurrences}});
  // Both functions must give the same records: the one for archives, and the general one, which
  // has to find out by itself that the file is an archive.
  for (const Records& records : {read_darwin_core_archive(path), read_records_file(path)}) {
    EXPECT_EQ(records.source(), "dwca-herbarium.zip, occurrence.txt");
    EXPECT_EQ(records.columns(), (std::vector<std::string>{"occurrenceID", "catalogNumber", "scientificName",
                                                           "recordedBy", "locality", "basisOfRecord"}));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.rows()[0].line, 2);
    EXPECT_EQ(records.value(0, "locality"), "5\" from the road");  // no quotes: a quote is text
    EXPECT_EQ(records.value(1, "catalogNumber"), "");
    EXPECT_EQ(records.value(1, "scientificName"), "Αχιλλέα");
    EXPECT_EQ(records.value(1, "recordedBy"), "Кузнецов С.");
    EXPECT_EQ(records.value(1, "locality"), "牧野富太郎の庭");
    EXPECT_EQ(records.value(2, "scientificName"), "\"quoted\"");
    EXPECT_EQ(records.value(2, "basisOfRecord"), "PreservedSpecimen");
  }
}

TEST(DarwinCoreArchive, ReadsAQuotedCsvCoreWithoutHeaderInASubfolder) {
  const ScratchFolder folder("dwca");
  const std::string path = folder.file("export.zip");
  const std::string fields =
      "    <id index=\"0\"/>\n"
      "    <field index=\"1\" term=\"http://rs.tdwg.org/dwc/terms/locality\"/>\n"
      "    <field index=\"2\" term=\"http://purl.org/dc/terms/modified\"/>\n";
  // No ignoreHeaderLines here, so the first line is already a record. The blanks around
  // data/core.csv have to be trimmed before the entry is looked up.
  write_zip(path, {{"meta.xml", meta_xml("fieldsTerminatedBy=\",\" linesTerminatedBy=\"\\r\\n\" "
                                         "fieldsEnclosedBy='\"'",
                                         " data/core.csv ", fields)},
                   {"data/core.csv",
                    "a1,\"Ghent, \"\"Citadelpark\"\"\r\nby the pond\",2020-05-01\r\na2,Liège,\r\n"}});
  const Records records = read_darwin_core_archive(path);
  EXPECT_EQ(records.columns(), (std::vector<std::string>{"id", "locality", "modified"}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.value(0, "locality"), "Ghent, \"Citadelpark\"\r\nby the pond");
  EXPECT_EQ(records.rows()[1].line, 3);
  EXPECT_EQ(records.value(1, "locality"), "Liège");
}

TEST(DarwinCoreArchive, RefusesHostileAndBrokenArchivesWithTheirMessages) {
  const ScratchFolder folder("dwca");
  const std::string occurrences =
      "id\tcatalogNumber\tscientificName\trecordedBy\tlocality\nurn:1\tB1\tx\ty\tz\n";
  const std::string good_meta = meta_xml(kTabSeparated, "occurrence.txt", kOccurrenceFields);
  struct Case {
    Entries entries;
    std::string message;
  };
  // Some refused locations have no matching entry either; the message about the path shows that it
  // is checked before the entry is looked up. Indexes in meta.xml count from 0 and messages from
  // 1, so index 7 is reported as column 8.
  const std::vector<Case> cases = {
      {{{"occurrence.txt", occurrences}},
       "a.zip: no meta.xml: a Darwin Core Archive names its core file there"},
      {{{"meta.xml", good_meta}}, "a.zip, meta.xml: the core file \"occurrence.txt\" is not in the archive"},
      {{{"meta.xml", meta_xml(kTabSeparated, "../occurrence.txt", kOccurrenceFields)},
        {"occurrence.txt", occurrences}},
       "a.zip, meta.xml: the core file \"../occurrence.txt\" is not a path inside the archive"},
      {{{"meta.xml", meta_xml(kTabSeparated, "data/../../etc/passwd", kOccurrenceFields)}},
       "a.zip, meta.xml: the core file \"data/../../etc/passwd\" is not a path inside the archive"},
      {{{"meta.xml", meta_xml(kTabSeparated, "/etc/passwd", kOccurrenceFields)}},
       "a.zip, meta.xml: the core file \"/etc/passwd\" is not a path inside the archive"},
      {{{"meta.xml", meta_xml(kTabSeparated, "file:///etc/passwd", kOccurrenceFields)}},
       "a.zip, meta.xml: the core file \"file:///etc/passwd\" is not a path inside the archive"},
      {{{"meta.xml",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE archive [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<archive><core><files><location>&b;</location>"
         "</files></core></archive>"},
        {"occurrence.txt", occurrences}},
       "a.zip, meta.xml: a document type declaration is not accepted"},
      {{{"meta.xml", "<archive><core>"}},
       "a.zip, meta.xml: not well-formed XML (line 1: Premature end of data in "
       "tag core line 1)"},
      {{{"meta.xml", "<archive/>"}}, "a.zip, meta.xml: an archive has one <core>, this one has 0"},
      {{{"meta.xml", meta_xml("encoding=\"ISO-8859-1\"", "occurrence.txt", kOccurrenceFields)}},
       "a.zip, meta.xml: the core file's encoding is \"ISO-8859-1\"; only UTF-8 is read"},
      {{{"meta.xml", meta_xml("fieldsTerminatedBy=\"||\"", "occurrence.txt", kOccurrenceFields)}},
       "a.zip, meta.xml: fieldsTerminatedBy must be one character, not \"||\""},
      {{{"meta.xml", meta_xml("ignoreHeaderLines=\"-1\"", "occurrence.txt", kOccurrenceFields)}},
       "a.zip, meta.xml: ignoreHeaderLines is not a whole number: \"-1\""},
      {{{"meta.xml", meta_xml(kTabSeparated, "occurrence.txt",
                              "<field index=\"7\" term=\"http://rs.tdwg.org/dwc/terms/country\"/>")},
        {"occurrence.txt", occurrences}},
       "a.zip, meta.xml: the field \"country\" is column 8, but occurrence.txt has 5 columns"},
      {{{"meta.xml", meta_xml("fieldsTerminatedBy=\"\\t\"", "occurrence.txt",
                              "<field index=\"1\" term=\"http://rs.tdwg.org/dwc/terms/country\"/>")},
        {"occurrence.txt", "a\tb\n"}},
       "a.zip, meta.xml: column 1 of occurrence.txt has neither a term nor a name in a header line"},
      {{{"meta.xml", good_meta}, {"occurrence.txt", "id\tc\ts\tr\tl\nurn:1\tB1\n"}},
       "a.zip, occurrence.txt, line 2: the row has 2 fields, the header (line 1) has 5 fields"},
      {{{"meta.xml", good_meta}, {"occurrence.txt", "id\tc\ts\tr\tl\nurn:1\tB\xFF\tx\ty\tz\n"}},
       "a.zip, occurrence.txt, line 2, column 2: not UTF-8 text (byte 0xFF); save the file as UTF-8 (\"CSV "
       "UTF-8\" in spreadsheets)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    write_zip(folder.file("a.zip"), c.entries);
    expect_error<RecordsError>([&] { read_darwin_core_archive(folder.file("a.zip")); }, c.message);
  }
  // The temporary stream is closed at the end of this statement, so the bytes are written before
  // the read. They start with the ZIP signature but hold no directory, and the error must be about
  // the archive, not about a text file.
  std::ofstream(folder.file("b.zip")) << "PK\x03\x04 but no archive";
  expect_error<RecordsError>([&] { read_records_file(folder.file("b.zip")); },
                             "b.zip: not a readable ZIP archive (Not a zip archive)");
}

// Zeros, made as libzip reads them: the bomb is never whole in the test's memory.
zip_int64_t zeros(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  // The state is the number of zero bytes still to deliver, owned by the caller and counted down
  // here. Opening does not refill it, so the source serves one pass.
  auto& left = *static_cast<zip_uint64_t*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_READ: {
      // At most the remaining bytes are handed out. When left reaches 0 the read returns 0, which
      // tells libzip that the data has ended.
      const zip_uint64_t count = std::min(length, left);
      std::memset(data, 0, count);
      left -= count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_STAT: {
      zip_stat_init(static_cast<zip_stat_t*>(data));
      return 0;
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

TEST(DarwinCoreArchive, RefusesAZipBombWithinBoundedMemory) {
  const ScratchFolder folder("dwca");
  const std::string path = folder.file("bomb.zip");
  // 320 MiB is 335544320 bytes, 64 MiB above the limit of 268435456 named in the expected message.
  constexpr zip_uint64_t kBombBytes = zip_uint64_t{320}
                                      << 20;  // more than the 256 MiB an entry may unpack to
  {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    const std::string meta = meta_xml(kTabSeparated, "occurrence.txt", kOccurrenceFields);
    ASSERT_GE(zip_file_add(archive, "meta.xml", zip_source_buffer(archive, meta.data(), meta.size(), 0), 0),
              0);
    // libzip reaches this counter and the text in meta through pointers while zip_close packs, so
    // both must live until that call, as they do in this block.
    zip_uint64_t left = kBombBytes;
    ASSERT_GE(zip_file_add(archive, "occurrence.txt", zip_source_function(archive, zeros, &left), 0), 0);
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
  }
  EXPECT_LT(std::filesystem::file_size(path), std::uintmax_t{1} << 20);  // a bomb: small packed

  // Read in a child, whose peak memory the system reports on its own; it
  // starts from this process's pages (more of them under AddressSanitizer).
  rusage before{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      read_darwin_core_archive(path);
    } catch (const RecordsError& error) {
      // _exit ends the child without running destructors or exit handlers, which are the parent's
      // to run: the child has copies of its objects and must not clean up for it. Status 0 means
      // the exact message, 2 another one, and 1 that the read went through.
      _exit(std::string(error.what()) ==
                    "bomb.zip, occurrence.txt: larger than the 268435456 bytes an entry may unpack to (is "
                    "the archive "
                    "a ZIP bomb?)"
                ? 0
                : 2);
    }
    _exit(1);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused, 2: refused with another message";
  // ru_maxrss is in KiB on Linux, so the allowance is 64 MiB over the parent's peak. Holding the
  // unpacked entry up to the 256 MiB limit before refusing it would exceed that.
  EXPECT_LT(usage.ru_maxrss, before.ru_maxrss + 64 * 1024) << "peak KiB of the reading child";
}

// Sets the unpacked size that the archive's local and central headers declare
// for `name` (ZIP headers are little-endian).
void declare_unpacked_size(const std::string& path, const std::string& name, std::uint32_t size) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int patched = 0;
  // A signature may also turn up by chance in packed data, so a hit counts just when the entry's
  // name stands at its place in the header. name_at and size_at are offsets from the signature.
  const auto patch = [&](const std::string& signature, std::size_t name_at, std::size_t size_at) {
    for (std::size_t at = bytes.find(signature); at != std::string::npos;
         at = bytes.find(signature, at + 1)) {
      if (bytes.compare(at + name_at, name.size(), name) != 0) continue;
      // Lowest byte first: a size of 100 becomes the bytes 64 00 00 00 in hexadecimal.
      for (int i = 0; i < 4; ++i) bytes[at + size_at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
      ++patched;
    }
  };
  // In a local header the unpacked size is at byte 22 and the name at 30; in a central one they
  // are at 24 and 46.
  patch(std::string("PK\x03\x04", 4), 30, 22);
  patch(std::string("PK\x01\x02", 4), 46, 24);
  // One local and one central header name the entry. With any other count the function returns
  // here and writes nothing back.
  ASSERT_EQ(patched, 2);
  file.seekp(0);
  // The length is unchanged, so the offsets stored in the archive still hold.
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(DarwinCoreArchive, StopsUnpackingAtTheLimitWhateverTheArchiveDeclares) {
  const ScratchFolder folder("dwca");
  const std::string path = folder.file("liar.zip");
  const std::string occurrences = "id\tcatalogNumber\tscientificName\trecordedBy\tlocality\n" +
                                  std::string(std::size_t{8} << 20, 'x') + "\n";
  write_zip(path, {{"meta.xml", meta_xml(kTabSeparated, "occurrence.txt", kOccurrenceFields)},
                   {"occurrence.txt", occurrences}});
  // The entry really unpacks to more than 8 MiB, while its headers now say 100 bytes and the limit
  // below is 1 MiB, 1048576 bytes. Going by the declared size would let it through, so the refusal
  // has to come from counting the bytes as they are unpacked.
  declare_unpacked_size(path, "occurrence.txt", 100);
  RecordLimits limits;
  limits.most_bytes_per_file = std::size_t{1} << 20;
  expect_error<RecordsError>(
      [&] { read_darwin_core_archive(path, limits); },
      "liar.zip, occurrence.txt: larger than the 1048576 bytes an entry may unpack to (is the "
      "archive a ZIP bomb?)");
}

}  // namespace
}  // namespace labrivo
